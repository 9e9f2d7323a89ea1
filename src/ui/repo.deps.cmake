# The case register's store and its screens: client records, the document
# kinds of the deadline rules, expert mode and autostart.
list(APPEND VERDOLINA_UI_DEPS verdolina_crm verdolina_deadlines verdolina_expert_mode verdolina_autostart)
