# GUI kit: the background-task box's cost per progress event.
verdolina_bench(ui SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_task_box.cpp" DEPS verdolina_ui)
