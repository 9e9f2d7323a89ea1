# The contract-review result window with 300 clauses: its construction, and
# one column resize with the clause rows refitted (budget 16 ms).
verdolina_bench(ui_contract_result SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_contract_result.cpp" DEPS verdolina_ui)
