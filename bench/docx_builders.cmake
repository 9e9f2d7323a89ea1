# The document builders: a procedural document against a large parties
# directory, and a long chat answer; each against saving a blank document.
verdolina_bench(docx_builders SOURCES "${CMAKE_CURRENT_LIST_DIR}/docx_builders.cpp" DEPS verdolina_docx_builders)
