# The contract review exports its reports and tracked-changes copies.
list(APPEND VERDOLINA_TASKS_DEPS verdolina_docx verdolina_docx_builders)
