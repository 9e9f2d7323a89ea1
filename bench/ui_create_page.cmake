# The create-document page: one form rebuild for a catalogue type of 40
# fields with four party pickers over a directory of 200 parties (budget 50 ms).
verdolina_bench(ui_create_page SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_create_page.cpp" DEPS verdolina_ui)
