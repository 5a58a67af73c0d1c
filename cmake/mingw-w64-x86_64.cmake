# Cross-compiles for 64-bit Windows with MinGW-w64 on Debian (package g++-mingw-w64-x86-64).
# Use: cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QELV_MINGW_PREFIX x86_64-w64-mingw32)
# The win32 thread model needs no threading library at run time; the plain names are the fallback.
find_program(CMAKE_C_COMPILER NAMES ${QELV_MINGW_PREFIX}-gcc-win32 ${QELV_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QELV_MINGW_PREFIX}-g++-win32 ${QELV_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QELV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QELV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
