# Court practice: saved court web pages, bytes to text.
verdolina_fuzz(practice_html SOURCES "${CMAKE_CURRENT_LIST_DIR}/practice_html.cpp" DEPS verdolina_practice)
