# The bare window that scripts/startup-time starts beside the program.
add_executable(startup_baseline "${CMAKE_CURRENT_LIST_DIR}/startup_baseline.cpp")
target_link_libraries(startup_baseline PRIVATE Qt6::Widgets verdolina_flags)
