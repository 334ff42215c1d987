# Cross-builds for 32-bit x86 with Debian's i686-linux-gnu-g++
# (g++-i686-linux-gnu), and runs the programs under qemu-i386 on the C and
# C++ libraries of that cross toolchain, so that no i386 packages are needed.
# Debian has no Qt for the cross toolchain, so this serves the Qt-free
# builds: cmake/geometry-only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
