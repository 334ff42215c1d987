# Builds the Debian package with CPack and checks it: that two builds of one
# commit give the same bytes, that Debian's lintian accepts it, and what it
# holds: the program and its desktop integration under /usr, and dependencies
# taken from the shared libraries the program really links.
# Usage: cmake -DCPACK=<cpack> -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree>
#              -DWORK_DIR=<scratch> -DVERSION=<project version> -DAPP_ID=<reverse-DNS id>
#              -DRELEASE_DATE=<YYYY-MM-DD> -P checkpackage.cmake
cmake_minimum_required(VERSION 3.25)

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: install it (scripts/install-deps.sh test does)")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")

# Makes the package in <directory> and sets <result> to its path. The shell
# runs cpack so that <umask> can be set.
function(build_package directory umask result)
    execute_process(
        COMMAND sh -c "umask ${umask} && exec \"$@\"" sh
                "${CPACK}" -G DEB -B "${directory}" --config "${BUILD_DIR}/CPackConfig.cmake"
        WORKING_DIRECTORY "${BUILD_DIR}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB packages "${directory}/*.deb")
    list(LENGTH packages package_count)
    if(NOT package_count EQUAL 1)
        message(FATAL_ERROR "cpack should make one .deb in ${directory}, made ${package_count}: ${packages}")
    endif()
    set(${result} "${packages}" PARENT_SCOPE)
endfunction()

# The second build runs in a later second, so that any time stamp not pinned
# to the commit would differ. The third runs under a strict umask, which must
# not reach the modes of what the package installs.
build_package("${WORK_DIR}/first" 022 package)
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
build_package("${WORK_DIR}/second" 022 second_package)
build_package("${WORK_DIR}/strict-umask" 077 strict_package)
message("package: ${package}")

set(problems "")

file(SHA256 "${package}" first_sum)
file(SHA256 "${second_package}" second_sum)
if(NOT first_sum STREQUAL second_sum)
    string(APPEND problems "\n  two builds of one commit differ: ${package} has sha256 ${first_sum}, "
        "${second_package} ${second_sum}")
endif()

# The ar container takes its members' modes from the umask as well; only what
# dpkg unpacks is compared.
foreach(archive IN ITEMS ctrl-tarfile fsys-tarfile)
    set(sums "")
    foreach(built IN ITEMS "${package}" "${strict_package}")
        get_filename_component(directory "${built}" DIRECTORY)
        execute_process(COMMAND dpkg-deb --${archive} "${built}"
            OUTPUT_FILE "${directory}/${archive}.tar"
            COMMAND_ERROR_IS_FATAL ANY)
        file(SHA256 "${directory}/${archive}.tar" sum)
        list(APPEND sums ${sum})
    endforeach()
    list(REMOVE_DUPLICATES sums)
    list(LENGTH sums distinct)
    if(NOT distinct EQUAL 1)
        string(APPEND problems "\n  dpkg-deb --${archive} differs when cpack runs under umask 077")
    endif()
endforeach()

# Lintian as Debian runs it on its own packages, with its informational and
# pedantic tags shown. With lintian 2.116 of Debian 12 no tag remains, not even
# an I: or P: one; one that appears is shown here, and fails the test if it is
# an error or a warning.
execute_process(COMMAND "${LINTIAN}" --info --display-info --pedantic "${package}"
    RESULT_VARIABLE lintian_result
    OUTPUT_VARIABLE lintian_output
    ERROR_VARIABLE lintian_errors)
message("lintian:\n${lintian_output}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" rejected "${lintian_output}")
if(rejected)
    list(JOIN rejected "" rejected)
    string(REPLACE "\n" "\n  " rejected "${rejected}")
    string(APPEND problems "\n  lintian rejects it:${rejected}")
elseif(NOT lintian_result EQUAL 0)
    string(APPEND problems "\n  lintian failed (${lintian_result}): ${lintian_errors}")
endif()

function(control_field name result)
    execute_process(COMMAND dpkg-deb -f "${package}" ${name}
        OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

# "libc6 (>= 2.34), libqt6widgets6 (>= 6.1.2)" -> libc6;libqt6widgets6
function(related_packages field result)
    control_field(${field} value)
    message("${field}: ${value}")
    string(REGEX REPLACE "\\([^)]*\\)" "" names "${value}")
    string(REGEX REPLACE "[ \t]" "" names "${names}")
    string(REGEX REPLACE "[,|]" ";" names "${names}")
    set(${result} "${names}" PARENT_SCOPE)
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

foreach(name IN ITEMS Maintainer Description)
    control_field(${name} value)
    if(value STREQUAL "")
        string(APPEND problems "\n  the control field ${name} is missing")
    endif()
endforeach()

related_packages(Depends depends)
foreach(library IN ITEMS libqt6widgets6 libc6)
    if(NOT library IN_LIST depends)
        string(APPEND problems "\n  Depends does not name ${library}")
    endif()
endforeach()
# Without it a session with Wayland alone has no platform plugin to show the window.
related_packages(Recommends recommends)
if(NOT qt6-wayland IN_LIST recommends)
    string(APPEND problems "\n  Recommends does not name qt6-wayland")
endif()

set(root "${WORK_DIR}/root")
execute_process(COMMAND dpkg-deb -x "${package}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

foreach(path IN ITEMS
        usr/bin/orvetta-position
        usr/share/applications/${APP_ID}.desktop
        usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
        usr/share/metainfo/${APP_ID}.metainfo.xml
        usr/share/man/man1/orvetta-position.1.gz
        usr/share/doc/orvetta-position/copyright
        usr/share/doc/orvetta-position/changelog.gz)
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

# The time stamps are what SOURCE_DATE_EPOCH says, the last commit's, or the
# release date's.
include(${SOURCE_DIR}/packaging/sourcedate.cmake)
orvetta_source_date_epoch("${SOURCE_DIR}" "${RELEASE_DATE}" epoch origin)
file(TIMESTAMP "${root}/usr/bin/orvetta-position" packaged "%s" UTC)
if(NOT packaged STREQUAL epoch)
    string(APPEND problems "\n  /usr/bin/orvetta-position is dated ${packaged}, not ${epoch} (${origin})")
endif()

if(problems)
    message(FATAL_ERROR "the package ${package} is not as it should be:${problems}")
endif()
