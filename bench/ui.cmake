# GUI kit: the task box per progress event; the main window built and shown.
verdolina_bench(ui SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_kit.cpp" DEPS verdolina_ui)
