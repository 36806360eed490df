# Cross build for 32-bit x86 Windows with MinGW-w64 (Debian's
# g++-mingw-w64-i686-posix and mingw-w64-i686-dev). Programs link statically,
# so they need no runtime DLLs beside them, and run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TRITABLE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TRITABLE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRITABLE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRITABLE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRITABLE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# libz.a, not the import library of zlib1.dll beside it.
set(ZLIB_USE_STATIC_LIBS ON)

find_program(TRITABLE_WINE wine)
if(TRITABLE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRITABLE_WINE})
endif()
