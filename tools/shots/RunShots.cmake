# Takes the pictures with a copy of the library in a fresh directory, so that
# no settings file of an earlier run moves the dialog. With a module the
# pictures are of GTK, on the test command's display (ZEMTAR_TEST_DISPLAY).
#   -DSHOTS=<tool> -DLIBRARY=<library> [-DMODULE=<ZEMTAR-gtk.so>] -DSCRIPT=<file> -DOUT=<dir> [-DEMULATOR=]
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/support/GtkTestDisplay.cmake)
if(MODULE)
  zemtar_use_gtk_test_display()
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/lib")
file(COPY "${LIBRARY}" ${MODULE} DESTINATION "${OUT}/lib")
get_filename_component(libname "${LIBRARY}" NAME)
get_filename_component(tool "${SHOTS}" NAME_WE)
execute_process(
  COMMAND ${EMULATOR} "${SHOTS}" --library "${OUT}/lib/${libname}" --script "${SCRIPT}" --out "${OUT}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${tool} failed (${rc}):\n${out}${err}")
endif()
file(GLOB pictures "${OUT}/*.bmp" "${OUT}/*.png")
list(LENGTH pictures count)
message(STATUS "${count} pictures in ${OUT}")
