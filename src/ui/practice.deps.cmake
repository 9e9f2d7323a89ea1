# Court practice (src/practice) and the ranking task (ui/practice): the
# context registers its runners.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/practice")
list(APPEND VERDOLINA_UI_DEPS verdolina_practice verdolina_practice_tasks)
