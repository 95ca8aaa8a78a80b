# Warnings for every target of the project, the same under g++, clang++ and mingw-w64.
function(velbrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wold-style-cast)
  if(VELBRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
