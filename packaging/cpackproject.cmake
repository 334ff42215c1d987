# Read by cpack before it makes the package.
include(${CPACK_ORVETTA_SOURCE_DIR}/packaging/debiantools.cmake)
orvetta_require_debian_tools()

# Every time stamp in the package is the time of the last commit, so that two
# builds of one commit give the same bytes. Outside a git checkout the release
# date stands in; a SOURCE_DATE_EPOCH already set wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -c "safe.directory=${CPACK_ORVETTA_SOURCE_DIR}" log -1 --format=%ct
        WORKING_DIRECTORY "${CPACK_ORVETTA_SOURCE_DIR}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE epoch
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    set(origin "the last commit")
    if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND date --utc --date "${CPACK_ORVETTA_RELEASE_DATE}" +%s
            OUTPUT_VARIABLE epoch
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        set(origin "the release date")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    message(STATUS "SOURCE_DATE_EPOCH=${epoch}, ${origin}")
endif()
