# The defence documents of criminal cases (catalogue, appeal term, runner)
# are a library beside the procedural core; the context holds the runner.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/criminal")
list(APPEND VERDOLINA_UI_DEPS verdolina_criminal)
