# Fails when the library names a GTK, GDK, GLib or X library among those it
# needs: those are the GTK module's alone.
#   -DLIBRARY=<ZEMTAR.so>
execute_process(COMMAND readelf -d "${LIBRARY}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${out}")
foreach(lib ${needed})
  if(lib MATCHES "gtk|gdk|glib|gobject|gio|pango|cairo|atk|X11|Xtst")
    message(FATAL_ERROR "${LIBRARY} needs ${lib}")
  endif()
endforeach()
message(STATUS "${LIBRARY} needs: ${needed}")
