# Runs one scenario: the host stand-in on a document with a script, the
# library copied into a fresh directory so that its settings file lands there.
# The transcript (output, errors, exit code) must equal the expected one.
#   -DHOST= -DLIBRARY= -DSCENARIO=<dir>/<name>.script -DWORK=<dir> [-DEMULATOR=]
# With ZEMTAR_UPDATE_GOLDEN=1 in the environment the expected file is written.
get_filename_component(dir "${SCENARIO}" DIRECTORY)
get_filename_component(name "${SCENARIO}" NAME_WE)
file(READ "${SCENARIO}" script)

set(document "default.frames")
string(REGEX MATCH "# document: ([^\n]+)" m "${script}")
if(m)
  set(document "${CMAKE_MATCH_1}")
endif()
set(settings "")
string(REGEX MATCH "# settings: ([^\n]+)" m "${script}")
if(m)
  set(settings "${CMAKE_MATCH_1}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(libname "${LIBRARY}" NAME)
file(COPY "${LIBRARY}" DESTINATION "${WORK}")
if(settings)
  file(COPY "${dir}/${settings}" DESTINATION "${WORK}")
  get_filename_component(settingsName "${settings}" NAME)
  file(RENAME "${WORK}/${settingsName}" "${WORK}/ZEMTAR.INI")
endif()

execute_process(
  COMMAND ${EMULATOR} "${HOST}" --library "${WORK}/${libname}" --script "${SCENARIO}" "${dir}/${document}"
  WORKING_DIRECTORY "${WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
string(REPLACE "${WORK}/" "\${MODULEDIR}" out "${out}")
string(REPLACE "${WORK}/" "\${MODULEDIR}" err "${err}")
set(transcript "${out}")
if(err)
  string(APPEND transcript "stderr:\n${err}")
endif()
string(APPEND transcript "exit ${rc}\n")
if(EXISTS "${WORK}/ZEMTAR.INI")
  file(READ "${WORK}/ZEMTAR.INI" ini)
  string(REPLACE "\r\n" "\n" ini "${ini}")
  string(APPEND transcript "settings file:\n${ini}")
endif()

set(expectedFile "${dir}/${name}.expected")
if("$ENV{ZEMTAR_UPDATE_GOLDEN}" STREQUAL "1")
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
