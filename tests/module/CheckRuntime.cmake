# Checks that the Windows DLL links none of the runtime's parts that its
# size budget keeps out (src/exports/CMakeLists.txt says why each is out):
# the demangler of the verbose terminate handler, winpthread of the posix
# thread model, and the logic_error family with its reference-counted
# strings. The last would also mean code that catches those types by name,
# which the DLL's own throw helpers never throw.
#   -DLIBRARY=<file> -DNM=<nm>
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
set(kept_out
  "__cxa_demangle=the demangler (src/exports/TerminateHandler.cpp)"
  "pthread_mutex_lock=winpthread (the runtime of the win32 thread model, src/exports/CMakeLists.txt)"
  "_ZTISt11logic_error=the logic_error family (src/exports/ThrowHelpers.cpp: catch std::exception, throw vcl::Exception)"
  "_ZTISt13runtime_error=the runtime_error family (src/exports/ThrowHelpers.cpp: catch std::exception, throw vcl::Exception)")
foreach(entry ${kept_out})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 symbol)
  list(GET parts 1 what)
  if(symbols MATCHES "[ _]${symbol}[\r\n]")
    message(FATAL_ERROR "the DLL links ${what} again: ${symbol}")
  endif()
endforeach()
message(STATUS "the DLL links none of the runtime's parts kept out")
