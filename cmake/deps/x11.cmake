# The shell stores the session when the display connection is lost, from
# Xlib's own error handler (the framework reaches Xlib only at run time).
if(UNIX AND NOT APPLE)
    pkg_check_modules(X11LIB REQUIRED IMPORTED_TARGET x11)
    target_link_libraries(vexlo_core PUBLIC PkgConfig::X11LIB)
endif()
