# Personal-data detection: the regex detectors and the choice among overlaps.
verdolina_fuzz(anon_detect SOURCES "${CMAKE_CURRENT_LIST_DIR}/anon_detect.cpp" DEPS verdolina_anon)
