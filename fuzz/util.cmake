# The one reader of outside JSON, with its depth limit.
verdolina_fuzz(util_json SOURCES "${CMAKE_CURRENT_LIST_DIR}/util_json.cpp" DEPS verdolina_util)
