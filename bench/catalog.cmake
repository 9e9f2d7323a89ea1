# Document creation: a 600-month lease schedule, reading the built-in
# catalogue (against decoding its JSON alone), and preparing a 20-field form.
verdolina_bench(catalog SOURCES "${CMAKE_CURRENT_LIST_DIR}/catalog_bench.cpp" DEPS verdolina_docgen)
