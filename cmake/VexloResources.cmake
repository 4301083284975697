# The run-time files are laid beside the executables' folder:
#   <build>/bin/Vexlo, <build>/Resources/..., and <build>/resources -> Resources,
# because one lookup family asks for "Resources" and the other for "resources".
set(VEXLO_RESOURCES_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/Resources)
add_custom_target(vexlo_resources ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${VEXLO_RESOURCES_SOURCE} ${VEXLO_OUTPUT_ROOT}/Resources
    COMMAND ${CMAKE_COMMAND} -E create_symlink Resources ${VEXLO_OUTPUT_ROOT}/resources
    COMMENT "Laying out run-time resources"
    VERBATIM)
