# Runs one scenario: the host stand-in on a document with a script, the
# library copied into a fresh directory so that its settings file lands there.
# The transcript (output, errors, exit code) must equal the expected one.
# Before and after every line of the script the dialog must show what
# ODZEMTARPARAMSOUT would hand back (the host's --check-shown).
#   -DHOST= -DLIBRARY= -DSCENARIO=<dir>/<name>.script -DWORK=<dir> [-DEMULATOR=]
#   [-DEXPECTED=<file>]   (default <dir>/<name>.expected)
# With ZEMTAR_UPDATE_GOLDEN=1 in the environment the expected file is written.
#   [-DMODULE=<ZEMTAR-gtk.so>]   the GTK back-end, copied beside the library and
#                         required, on the display ZEMTAR_TEST_DISPLAY names; the
#                         transcript must be the headless one all the same.
#                         Without that display the run is skipped.
#
# Lines at the top of the script:
#   # document: FILE      the host's document, relative to <dir> (default.frames)
#   # settings: FILE...   copied beside the library as ZEMTAR.INI before the run;
#                         the file's content after the run ends the transcript.
#                         With several files the host runs once per file (each
#                         run from a fresh directory, as the settings are read
#                         only when the library opens), and each run's
#                         transcript starts with "run with FILE:".
#   # settings: unwritable  ZEMTAR.INI is a directory, which no write can
#                         replace; tests run as root, so permissions would not.
include(${CMAKE_CURRENT_LIST_DIR}/../support/GtkTestDisplay.cmake)
if(MODULE)
  zemtar_use_gtk_test_display()
else()
  set(ENV{ZEMTAR_BACKEND} headless)
endif()
get_filename_component(dir "${SCENARIO}" DIRECTORY)
get_filename_component(name "${SCENARIO}" NAME_WE)
file(READ "${SCENARIO}" script)

set(document "default.frames")
string(REGEX MATCH "# document: ([^\n]+)" m "${script}")
if(m)
  set(document "${CMAKE_MATCH_1}")
endif()
set(fixtures "")
string(REGEX MATCH "# settings: ([^\n]+)" m "${script}")
if(m)
  separate_arguments(fixtures UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

# Runs the host once with FIXTURE ("" for none) and appends its transcript.
function(run_host fixture)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  get_filename_component(libname "${LIBRARY}" NAME)
  file(COPY "${LIBRARY}" DESTINATION "${WORK}")
  if(MODULE)
    file(COPY "${MODULE}" DESTINATION "${WORK}")
  endif()
  if(fixture STREQUAL "unwritable")
    file(MAKE_DIRECTORY "${WORK}/ZEMTAR.INI")
  elseif(fixture)
    file(COPY "${dir}/${fixture}" DESTINATION "${WORK}")
    get_filename_component(settingsName "${fixture}" NAME)
    file(RENAME "${WORK}/${settingsName}" "${WORK}/ZEMTAR.INI")
  endif()

  execute_process(
    COMMAND ${EMULATOR} "${HOST}" --library "${WORK}/${libname}" --script "${SCENARIO}" --check-shown
      "${dir}/${document}"
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  string(REPLACE "${WORK}/" "\${MODULEDIR}" out "${out}")
  string(REPLACE "${WORK}/" "\${MODULEDIR}" err "${err}")
  # Documents are named relative to the scenarios, wherever the tree lies.
  string(REPLACE "${dir}/" "" err "${err}")
  set(t "${out}")
  if(err)
    string(APPEND t "stderr:\n${err}")
  endif()
  string(APPEND t "exit ${rc}\n")
  if(EXISTS "${WORK}/ZEMTAR.INI" AND NOT IS_DIRECTORY "${WORK}/ZEMTAR.INI")
    file(READ "${WORK}/ZEMTAR.INI" ini)
    string(REPLACE "\r\n" "\n" ini "${ini}")
    string(APPEND t "settings file:\n${ini}")
  endif()
  set(transcript "${transcript}${t}" PARENT_SCOPE)
endfunction()

set(transcript "")
list(LENGTH fixtures count)
if(count EQUAL 0)
  run_host("")
elseif(count EQUAL 1)
  run_host("${fixtures}")
else()
  foreach(fixture ${fixtures})
    string(APPEND transcript "run with ${fixture}:\n")
    run_host("${fixture}")
  endforeach()
endif()

set(expectedFile "${dir}/${name}.expected")
if(EXPECTED)
  set(expectedFile "${EXPECTED}")
endif()
if("$ENV{ZEMTAR_UPDATE_GOLDEN}" STREQUAL "1" AND NOT MODULE)
  file(WRITE "${expectedFile}" "${transcript}")
  return()
endif()
if(NOT EXISTS "${expectedFile}")
  file(WRITE "${WORK}/transcript.txt" "${transcript}")
  message(FATAL_ERROR "no ${name}.expected; the transcript is in ${WORK}/transcript.txt")
endif()
file(READ "${expectedFile}" expected)
if(NOT transcript STREQUAL expected)
  file(WRITE "${WORK}/transcript.txt" "${transcript}")
  execute_process(COMMAND diff -u "${expectedFile}" "${WORK}/transcript.txt" OUTPUT_VARIABLE d)
  message(FATAL_ERROR "transcript differs from ${name}.expected:\n${d}")
endif()
