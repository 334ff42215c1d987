# Cross-builds for arm64 against Debian's multiarch packages, and runs the
# test programs under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORVETTA_MULTIARCH aarch64-linux-gnu)
set(ORVETTA_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
