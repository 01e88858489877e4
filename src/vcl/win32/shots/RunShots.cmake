# Takes the pictures with a copy of the library in a fresh directory, so that
# no settings file of an earlier run moves the dialog.
#   -DSHOTS=<zemtar-shots.exe> -DLIBRARY=<ZEMTAR.DLL> -DSCRIPT=<file> -DOUT=<dir> [-DEMULATOR=]
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/lib")
file(COPY "${LIBRARY}" DESTINATION "${OUT}/lib")
get_filename_component(libname "${LIBRARY}" NAME)
execute_process(
  COMMAND ${EMULATOR} "${SHOTS}" --library "${OUT}/lib/${libname}" --script "${SCRIPT}" --out "${OUT}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zemtar-shots failed (${rc}):\n${out}${err}")
endif()
file(GLOB pictures "${OUT}/*.bmp")
list(LENGTH pictures count)
message(STATUS "${count} pictures in ${OUT}")
