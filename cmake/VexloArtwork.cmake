# Run-time files the build makes instead of the repository holding them: the
# product font, copied from Debian's fonts-wqy-microhei (Latin and CJK in one
# face, a TrueType collection under the name the interface looks for), and the
# images, drawn by tools/artwork with the layout and palette of device/Constants.
find_file(VEXLO_PRODUCT_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH)
if(NOT VEXLO_PRODUCT_FONT)
    message(FATAL_ERROR "wqy-microhei.ttc not found: install fonts-wqy-microhei (scripts/install-deps)")
endif()

set(VEXLO_BUILT_RESOURCES ${VEXLO_OUTPUT_ROOT}/Resources)
set(VEXLO_FONT_OUTPUT ${VEXLO_BUILT_RESOURCES}/font/chinese.ttf)
add_custom_command(OUTPUT ${VEXLO_FONT_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXLO_BUILT_RESOURCES}/font
    COMMAND ${CMAKE_COMMAND} -E copy ${VEXLO_PRODUCT_FONT} ${VEXLO_FONT_OUTPUT}
    DEPENDS ${VEXLO_PRODUCT_FONT}
    COMMENT "Placing the product font"
    VERBATIM)

add_executable(vexlo_make_artwork ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/MakeArtwork.cpp)
target_link_libraries(vexlo_make_artwork PRIVATE vexlo_core)
target_compile_options(vexlo_make_artwork PRIVATE -Wall -Wextra -Wshadow)
set_target_properties(vexlo_make_artwork PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VEXLO_OUTPUT_ROOT}/tools)

set(VEXLO_ARTWORK_FILES
    Vexlo/Vexlo.jpg
    Vexlo/aurel.png
    Vexlo/brisa.png
    Vexlo/brisa-pro.png
    "icon/Korvel Logo.png"
    icon/Korvel-big256.png
    icon/Korvel-big256-template.png
    "Assets/Korvel Logo.png"
    ui/icon/save.png
    ui/fader/fader.jpg
    ui/fader/faderHor.jpg)
list(TRANSFORM VEXLO_ARTWORK_FILES PREPEND ${VEXLO_BUILT_RESOURCES}/ OUTPUT_VARIABLE VEXLO_ARTWORK_OUTPUTS)
add_custom_command(OUTPUT ${VEXLO_ARTWORK_OUTPUTS}
    COMMAND vexlo_make_artwork ${VEXLO_BUILT_RESOURCES}
    DEPENDS vexlo_make_artwork ${VEXLO_FONT_OUTPUT}
    COMMENT "Drawing the artwork"
    VERBATIM)
add_custom_target(vexlo_artwork DEPENDS ${VEXLO_FONT_OUTPUT} ${VEXLO_ARTWORK_OUTPUTS})
add_dependencies(vexlo_resources vexlo_artwork)
