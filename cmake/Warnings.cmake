# Applied per target so that third-party code (GoogleTest, Qt's generated files) stays quiet.
option(VISLAMP_WARNINGS "Turn on the project's warning set" OFF)
# The presets CI builds turn warnings into errors, so that none creeps in unseen.
option(VISLAMP_WARNINGS_AS_ERRORS "Treat the project's warnings as errors" OFF)

function(vislamp_target_warnings target)
  if(VISLAMP_WARNINGS)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
    if(VISLAMP_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
