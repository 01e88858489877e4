# zemtar_module_identity(OUT ROOT OWN FILE...): the identity of what a
# back-end module shares with the library, in OUT, and the files it was
# made from, in OUT_FILES (to configure again when one changes).
#
# The headers shared are those that the module's FILE... reach by their
# quoted includes, found beside the including file or under ROOT, whatever
# folder of ROOT they lie in; those under OWN are the module's own. Only
# they count: a header of a folder the module does not reach changes no
# layout it reads, and one outside its folder that it does reach changes
# the identity as well. The identity is a hash of their names under ROOT
# and texts, so that two checkouts of one source agree.
include(${CMAKE_CURRENT_LIST_DIR}/ZemtarIncludeSpellings.cmake)

function(zemtar_module_identity out root own)
  set(pending ${ARGN})
  set(seen "")
  set(shared "")
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    get_filename_component(dir ${file} DIRECTORY)
    zemtar_include_spellings(${file} includes)
    foreach(include IN LISTS includes)
      if(NOT include MATCHES "^\"(.*)")
        continue()
      endif()
      set(spelling ${CMAKE_MATCH_1})
      if(EXISTS ${dir}/${spelling} AND NOT IS_DIRECTORY ${dir}/${spelling})
        get_filename_component(found ${dir}/${spelling} ABSOLUTE)
      elseif(EXISTS ${root}/${spelling} AND NOT IS_DIRECTORY ${root}/${spelling})
        get_filename_component(found ${root}/${spelling} ABSOLUTE)
      else()
        # A system header, or one the build makes.
        continue()
      endif()
      list(APPEND pending ${found})
      file(RELATIVE_PATH in_own ${own} ${found})
      if(in_own MATCHES "^\\.\\./")
        list(APPEND shared ${found})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES shared)
  list(SORT shared)
  set(text "")
  foreach(header IN LISTS shared)
    file(SHA256 ${header} hash)
    file(RELATIVE_PATH name ${root} ${header})
    string(APPEND text "${name} ${hash}\n")
  endforeach()
  string(SHA256 identity "${text}")
  set(${out} ${identity} PARENT_SCOPE)
  set(${out}_FILES ${seen} PARENT_SCOPE)
endfunction()
