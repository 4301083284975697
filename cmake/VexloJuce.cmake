# JUCE's modules are compiled once, into vexlo_juce; its users get the
# module include paths and definitions but not the module sources again.
add_library(vexlo_juce STATIC)
target_link_libraries(vexlo_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_devices
    PUBLIC
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(vexlo_juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_APPLICATION_NAME_STRING="Vexlo"
        JUCE_APPLICATION_VERSION_STRING="1.00")
# GCC 12 reports false dangling-pointer warnings inside JUCE's own headers.
target_compile_options(vexlo_juce PRIVATE -w)
target_include_directories(vexlo_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:vexlo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vexlo_juce INTERFACE
    $<TARGET_PROPERTY:vexlo_juce,COMPILE_DEFINITIONS>)
set_target_properties(vexlo_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
