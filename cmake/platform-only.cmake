# The Qt-free part of the tree on its own, as scripts/test-windows cross-builds
# it for Windows: the platform layer, the data folder's paths and their tests,
# against GoogleTest built from Debian's sources.
set(VERDOLINA_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest package)")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(CMAKE_AUTOMOC OFF)
add_subdirectory("${VERDOLINA_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
enable_testing()

add_subdirectory(src/platform)

add_library(verdolina_test_main OBJECT tests/support/test_main.cpp)
target_link_libraries(verdolina_test_main PRIVATE GTest::gtest)
add_subdirectory(tests/platform)

# The data folder's paths are Qt-free too, though not the rest of config.
add_library(verdolina_config_paths STATIC src/config/paths.cpp)
target_include_directories(verdolina_config_paths PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(verdolina_config_paths PUBLIC verdolina_platform PRIVATE verdolina_flags)
verdolina_test(config_paths SOURCES tests/config/test_paths_windows.cpp DEPS verdolina_config_paths)
