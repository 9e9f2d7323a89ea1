# Document creation (ui/docgen) is a library of its own over the screens'
# data access; the create-document page links it through the UI.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/docgen")
list(APPEND VERDOLINA_UI_DEPS verdolina_docgen)
