# Per-document summaries: chunking of texts and the merge of model replies.
verdolina_fuzz(tasks_summaries SOURCES "${CMAKE_CURRENT_LIST_DIR}/tasks_summaries.cpp" DEPS verdolina_tasks)
