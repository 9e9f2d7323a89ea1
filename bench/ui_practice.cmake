# Court-practice panel: show_acts of 20 cards with a case dictionary of
# 2 000 entries, the restorer included (budget 100 ms on the GUI thread), and
# reload_saved of 50 saved acts (budget 20 ms), offscreen, encrypted database.
verdolina_bench(ui_practice SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_practice.cpp" DEPS verdolina_ui)
