# Cross-builds for 64-bit Windows with MinGW-w64 (posix thread model, so that std::thread and
# std::mutex exist) and a static runtime, so the programs need no MinGW DLL beside them.
# Programs built here run under Wine. Third-party libraries come from HUB_WIN_DEPS_PREFIX
# (scripts/windows/build-deps.sh builds them), given on the command line or in the environment.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HUB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HUB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HUB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HUB_MINGW_TRIPLE}-windres)

if(NOT HUB_WIN_DEPS_PREFIX AND DEFINED ENV{HUB_WIN_DEPS_PREFIX})
  set(HUB_WIN_DEPS_PREFIX "$ENV{HUB_WIN_DEPS_PREFIX}")
endif()
# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HUB_WIN_DEPS_PREFIX)

# Headers and libraries only from the MinGW sysroot and our prefix, never from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${HUB_MINGW_TRIPLE} ${HUB_WIN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the prefix's .pc files alone; their paths are already absolute.
if(HUB_WIN_DEPS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${HUB_WIN_DEPS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
