# The kit: the service client and the task engine (their errors become user
# texts; the task box reads task rows and progress events), the drop-down
# arrow of the style sheet as a Qt resource, and Boost.Stacktrace (with
# libbacktrace for file and line) for the frames that the unhandled-exception
# hook logs.
if(NOT TARGET verdolina_ui_assets)
  add_library(verdolina_ui_assets STATIC)
  target_link_libraries(verdolina_ui_assets PUBLIC Qt6::Core)
  qt_add_resources(verdolina_ui_assets ui_assets
    PREFIX "/verdolina/ui"
    BASE "${CMAKE_CURRENT_LIST_DIR}"
    FILES "${CMAKE_CURRENT_LIST_DIR}/assets/arrow-down.svg" "${CMAKE_CURRENT_LIST_DIR}/assets/arrow-up.svg")
endif()
list(APPEND VERDOLINA_UI_DEPS verdolina_api verdolina_tasks verdolina_ui_assets)
# The frames are recorded on Linux only (the hook logs "?" elsewhere).
if(NOT WIN32)
  find_package(boost_stacktrace_backtrace 1.74 REQUIRED CONFIG)
  list(APPEND VERDOLINA_UI_DEPS Boost::stacktrace_backtrace backtrace ${CMAKE_DL_LIBS})
endif()
