# The DOCX package layer: loading hostile packages.
verdolina_fuzz(docx_load SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_load.cpp" DEPS verdolina_docx)
