# The application context, bridge and release guard.
list(APPEND VERDOLINA_UI_DEPS verdolina_core)
