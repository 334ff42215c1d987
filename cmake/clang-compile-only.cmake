# Compiles with clang for a target that Debian 12 offers a C and C++ library
# for (libstdc++-12-dev-<arch>-cross) but no Qt, GMP or linker: the target is
# given as CMAKE_CXX_COMPILER_TARGET, e.g. powerpc64le-linux-gnu. Nothing can
# be linked, so the compiler is checked by building a static library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
