# Hostile texts at 0.25, 1 and 4 MB through the whole analysis: the time per
# MB must not grow with the text.
verdolina_bench(anon_hostile SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_hostile.cpp" DEPS verdolina_anon)
