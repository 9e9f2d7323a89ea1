# The Qt-free part of the tree on its own, as scripts/test-windows cross-builds
# it for Windows: the platform layer and its tests against GoogleTest built
# from Debian's sources, plus a compile check of the other Qt-free Windows
# code, which no test here can run.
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

add_library(verdolina_compile_check OBJECT src/config/paths.cpp)
target_include_directories(verdolina_compile_check PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(verdolina_compile_check PRIVATE verdolina_flags)
