# Folder analysis: the anonymisation step's characters per second on 100
# documents of 20 000 characters, and a 50-document folder end to end
# against the fake service.
verdolina_bench(folder_analysis SOURCES "${CMAKE_CURRENT_LIST_DIR}/folder_analysis_bench.cpp"
  DEPS verdolina_tasks verdolina_docx verdolina_fake_service)
