# Cross toolchain: 32-bit Windows (PE32, i386) with Debian's MinGW-w64.
set(QUELLMARK_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
