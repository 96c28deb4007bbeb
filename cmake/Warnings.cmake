# Applied per target so that third-party code (GoogleTest, Qt's generated files) stays quiet.
option(VISLAMP_WARNINGS "Turn on the project's warning set" OFF)

function(vislamp_target_warnings target)
  if(VISLAMP_WARNINGS)
    # C++ only: a Windows target also holds a resource script.
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion>)
  endif()
endfunction()
