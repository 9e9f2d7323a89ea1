# The report documents: the contract-review report of 300 clauses and each
# case-analytics document with 50-row tables, against saving a blank one.
verdolina_bench(docx_reports SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_reports.cpp" DEPS verdolina_docx_builders)
