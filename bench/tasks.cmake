# Task engine: reply parsing and the task queue.
file(GLOB tasks_bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/tasks*.cpp")
verdolina_bench(tasks SOURCES ${tasks_bench_sources} DEPS verdolina_tasks verdolina_storage)
