# The backup card and its dialogs: the backup services.
list(APPEND VERDOLINA_UI_DEPS verdolina_backup)
