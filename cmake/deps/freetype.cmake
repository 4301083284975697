# On Linux the framework draws text through FreeType; the product asks it
# first whether a font file from the resources can be opened, because the
# framework's own loader crashes on one it cannot open.
if(UNIX AND NOT APPLE)
    pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
    target_link_libraries(vexlo_core PUBLIC PkgConfig::FREETYPE2)
endif()
