# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads,
# package g++-mingw-w64-x86-64-posix). Highway and GoogleTest for this
# target are built from Debian's sources by scripts/cross-check windows
# into a prefix it keeps in the person's cache folder (scripts/lib/windows.sh)
# and passes as CMAKE_PREFIX_PATH.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DCMAKE_PREFIX_PATH=<that prefix> -DVELMORA_BUILD_UI=OFF
#
# The programs are linked statically (the C++ run-time and the threads
# library inside each .exe), so they run without any DLL beside them.
# Programs built here run under wine (package wine64), in a wine prefix of
# the build folder: CMake uses it for the build steps that run a built
# program (the shipped memory, test discovery) and for ctest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Look for the target's packages only in the target's folders, never in the
# build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The prefix of the dependencies built for this target counts as a root too.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 puts its loader outside PATH.
find_program(VELMORA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELMORA_WINE64 NAMES wine64)
if(VELMORA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" ${VELMORA_WINE64})
endif()
