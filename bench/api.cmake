# Service client: event-stream parsing, and kept-alive connections against a
# new connection per request on the fake service.
file(GLOB api_bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/api*.cpp")
verdolina_bench(api SOURCES ${api_bench_sources} DEPS verdolina_api verdolina_fake_service)
