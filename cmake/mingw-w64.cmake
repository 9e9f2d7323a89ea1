# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# The platform layer's programs are linked statically so that they run under
# Wine without any DLL of the tool chain beside them; the whole program, whose
# Qt is a set of DLLs, shares the tool chain's runtime DLLs with them instead
# (VERDOLINA_MINGW_SHARED_RUNTIME), so that one C++ runtime serves them all.
# VERDOLINA_MINGW_PREFIX names the cross-built libraries (scripts/build-windows).
# Tests run through the Wine loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(VERDOLINA_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VERDOLINA_MINGW_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${VERDOLINA_MINGW_PREFIX}")
  # Its headers are found as the system's are (header-only libraries too).
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${VERDOLINA_MINGW_PREFIX}/include")
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${VERDOLINA_MINGW_PREFIX}/include")
endif()
# try_compile projects read this file again with only these variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VERDOLINA_MINGW_PREFIX VERDOLINA_MINGW_SHARED_RUNTIME)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT VERDOLINA_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Debian's wine64 keeps its loader off PATH.
set(VERDOLINA_WINE "/usr/lib/wine/wine64" CACHE FILEPATH "Wine loader that runs the cross-built tests")
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERDOLINA_WINE}")
