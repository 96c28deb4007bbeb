# Regenerates the artwork into a scratch folder and fails unless every file equals,
# byte for byte, the copy checked in under resources/ and is listed in vislamp.qrc.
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
file(READ "${Resources}/vislamp.qrc" ResourceList)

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

list(LENGTH Generated Count)
if(Stale)
  string(REPLACE ";" ", " Stale "${Stale}")
  message(FATAL_ERROR "artwork out of date: ${Stale}; build the regenerate_artwork target")
endif()
message(STATUS "${Count} artwork files match the generator")
