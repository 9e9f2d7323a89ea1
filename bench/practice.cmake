verdolina_bench(practice
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/practice_bench.cpp"
  DEPS verdolina_practice verdolina_storage)
