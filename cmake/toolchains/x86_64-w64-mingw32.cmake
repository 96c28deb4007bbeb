# 64-bit Windows with Debian's mingw-w64 (posix threading flavour, for std::thread and friends).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VislampMingwTriplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# The tests run here through Wine (Debian: wine and wine64; Debian's wine script picks
# wine64 when, as it must be here, wine32 is not installed).
find_program(VislampWine NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(VislampWine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VislampWine})
endif()
