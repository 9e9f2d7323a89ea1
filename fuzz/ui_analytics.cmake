# The analyses: any model answer through normalisation and the plain text.
verdolina_fuzz(ui_analytics SOURCES "${CMAKE_CURRENT_LIST_DIR}/ui_analytics.cpp" DEPS verdolina_analytics)
