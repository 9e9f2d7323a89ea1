# Track changes: a long contract's edits, the worst fuzzy search, a wide wildcard.
verdolina_bench(docx_redline SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_redline.cpp" DEPS verdolina_docx)
