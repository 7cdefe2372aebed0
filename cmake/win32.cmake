# 32-bit Windows DLLs, the plug-ins as hosts load them: SSE maths (never
# x87), and a stack that may arrive 4-byte aligned from a host built with
# another compiler, so functions that keep SSE values on the stack align it
# themselves. The DLLs ship without symbol tables.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VYR_MINGW i686-w64-mingw32)
set(VYR_MINGW_FLAGS "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(VYR_MINGW_LINK_FLAGS "-s")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
