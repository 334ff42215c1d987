# The part of a toolchain file that cross-builds on Debian amd64 against the
# multiarch packages of another architecture (qt6-base-dev:<arch>,
# libgmp-dev:<arch>, ...) with that architecture's crossbuild-essential gcc,
# or with clang when the preset names it, and runs the test programs under
# qemu-user. The toolchain file sets ORVETTA_MULTIARCH, the GNU triplet, and
# ORVETTA_QEMU, the emulator, then includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${ORVETTA_MULTIARCH})

if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER ${ORVETTA_MULTIARCH}-g++)
endif()
# Read by clang only; gcc is a compiler for one target.
set(CMAKE_CXX_COMPILER_TARGET ${ORVETTA_MULTIARCH})

# moc and uic run on the build machine: the amd64 ones.
set(QT_HOST_PATH /usr)
# pkg-config is the build machine's too; it reads the target's gmpxx.pc.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ORVETTA_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)

# The loader and libraries of the multiarch tree, all of one glibc version;
# with the cross tree's own libc (-L /usr/<triplet>) pthread_create hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVETTA_QEMU} -L /)
