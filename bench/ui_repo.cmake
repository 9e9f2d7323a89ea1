# The case register's store: the case list per keystroke at 1 000 and 10 000
# cases, and the party search at 5 000 parties, against their bare queries.
verdolina_bench(ui_repo SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_repo.cpp" DEPS verdolina_ui)
