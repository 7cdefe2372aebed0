# What both Windows toolchains share: g++ from mingw-w64 (the posix flavour,
# which has std::thread), every library linked in (-static) so that a DLL
# needs nothing beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VYR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VYR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VYR_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VYR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# M_PI and its kin, which g++ on Linux always declares, as there.
set(CMAKE_C_FLAGS_INIT "${VYR_MINGW_FLAGS} -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "${VYR_MINGW_FLAGS} -D_USE_MATH_DEFINES")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static ${VYR_MINGW_LINK_FLAGS}")
endforeach()
