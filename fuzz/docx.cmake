# The DOCX package layer: loading hostile packages.
verdolina_fuzz(docx_load SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_load.cpp" DEPS verdolina_docx)
# Proposed edits written as tracked changes into hostile packages.
verdolina_fuzz(docx_redline SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_redline.cpp" DEPS verdolina_docx)
