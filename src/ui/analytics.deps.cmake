# The case analytics engine (ui/analytics): the four analyses as generation
# tasks on the procedural runner, without window code.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/analytics")
list(APPEND VERDOLINA_UI_DEPS verdolina_analytics)
