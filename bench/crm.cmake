# Client records and time: the time report of 10 000 entries as XLSX
# against CSV, and the task list over 10 000 tasks.
verdolina_bench(crm SOURCES "${CMAKE_CURRENT_LIST_DIR}/crm.cpp" DEPS verdolina_crm)
