# The folder-analysis pipeline and the runners derived from it.
list(APPEND VERDOLINA_TASKS_DEPS verdolina_config verdolina_scanner verdolina_pages verdolina_ocr
  verdolina_expert_mode verdolina_platform)
