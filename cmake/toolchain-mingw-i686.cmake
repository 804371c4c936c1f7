# Cross-compiles for 32-bit Windows with Debian's MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VANTOREL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# SSE2, as every system the .scr runs on has, for the engine's vector code. Windows keeps the
# 32-bit stack only 4-byte aligned, so functions that spill vectors realign it; and its
# malloc gives 8-byte alignment, so objects that need more (vectors of 16-byte floats) get
# the aligned operator new.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -faligned-new=8")
