# Document text through the recogniser, the person finders and the name
# parser: offsets stay inside the text and nothing crashes.
verdolina_fuzz(anon_text SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_text.cpp" DEPS verdolina_anon)
