# Checks that the 32-bit DLL, stripped as it ships, keeps to its size goal
# (docs/performance.md, "Size of the 32-bit DLL").
#   -DLIBRARY=<file> -DSTRIP=<strip> -DSTRIPPED=<file to write> -DLIMIT=<bytes>
execute_process(COMMAND ${STRIP} -o ${STRIPPED} ${LIBRARY} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "strip failed on ${LIBRARY}")
endif()
file(SIZE ${STRIPPED} size)
file(REMOVE ${STRIPPED})
if(size GREATER LIMIT)
  math(EXPR over "${size} - ${LIMIT}")
  message(FATAL_ERROR "the stripped DLL has ${size} bytes, ${over} over its goal of ${LIMIT}")
endif()
message(STATUS "the stripped DLL has ${size} bytes (goal: at most ${LIMIT})")
