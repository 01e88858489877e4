# zemtar_include_spellings(FILE OUT): what each include of FILE names, in
# OUT, one an item: its opening quote (" or <) and the spelling, or, for an
# include that names its header by a macro, the macro's text alone. GCC
# takes #import as an include too.
function(zemtar_include_spellings file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(include|import)[ \t\"<]")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "(include|import)[ \t]*([\"<])([^\">]*)[\">]")
      list(APPEND found "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    elseif(line MATCHES "(include|import)[ \t]+([^ \t/]+)")
      list(APPEND found "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
