# Installs the build tree into a fresh prefix, so that the prefix holds what
# one install puts there and nothing left from an earlier one.
# Usage: cmake -DBUILD_DIR=<build tree> -DPREFIX=<prefix> -P installtree.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    COMMAND_ERROR_IS_FATAL ANY)
