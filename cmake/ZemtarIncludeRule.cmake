# cmake -DFILES=<list file> [-DFOLDER=<dir>] -DSTAMP=<file> -P ZemtarIncludeRule.cmake
#
# The include roots keep the layers apart only for the headers that they
# find (src/CMakeLists.txt). A quoted include is first looked for beside the
# file that includes it, so "../automation/Script.h" or "headless/X.h"
# reaches a header of any folder whatever the target links. Each file named
# in FILES (one a line) may include a header beside it by its bare name, and
# any other only as "folder/X.h" through the roots: a spelling that climbs
# (".."), is absolute, or names a header under the file's own folder fails,
# and so does an include by a macro, which the rule cannot follow.
# FOLDER judges every file as if it lay there (the layer probes); otherwise
# each file's own folder. STAMP is touched when every file keeps the rule.
include(${CMAKE_CURRENT_LIST_DIR}/ZemtarIncludeSpellings.cmake)
file(STRINGS ${FILES} files)
set(faults "")
foreach(file IN LISTS files)
  if(FOLDER)
    set(dir ${FOLDER})
  else()
    get_filename_component(dir ${file} DIRECTORY)
  endif()
  zemtar_include_spellings(${file} includes)
  foreach(include IN LISTS includes)
    string(SUBSTRING "${include}" 0 1 quote)
    string(SUBSTRING "${include}" 1 -1 spelling)
    if(NOT quote MATCHES "^[\"<]$")
      # The rule cannot tell where a macro's header is found.
      string(APPEND faults "  ${file}: #include ${include} names its header by a macro; spell it out\n")
      continue()
    endif()
    # An angle include is not looked for beside the file, but climbs from a
    # root as well as from the file.
    if(spelling MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${spelling}"
       OR (quote STREQUAL "\"" AND spelling MATCHES "/" AND EXISTS ${dir}/${spelling}))
      string(APPEND faults "  ${file}: \"${spelling}\" passes by the include roots that keep the layers apart "
        "(it is found relative to the file, or climbs out of a root); include \"folder/X.h\" of a layer the "
        "target links\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "An include passes by the layers' include roots:\n${faults}")
endif()
file(TOUCH ${STAMP})
