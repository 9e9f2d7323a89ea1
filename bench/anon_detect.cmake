# Personal-data detection: throughput over dense legal text, and the slowest
# inputs of the fuzz corpus and of hand-made long runs, per 100 KB.
verdolina_bench(anon_detect SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_detect.cpp" DEPS verdolina_anon)
target_include_directories(bench_anon_detect PRIVATE "${CMAKE_SOURCE_DIR}/fuzz")
target_compile_definitions(bench_anon_detect PRIVATE
  ANON_DETECT_CORPUS="${CMAKE_SOURCE_DIR}/fuzz/corpus/anon_detect")
