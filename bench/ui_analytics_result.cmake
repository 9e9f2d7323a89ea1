# The analysis result window: construction for an opponent forecast with 60
# objections and a review with 200 formal requirements (budget 200 ms), and
# one column resize of the largest table (budget 16 ms).
verdolina_bench(ui_analytics_result SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_analytics_result.cpp" DEPS verdolina_ui)
