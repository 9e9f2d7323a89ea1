# Court practice (src/practice): the context registers its runners.
list(APPEND VERDOLINA_UI_DEPS verdolina_practice verdolina_practice_tasks)
