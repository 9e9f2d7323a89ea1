# The court-practice screens (ui/pages/practice) belong to the GUI library.
file(GLOB practice_page_sources CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/pages/practice/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/pages/practice/*.h")
list(APPEND ui_sources ${practice_page_sources})
