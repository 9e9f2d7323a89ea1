# The transcription page: control updates per keystroke, the table of a long
# transcript filled and filtered, and a three-hour transcript added to a case.
verdolina_bench(transcribe_ui SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_ui.cpp" DEPS verdolina_ui)
