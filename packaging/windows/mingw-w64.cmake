# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, which Qt's
# std::thread and std::mutex need). Used for Qt itself and, chained from the Qt it builds,
# for the program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BARTKRINGEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BARTKRINGEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BARTKRINGEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BARTKRINGEL_MINGW}-windres)

# Libraries and headers only from the Windows side; programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BARTKRINGEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# One .exe that needs nothing but Windows: the compiler's runtime (libgcc, libstdc++,
# winpthreads) linked in, where it would otherwise want its DLLs beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
