# Document creation (ui/docgen) is a library of its own over the screens'
# data access; the GUI does not link it yet.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/docgen")
