# Configures the tree (no tests, no benchmarks) in WORK with several caches
# and checks which build the GTK back-end module (cmake -P, from CMakeLists.txt).
function(configure_with cache_line args wanted)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  if(cache_line)
    file(WRITE ${WORK}/CMakeCache.txt "${cache_line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G ${GENERATOR} -DZEMTAR_BUILD_TESTS=OFF
                    -DZEMTAR_BUILD_BENCH=OFF ${args}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "configure failed (${cache_line} ${args}):\n${out}")
  endif()
  file(READ ${WORK}/CMakeCache.txt cache)
  string(REGEX MATCH "ZEMTAR_GTK_BACKEND:[A-Z]+=[A-Za-z]*" choice "${cache}")
  # Ninja and Makefiles alike name the module's target in their files.
  file(GLOB_RECURSE rules ${WORK}/build.ninja ${WORK}/Makefile)
  set(built FALSE)
  foreach(r IN LISTS rules)
    file(STRINGS ${r} hits REGEX "ZEMTAR-gtk")
    if(hits)
      set(built TRUE)
    endif()
  endforeach()
  if(NOT built STREQUAL wanted)
    message(FATAL_ERROR "${cache_line} ${args}: module built ${built}, wanted ${wanted} (${choice})")
  endif()
  message(STATUS "${cache_line} ${args}: module built ${built} (${choice})")
endfunction()

configure_with("" "" TRUE)
# An earlier configure's OFF, from when the choice followed whether GTK was found.
configure_with("ZEMTAR_GTK_BACKEND:BOOL=OFF" "" TRUE)
configure_with("" "-DZEMTAR_GTK_BACKEND=OFF" FALSE)
# A person's OFF stays on the next configure.
configure_with("ZEMTAR_GTK_BACKEND:STRING=OFF" "" FALSE)
configure_with("" "-DZEMTAR_GTK_BACKEND=ON" TRUE)
file(REMOVE_RECURSE ${WORK})
