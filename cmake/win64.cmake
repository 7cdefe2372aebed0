# 64-bit Windows, built from the same sources to run the tests under 64-bit
# Wine (32-bit Windows code cannot run on these machines).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VYR_MINGW x86_64-w64-mingw32)
set(VYR_MINGW_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
