# The compiler flags of every build of the project, whole or geometry alone,
# each given only to a compiler that takes it.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

# Adds each flag that the compiler accepts without a warning to the
# directory's compile options.
function(orvetta_add_accepted_compile_options)
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "ORVETTA_CXX_ACCEPTS${flag}" accepted)
        check_cxx_compiler_flag(${flag} ${accepted})
        if(${accepted})
            add_compile_options(${flag})
        endif()
    endforeach()
endfunction()

if(MSVC)
    orvetta_add_accepted_compile_options(/W4)
else()
    orvetta_add_accepted_compile_options(-Wall -Wextra -Wpedantic)
endif()

# The exact arithmetic needs each double operation rounded to double. The
# x87 of 32-bit x86 keeps wider intermediates (FLT_EVAL_METHOD 2), so there
# the doubles go through SSE2, which every x86 processor since 2003 has.
set(rounds_to_double [[
#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0);
int main() { return 0; }
]])
check_cxx_source_compiles("${rounds_to_double}" ORVETTA_DOUBLES_ROUND_TO_DOUBLE)
if(NOT ORVETTA_DOUBLES_ROUND_TO_DOUBLE)
    set(CMAKE_REQUIRED_FLAGS "-msse2 -mfpmath=sse")
    check_cxx_source_compiles("${rounds_to_double}" ORVETTA_DOUBLES_ROUND_TO_DOUBLE_WITH_SSE2)
    if(NOT ORVETTA_DOUBLES_ROUND_TO_DOUBLE_WITH_SSE2)
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} evaluates doubles with more precision than double "
            "(FLT_EVAL_METHOD is not 0), also with ${CMAKE_REQUIRED_FLAGS}; the exact side-of-line "
            "test needs every operation rounded to double")
    endif()
    message(STATUS "Doubles through SSE2: ${CMAKE_REQUIRED_FLAGS}")
    add_compile_options(-msse2 -mfpmath=sse)
    unset(CMAKE_REQUIRED_FLAGS)
endif()

# The error bounds of the exact arithmetic hold for operations rounded one at
# a time, so no multiply and add may be fused where the code has none:
# ORVETTA_NO_FP_CONTRACTION holds what asks the compiler for that. MSVC fuses
# none under /fp:precise from Visual Studio 2022 on, and none under
# /fp:strict in the versions before.
check_cxx_compiler_flag(-ffp-contract=off ORVETTA_CXX_ACCEPTS_FFP_CONTRACT_OFF)
if(ORVETTA_CXX_ACCEPTS_FFP_CONTRACT_OFF)
    set(ORVETTA_NO_FP_CONTRACTION -ffp-contract=off)
elseif(MSVC AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(ORVETTA_NO_FP_CONTRACTION /clang:-ffp-contract=off)
elseif(MSVC AND MSVC_VERSION VERSION_LESS 1930)
    set(ORVETTA_NO_FP_CONTRACTION /fp:strict)
elseif(MSVC)
    set(ORVETTA_NO_FP_CONTRACTION /fp:precise)
else()
    message(FATAL_ERROR "no known flag keeps ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER} "
        "from fusing multiplies and adds, which the exact side-of-line test must forbid")
endif()

# Without 128-bit integers (32-bit targets, MSVC) the exact stage multiplies
# significands in 32-bit pieces. A build meant to test that path sets
# ORVETTA_EXPECT_INT128 to OFF, one meant to test the other ON, and then
# fails to configure where the compiler says otherwise.
set(ORVETTA_EXPECT_INT128 "" CACHE STRING
    "ON or OFF: fail unless the compiler has __int128 as said; empty: no check")
check_cxx_source_compiles([[
#ifndef __SIZEOF_INT128__
#error no __int128
#endif
int main() { return 0; }
]] ORVETTA_HAS_INT128)
if(ORVETTA_HAS_INT128)
    set(wide_products "__int128")
else()
    set(wide_products "32-bit pieces, no __int128")
endif()
message(STATUS "Exact products of significands: ${wide_products}")
if(NOT ORVETTA_EXPECT_INT128 STREQUAL "")
    if((ORVETTA_EXPECT_INT128 AND NOT ORVETTA_HAS_INT128) OR (NOT ORVETTA_EXPECT_INT128 AND ORVETTA_HAS_INT128))
        message(FATAL_ERROR "ORVETTA_EXPECT_INT128 is ${ORVETTA_EXPECT_INT128}, yet the products use ${wide_products}")
    endif()
endif()
