# Regenerates the artwork into a scratch folder and fails unless every file equals,
# byte for byte, the copy checked in under resources/ and is listed in vislamp.qrc (the
# PNGs) or in vislamp.rc.in (the Windows build's files, in resources/windows/).
# Variables: Artgen (the generator), Resources (the resources folder), Scratch.

file(REMOVE_RECURSE "${Scratch}")
execute_process(COMMAND "${Artgen}" "${Scratch}" RESULT_VARIABLE ArtgenResult)
if(NOT ArtgenResult EQUAL 0)
  message(FATAL_ERROR "artgen failed: ${ArtgenResult}")
endif()

file(GLOB Generated RELATIVE "${Scratch}" "${Scratch}/*.png")
if(NOT Generated)
  message(FATAL_ERROR "artgen wrote no PNG files")
endif()
file(GLOB GeneratedForWindows RELATIVE "${Scratch}" "${Scratch}/windows/*")
if(NOT GeneratedForWindows)
  message(FATAL_ERROR "artgen wrote no files for the Windows build")
endif()
file(READ "${Resources}/vislamp.qrc" ResourceList)
file(READ "${Resources}/vislamp.rc.in" WindowsResourceList)

set(Stale "")
foreach(Name IN LISTS Generated)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${Scratch}/${Name}" "${Resources}/${Name}"
    RESULT_VARIABLE Differs)
  if(NOT Differs EQUAL 0)
    list(APPEND Stale "${Name}")
  endif()
  string(FIND "${ResourceList}" "<file>${Name}</file>" Listed)
  if(Listed EQUAL -1)
    list(APPEND Stale "${Name} (missing from vislamp.qrc)")
  endif()
endforeach()

foreach(Name IN LISTS GeneratedForWindows)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${Scratch}/${Name}" "${Resources}/${Name}"
    RESULT_VARIABLE Differs)
  if(NOT Differs EQUAL 0)
    list(APPEND Stale "${Name}")
  endif()
  get_filename_component(BaseName "${Name}" NAME)
  string(FIND "${WindowsResourceList}" "@VislampArtwork@/${BaseName}\"" Listed)
  if(Listed EQUAL -1)
    list(APPEND Stale "${Name} (missing from vislamp.rc.in)")
  endif()
endforeach()
list(APPEND Generated ${GeneratedForWindows})

list(LENGTH Generated Count)
if(Stale)
  string(REPLACE ";" ", " Stale "${Stale}")
  message(FATAL_ERROR "artwork out of date: ${Stale}; build the regenerate_artwork target")
endif()
message(STATUS "${Count} artwork files match the generator")
