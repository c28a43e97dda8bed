# Cross-builds for 64-bit Windows with Debian's MinGW-w64. The POSIX thread
# model is the one whose libstdc++ has std::thread and std::jthread; linked
# statically, the .exe needs no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENBROOK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENBROOK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENBROOK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENBROOK_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENBROOK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
