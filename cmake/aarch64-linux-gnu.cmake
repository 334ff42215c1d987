# Cross-builds for arm64 on Debian amd64 against the multiarch packages
# (qt6-base-dev:arm64, libgmp-dev:arm64, ...) with crossbuild-essential-arm64's
# gcc, or with clang when the preset names it, and runs the test programs
# under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
# Read by clang only; gcc is a compiler for one target.
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

# moc and uic run on the build machine: the amd64 ones.
set(QT_HOST_PATH /usr)
# pkg-config is the build machine's too; it reads the arm64 gmpxx.pc.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The loader and libraries of the multiarch tree, all of one glibc version;
# with the cross tree's own libc (-L /usr/aarch64-linux-gnu) pthread_create hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
