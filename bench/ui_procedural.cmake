# Procedural documents: the appeal-term check the tab runs on the GUI thread
# for a case of 500 documents (budget 30 ms), against the bare query.
verdolina_bench(ui_procedural SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_procedural.cpp" DEPS verdolina_procedural)
