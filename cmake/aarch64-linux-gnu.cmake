# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu.
# The target's libraries come from Debian multiarch (package:arm64), so they
# live in /usr/lib/aarch64-linux-gnu and /usr/include/aarch64-linux-gnu of
# this machine.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Programs built here run under qemu-aarch64 (package qemu-user); CMake uses
# it for the build steps that run a built program (the shipped memory, test
# discovery) and for ctest. QEMU_CPU chooses the emulated processor. They run
# on the multiarch C library (libc6:arm64), whose loader is the programs'
# /lib/ld-linux-aarch64.so.1, not with "-L /usr/aarch64-linux-gnu": that
# folder's loader is the cross tool chain's, a different build of the C
# library than the multiarch libc.so.6 it would then load, and with the two
# mixed the first thread start hangs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Look for the target's packages only in the target's folders, never in the
# build machine's (a GTest or Highway built for x86-64 must not be found).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELMORA_QEMU_AARCH64 qemu-aarch64)
if(VELMORA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU_AARCH64})
endif()
