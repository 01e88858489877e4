# For a CMake script that plays the dialog on GTK: the test command's own
# display (ZEMTAR_TEST_DISPLAY) and none of a person's GTK settings, which
# would change what the dialog shows. A macro, so that with no display its
# return() ends the calling script.
macro(zemtar_use_gtk_test_display)
  if("$ENV{ZEMTAR_TEST_DISPLAY}" STREQUAL "")
    message(STATUS "no display for the GTK tests (ZEMTAR_TEST_DISPLAY is not set)")
    return()
  endif()
  set(ENV{DISPLAY} "$ENV{ZEMTAR_TEST_DISPLAY}")
  set(ENV{ZEMTAR_BACKEND} gtk)
  set(ENV{GTK_THEME} "Adwaita")
  unset(ENV{WAYLAND_DISPLAY})
  unset(ENV{GDK_BACKEND})
  # Nor may a person's scale factor or text scaling.
  unset(ENV{GDK_SCALE})
  unset(ENV{GDK_DPI_SCALE})
endmacro()
