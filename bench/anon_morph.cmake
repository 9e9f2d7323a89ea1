# The morphological analyser, the name finders and the recogniser.
verdolina_bench(anon_morph SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_morph.cpp" DEPS verdolina_anon verdolina_scanner)
target_compile_definitions(bench_anon_morph PRIVATE VERDOLINA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
