# Tolerant reading of model replies.
verdolina_fuzz(tasks_jsonparse SOURCES "${CMAKE_CURRENT_LIST_DIR}/tasks_jsonparse.cpp" DEPS verdolina_tasks)
