# The bare window that scripts/startup-time starts beside the program.
add_executable(startup_baseline "${CMAKE_CURRENT_LIST_DIR}/startup_baseline.cpp")
target_link_libraries(startup_baseline PRIVATE Qt6::Widgets verdolina_flags)

# The program and the bare window, each ending at its first frame, for the
# load-independent counts of scripts/startup-time.
add_executable(startup_first_frame_program "${CMAKE_CURRENT_LIST_DIR}/startup_first_frame_main.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/startup_first_frame.cpp")
verdolina_libraries_first(startup_first_frame_program)
target_link_libraries(startup_first_frame_program PRIVATE verdolina_app verdolina_flags)
add_executable(startup_first_frame_baseline "${CMAKE_CURRENT_LIST_DIR}/startup_baseline.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/startup_first_frame.cpp")
target_link_libraries(startup_first_frame_baseline PRIVATE Qt6::Widgets verdolina_flags)
