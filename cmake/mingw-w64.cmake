# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads),
# programs linked statically so that they run under Wine without any DLL
# of the tool chain beside them. Tests run through the Wine loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 keeps its loader off PATH.
set(VERDOLINA_WINE "/usr/lib/wine/wine64" CACHE FILEPATH "Wine loader that runs the cross-built tests")
set(CMAKE_CROSSCOMPILING_EMULATOR "${VERDOLINA_WINE}")
