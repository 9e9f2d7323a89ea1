# Client-management screens: the nearest deadlines of a client's cases tab
# over 1 000 and 5 000 cases (budget 100 ms), one tick of a running timer
# (budget 2 ms) and the tasks panel's reload over 2 000 tasks (budget 50 ms).
verdolina_bench(crm_ui SOURCES "${CMAKE_CURRENT_LIST_DIR}/crm_ui.cpp" DEPS verdolina_ui)
