# The document builders: any JSON reply.
verdolina_fuzz(docx_builders SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_builders.cpp" DEPS verdolina_docx_builders)
