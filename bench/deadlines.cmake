# Deadlines: the collection of all deadlines over 5 000 cases of 10 events
# (budget 100 ms), with the bare event query as baseline, and the calendar
# page's reload over the same register (budget 200 ms).
verdolina_bench(deadlines SOURCES "${CMAKE_CURRENT_LIST_DIR}/deadlines.cpp" DEPS verdolina_deadlines)
verdolina_bench(deadlines_ui SOURCES "${CMAKE_CURRENT_LIST_DIR}/deadlines_ui.cpp" DEPS verdolina_ui)
