verdolina_bench(anon_anonymizer
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_anonymizer.cpp"
  DEPS verdolina_anon)
