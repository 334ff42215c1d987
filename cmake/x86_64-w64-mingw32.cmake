# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64)
# and runs the programs under wine (wine64). Debian has no Qt or GMP for
# Windows, so this serves the Qt-free builds: cmake/geometry-only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# With the C++ runtime linked in, a program runs under wine without a path
# to MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# A wine prefix of the build's own, made on the first run, and without the
# .NET and HTML engines, which wine would offer to download for it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEDLLOVERRIDES=mscoree,mshtml=" WINEDEBUG=-all
    /usr/lib/wine/wine64)
