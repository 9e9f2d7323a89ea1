# Folder scanning: ZIP extraction of hostile archives, and the wildcard
# matcher of ignore files.
verdolina_fuzz(scanner_zip SOURCES "${CMAKE_CURRENT_LIST_DIR}/scanner_zip.cpp" DEPS verdolina_scanner)
verdolina_fuzz(scanner_glob SOURCES "${CMAKE_CURRENT_LIST_DIR}/scanner_glob.cpp" DEPS verdolina_scanner)
