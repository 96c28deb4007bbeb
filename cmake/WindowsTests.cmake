# The Windows build's tests: GoogleTest built from Debian's source package with the
# cross compiler, and a fresh Wine prefix for each test run, in which every test runs.

set(VISLAMP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree (Debian: googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Defines GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
add_subdirectory(${VISLAMP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "the Windows tests run through Wine: install wine and wine64")
endif()

set(VislampWinePrefix ${CMAKE_BINARY_DIR}/wine-prefix)
add_test(NAME wine_prefix_create
  COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/make-prefix.sh ${VislampWinePrefix})
add_test(NAME wine_prefix_remove COMMAND ${PROJECT_SOURCE_DIR}/tests/wine/remove-prefix.sh ${VislampWinePrefix})
set_tests_properties(wine_prefix_create PROPERTIES FIXTURES_SETUP WinePrefix LABELS unit)
set_tests_properties(wine_prefix_remove PROPERTIES FIXTURES_CLEANUP WinePrefix LABELS unit)

# Registers a cross-built GoogleTest executable as one test run through Wine in the prefix.
function(vislamp_add_wine_test target)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    LABELS unit
    FIXTURES_REQUIRED WinePrefix
    ENVIRONMENT "WINEPREFIX=${VislampWinePrefix};WINEDEBUG=-all;GTEST_COLOR=no"
    TIMEOUT 600)
endfunction()
