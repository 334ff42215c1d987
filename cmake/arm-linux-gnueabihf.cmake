# Cross-builds for 32-bit arm with hardware floating point (Debian's armhf,
# as on a Raspberry Pi running a 32-bit system) against Debian's multiarch
# packages, and runs the test programs under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ORVETTA_MULTIARCH arm-linux-gnueabihf)
set(ORVETTA_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
