# The USB remote-procedure client talks to the card through libusb on Linux.
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
target_link_libraries(vexlo_core PUBLIC PkgConfig::LIBUSB)
