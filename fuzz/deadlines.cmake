# Production-calendar files the user imports: reading, validation, merging.
verdolina_fuzz(deadlines_calendar SOURCES "${CMAKE_CURRENT_LIST_DIR}/deadlines_calendar.cpp" DEPS verdolina_deadlines)
