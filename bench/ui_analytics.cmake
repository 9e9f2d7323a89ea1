# Case analytics: loading a stored answer of 300 KB (parse, restore,
# normalise), which the screens do on the GUI thread (budget 30 ms).
verdolina_bench(ui_analytics SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_analytics.cpp" DEPS verdolina_analytics)
