# Shared by the mingw-w64 toolchain files: the caller sets VislampMingwTriplet first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VislampMingwTriplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VislampMingwTriplet}-g++-posix)
set(CMAKE_RC_COMPILER ${VislampMingwTriplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VislampMingwTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No compiler runtime DLL (libstdc++, libgcc, winpthread) ships beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The shipped program carries no symbol table: half its size otherwise.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# GCC 12 warns of overlapping copies inside libstdc++'s own string code in optimised builds
# (GCC bug 105329), a false alarm that would bury real warnings.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-restrict")
