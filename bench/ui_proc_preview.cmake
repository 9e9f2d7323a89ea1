# The generation preview: one keystroke in a long document text.
verdolina_bench(ui_proc_preview SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_proc_preview.cpp" DEPS verdolina_ui Qt6::Test)
