# Folder scanning against find + sha256sum, and ZIP extraction against unzip,
# over trees generated under /tmp once per run.
find_package(ZLIB REQUIRED)
verdolina_bench(scanner SOURCES "${CMAKE_CURRENT_LIST_DIR}/scanner_bench.cpp" DEPS verdolina_scanner ZLIB::ZLIB)
