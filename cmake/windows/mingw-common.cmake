# Shared part of the MinGW-w64 cross toolchains. Included by the per-architecture
# toolchain files, which set QUELLMARK_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The posix thread model is needed for std::thread / std::mutex.
set(CMAKE_C_COMPILER   /usr/bin/${QUELLMARK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${QUELLMARK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${QUELLMARK_MINGW_TRIPLE}-windres)
set(CMAKE_AR           /usr/bin/${QUELLMARK_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${QUELLMARK_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Libraries and headers are looked up in the MinGW sysroot only.
set(CMAKE_FIND_ROOT_PATH /usr/${QUELLMARK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Never pick the import library of a DLL: the modules must import system DLLs only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
