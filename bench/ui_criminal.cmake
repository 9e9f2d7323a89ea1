# Defence documents: the appeal-term hint the criminal tab computes on the
# GUI thread at each change of kind or act, for a case of 2 000 documents
# (budget 30 ms).
verdolina_bench(ui_criminal SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_criminal.cpp" DEPS verdolina_criminal)
