# Tolerant reading of model replies.
verdolina_fuzz(tasks_jsonparse SOURCES "${CMAKE_CURRENT_LIST_DIR}/tasks_jsonparse.cpp" DEPS verdolina_tasks)
# Contract-review replies: normalisation and the repair of cut replies.
verdolina_fuzz(tasks_review SOURCES "${CMAKE_CURRENT_LIST_DIR}/tasks_review.cpp" DEPS verdolina_tasks)
