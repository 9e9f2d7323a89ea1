# The update notifier drives the update engine.
list(APPEND VERDOLINA_UI_DEPS verdolina_update)
