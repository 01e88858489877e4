# Packs zemtar.oxt (cmake -P, from CMakeLists.txt): OXT the package, STAGE a
# folder to lay it out in, SOURCE this folder, LIBRARY ZEMTAR.so, HELP the
# HTML help folder (empty when the help is not built), VERSION, PLATFORM,
# STRIP the strip program (empty: the libraries keep their debug info).
#
#   python/zemtar_frames.py    the macro, which finds the library in ../lib/
#   lib/ZEMTAR.so, lib/ZEMTAR-*.so, lib/help/
#   description.xml, META-INF/manifest.xml, Addons.xcu (the menu entry)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/python ${STAGE}/lib ${STAGE}/META-INF ${STAGE}/description)
set(ZEMTAR_VERSION ${VERSION})
set(ZEMTAR_OXT_PLATFORM ${PLATFORM})
configure_file(${SOURCE}/extension/description.xml.in ${STAGE}/description.xml @ONLY)
file(COPY ${SOURCE}/extension/META-INF/manifest.xml DESTINATION ${STAGE}/META-INF)
file(COPY ${SOURCE}/extension/Addons.xcu DESTINATION ${STAGE})
file(COPY ${SOURCE}/extension/description-en.txt DESTINATION ${STAGE}/description)
file(COPY ${SOURCE}/zemtar_frames.py DESTINATION ${STAGE}/python)
get_filename_component(lib_dir ${LIBRARY} DIRECTORY)
file(GLOB modules ${lib_dir}/ZEMTAR-*.so)
file(COPY ${LIBRARY} ${modules} DESTINATION ${STAGE}/lib)
if(STRIP)
  file(GLOB packed ${STAGE}/lib/*.so)
  foreach(so IN LISTS packed)
    execute_process(COMMAND ${STRIP} --strip-debug ${so} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "zemtar.oxt: cannot strip ${so}")
    endif()
  endforeach()
endif()
if(HELP AND EXISTS ${HELP})
  file(COPY ${HELP} DESTINATION ${STAGE}/lib)
else()
  message(STATUS "zemtar.oxt: no help to pack (halibut missing)")
endif()
file(GLOB_RECURSE entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)
file(REMOVE ${OXT}.part)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OXT}.part --format=zip -- ${entries}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "zemtar.oxt: packing failed")
endif()
file(RENAME ${OXT}.part ${OXT})
