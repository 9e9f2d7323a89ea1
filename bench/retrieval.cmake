# The case fragment search: index build and the per-question work.
verdolina_bench(retrieval SOURCES "${CMAKE_CURRENT_LIST_DIR}/retrieval_bench.cpp" DEPS verdolina_retrieval verdolina_storage)
target_compile_definitions(bench_retrieval PRIVATE VERDOLINA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
