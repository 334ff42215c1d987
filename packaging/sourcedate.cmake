# Dates for the package and its documents, worked out by CMake alone, so that
# they need neither git nor the date program and come out the same wherever
# one source tree is built.
include_guard(GLOBAL)

# Seconds from 1970-01-01 to the start of <date>, a day "YYYY-MM-DD" in UTC.
function(orvetta_epoch_of_date date result)
    if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "'${date}' is not a date of the form YYYY-MM-DD")
    endif()
    set(year ${CMAKE_MATCH_1})
    set(month ${CMAKE_MATCH_2})
    set(day ${CMAKE_MATCH_3})
    # Howard Hinnant's days_from_civil: the years are counted from March, so
    # that a leap day falls at the end of one.
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR seconds "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
    set(${result} ${seconds} PARENT_SCOPE)
endfunction()

# <date> as a changelog gives it: "Mon, 21 Dec 2026 00:00:00 +0000".
function(orvetta_changelog_date date result)
    orvetta_epoch_of_date("${date}" epoch)
    # string(TIMESTAMP) tells the time that SOURCE_DATE_EPOCH holds.
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(saved "$ENV{SOURCE_DATE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP formatted "%a, %d %b %Y %H:%M:%S +0000" UTC)
    if(DEFINED saved)
        set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    else()
        unset(ENV{SOURCE_DATE_EPOCH})
    endif()
    set(${result} "${formatted}" PARENT_SCOPE)
endfunction()

# The time of every time stamp in the package, in seconds since 1970, and
# where it comes from: SOURCE_DATE_EPOCH where that is set, else the last
# commit of the git checkout <source_dir> is, else the day of the release,
# <release_date>. A source tree that was unpacked inside some other checkout
# has no commit of its own: git is kept from looking above <source_dir>.
function(orvetta_source_date_epoch source_dir release_date epoch_result origin_result)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${epoch_result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        set(${origin_result} "SOURCE_DATE_EPOCH" PARENT_SCOPE)
        return()
    endif()
    get_filename_component(above "${source_dir}" DIRECTORY)
    # The checkout may belong to another user, as in a CI container; reading
    # its log is no risk where building it runs its code anyway.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "GIT_CEILING_DIRECTORIES=${above}"
                git -c "safe.directory=${source_dir}" log -1 --format=%ct
        WORKING_DIRECTORY "${source_dir}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE epoch
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    if(result EQUAL 0 AND epoch MATCHES "^[0-9]+$")
        set(${epoch_result} ${epoch} PARENT_SCOPE)
        set(${origin_result} "the last commit" PARENT_SCOPE)
    else()
        orvetta_epoch_of_date("${release_date}" epoch)
        set(${epoch_result} ${epoch} PARENT_SCOPE)
        set(${origin_result} "the release date, ${release_date}" PARENT_SCOPE)
    endif()
endfunction()
