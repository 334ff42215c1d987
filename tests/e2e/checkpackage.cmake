# Builds the Debian package with CPack and checks what it holds: the program
# and its desktop integration under /usr, and dependencies taken from the
# shared libraries the program really links.
# Usage: cmake -DCPACK=<cpack> -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch>
#              -DVERSION=<project version> -DAPP_ID=<reverse-DNS id> -P checkpackage.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${WORK_DIR}" --config "${BUILD_DIR}/CPackConfig.cmake"
    WORKING_DIRECTORY "${BUILD_DIR}"
    COMMAND_ERROR_IS_FATAL ANY)

file(GLOB packages "${WORK_DIR}/*.deb")
list(LENGTH packages package_count)
if(NOT package_count EQUAL 1)
    message(FATAL_ERROR "cpack should make one .deb in ${WORK_DIR}, made ${package_count}: ${packages}")
endif()
message("package: ${packages}")

set(problems "")

function(control_field name result)
    execute_process(COMMAND dpkg-deb -f "${packages}" ${name}
        OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

foreach(check IN ITEMS "Package=orvetta-position" "Version=${VERSION}" "Section=education")
    string(REPLACE "=" ";" check "${check}")
    list(GET check 0 name)
    list(GET check 1 expected)
    control_field(${name} value)
    if(NOT value STREQUAL expected)
        string(APPEND problems "\n  ${name} is '${value}', not '${expected}'")
    endif()
endforeach()

foreach(name IN ITEMS Maintainer Description Homepage)
    control_field(${name} value)
    if(value STREQUAL "")
        string(APPEND problems "\n  the control field ${name} is missing")
    endif()
endforeach()

# "libc6 (>= 2.34), libqt6widgets6 (>= 6.1.2)" -> libc6;libqt6widgets6
control_field(Depends depends)
message("Depends: ${depends}")
string(REGEX REPLACE "\\([^)]*\\)" "" names "${depends}")
string(REGEX REPLACE "[ \t]" "" names "${names}")
string(REGEX REPLACE "[,|]" ";" names "${names}")
foreach(library IN ITEMS libqt6widgets6 libc6)
    if(NOT library IN_LIST names)
        string(APPEND problems "\n  Depends does not name ${library}")
    endif()
endforeach()

set(root "${WORK_DIR}/root")
execute_process(COMMAND dpkg-deb -x "${packages}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

foreach(path IN ITEMS
        usr/bin/orvetta-position
        usr/share/applications/${APP_ID}.desktop
        usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
        usr/share/metainfo/${APP_ID}.metainfo.xml)
    if(NOT EXISTS "${root}/${path}")
        string(APPEND problems "\n  /${path} is missing")
    endif()
endforeach()

execute_process(COMMAND file -b "${root}/usr/bin/orvetta-position"
    OUTPUT_VARIABLE kind
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT kind MATCHES "^ELF .*executable")
    string(APPEND problems "\n  /usr/bin/orvetta-position is no ELF executable: ${kind}")
endif()

file(GLOB_RECURSE contents RELATIVE "${root}" "${root}/*")
foreach(path IN LISTS contents)
    if(NOT path MATCHES "^usr/(bin|share)/")
        string(APPEND problems "\n  /${path} lies outside /usr/bin and /usr/share")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "the package ${packages} is not as it should be:${problems}")
endif()
