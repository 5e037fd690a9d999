# Toolchain of the Windows program: MinGW-w64 from Debian's packages
# (g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64), 64-bit, POSIX
# threads. Libraries are looked for under the cross root only; programs (node,
# the host's compiler) on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is one file that needs nothing but the system's own DLLs:
# the C++ runtime, libgcc and the thread library are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
