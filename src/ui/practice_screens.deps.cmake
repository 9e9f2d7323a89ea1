# The court-practice screens live in pages/practice; the folder's sources
# join the GUI library here, so the shared list of folders stays untouched.
file(GLOB practice_screen_sources CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/pages/practice/*.cpp" "${CMAKE_CURRENT_LIST_DIR}/pages/practice/*.h")
list(APPEND ui_sources ${practice_screen_sources})
