# Writes the package's Debian changelog from the releases the AppStream
# metainfo lists, newest first as both keep them: each paragraph and list item
# of a release's description becomes one entry of the changelog.
# Usage: cmake -DMETAINFO=<metainfo.xml> -DPACKAGE=<package name>
#              -DMAINTAINER=<"Name <address>"> -DOUTPUT=<changelog> -P changelog.cmake
cmake_minimum_required(VERSION 3.25)

# Debian keeps changelog lines below 80 columns.
set(width 78)
# Stands in for the semicolons of a text while it is a CMake list of words.
string(ASCII 31 semicolon)

# The paragraphs and list items of a description, in order, as plain text.
# Translated ones carry an xml:lang attribute and are left out.
function(description_items xml result)
    set(items "")
    while(TRUE)
        string(FIND "${xml}" "<p>" paragraph_start)
        string(FIND "${xml}" "<li>" item_start)
        if(paragraph_start EQUAL -1 AND item_start EQUAL -1)
            break()
        elseif(item_start EQUAL -1 OR (paragraph_start GREATER -1 AND paragraph_start LESS item_start))
            set(start ${paragraph_start})
            set(end_tag "</p>")
        else()
            set(start ${item_start})
            set(end_tag "</li>")
        endif()
        string(SUBSTRING "${xml}" ${start} -1 xml)
        string(FIND "${xml}" "${end_tag}" end)
        if(end EQUAL -1)
            message(FATAL_ERROR "${METAINFO}: no ${end_tag} after ${xml}")
        endif()
        string(SUBSTRING "${xml}" 0 ${end} item)
        string(SUBSTRING "${xml}" ${end} -1 xml)

        string(REGEX REPLACE "<[^>]*>" "" item "${item}")
        string(REPLACE "&lt;" "<" item "${item}")
        string(REPLACE "&gt;" ">" item "${item}")
        string(REPLACE "&quot;" "\"" item "${item}")
        string(REPLACE "&apos;" "'" item "${item}")
        string(REPLACE "&amp;" "&" item "${item}")
        string(REGEX REPLACE "[ \t\r\n]+" " " item "${item}")
        string(STRIP "${item}" item)
        string(REPLACE ";" "${semicolon}" item "${item}")
        list(APPEND items "${item}")
    endwhile()
    set(${result} "${items}" PARENT_SCOPE)
endfunction()

# One changelog entry, "  * " and the text, wrapped under itself.
function(changelog_item text result)
    string(REPLACE " " ";" words "${text}")
    set(lines "")
    set(line "  *")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER width AND NOT line MATCHES "^ +\\*?$")
            string(APPEND lines "${line}\n")
            set(line "   ")
        endif()
        string(APPEND line " ${word}")
    endforeach()
    string(REPLACE "${semicolon}" ";" lines "${lines}${line}\n")
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

file(READ "${METAINFO}" rest)
set(changelog "")
string(FIND "${rest}" "<release " start)
while(start GREATER -1)
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" ">" head_end)
    string(SUBSTRING "${rest}" 0 ${head_end} head)
    if(NOT head MATCHES " version=\"([^\"]+)\"")
        message(FATAL_ERROR "${METAINFO}: a release without a version: ${head}>")
    endif()
    set(version "${CMAKE_MATCH_1}")
    if(NOT head MATCHES " date=\"([^\"]+)\"")
        message(FATAL_ERROR "${METAINFO}: the release ${version} has no date")
    endif()
    execute_process(COMMAND date --utc --rfc-email --date "${CMAKE_MATCH_1}"
        OUTPUT_VARIABLE released
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)

    string(FIND "${rest}" "</release>" end)
    if(head MATCHES "/$" OR end EQUAL -1)
        message(FATAL_ERROR "${METAINFO}: the release ${version} has no description")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} release)
    string(SUBSTRING "${rest}" ${end} -1 rest)

    description_items("${release}" texts)
    if(texts STREQUAL "")
        message(FATAL_ERROR "${METAINFO}: the release ${version} has no description")
    endif()
    set(items "")
    foreach(text IN LISTS texts)
        changelog_item("${text}" item)
        string(APPEND items "${item}")
    endforeach()

    if(NOT changelog STREQUAL "")
        string(APPEND changelog "\n")
    endif()
    string(APPEND changelog
        "${PACKAGE} (${version}) unstable; urgency=medium\n\n"
        "${items}\n"
        " -- ${MAINTAINER}  ${released}\n")
    string(FIND "${rest}" "<release " start)
endwhile()
if(changelog STREQUAL "")
    message(FATAL_ERROR "${METAINFO} lists no release")
endif()
file(WRITE "${OUTPUT}" "${changelog}")
