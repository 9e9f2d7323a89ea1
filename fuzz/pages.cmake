# Page preparation: the RTF reader with the TXT code-page cascade, and the
# DOCX and ODT text readers over whole packages.
verdolina_fuzz(pages_rtf SOURCES "${CMAKE_CURRENT_LIST_DIR}/pages_rtf.cpp" DEPS verdolina_pages)
verdolina_fuzz(pages_textdocs SOURCES "${CMAKE_CURRENT_LIST_DIR}/pages_textdocs.cpp" DEPS verdolina_pages)
