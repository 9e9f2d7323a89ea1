# Page preparation: picture preparation per A4 scan, PDF pages against
# `mutool draw`, the worker pool at 1, 4 and 8 workers, and the program's
# peak memory over a long scanned PDF. The program is its own page worker.
verdolina_bench(pages SOURCES "${CMAKE_CURRENT_LIST_DIR}/pages_bench.cpp" "${CMAKE_SOURCE_DIR}/tests/pages/pdf_fixtures.cpp" DEPS verdolina_pages Qt6::Widgets)
