# Runs a validator and fails on a non-zero exit or on any line of its output
# that matches FAIL_ON: validators that only warn still fail the test.
# Usage: cmake -DFAIL_ON=<regex> -P expectclean.cmake -- <command> [<argument>...]
cmake_minimum_required(VERSION 3.25)

set(command)
set(after_separator FALSE)
math(EXPR last_argument "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last_argument})
    if(after_separator)
        list(APPEND command "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(after_separator TRUE)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "no command given after --")
endif()
list(JOIN command " " shown)

execute_process(COMMAND ${command}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "'${shown}' failed: ${result}")
endif()

string(REPLACE "\n" ";" lines "${output}")
foreach(line IN LISTS lines)
    if(line MATCHES "${FAIL_ON}")
        message(FATAL_ERROR "'${shown}' reported a problem: ${line}")
    endif()
endforeach()
