# The party form checks the check digits of requisites with the
# anonymiser's own validators.
list(APPEND VERDOLINA_UI_DEPS verdolina_anon)
