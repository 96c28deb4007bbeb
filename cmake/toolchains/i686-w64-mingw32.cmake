# 32-bit Windows with Debian's mingw-w64. Built and inspected only: 32-bit code cannot run here.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VislampMingwTriplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
