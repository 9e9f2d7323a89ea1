# The generation runner and its preview items (ui/procedural) are a library
# of their own over the screens' data access; the context holds the runner.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/procedural")
list(APPEND VERDOLINA_UI_DEPS verdolina_procedural)
