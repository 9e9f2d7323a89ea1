# Service client: the event-stream parser and the decoding of reply and error
# bodies.
verdolina_fuzz(api_sse SOURCES "${CMAKE_CURRENT_LIST_DIR}/api_sse.cpp" DEPS verdolina_api)
verdolina_fuzz(api_reply SOURCES "${CMAKE_CURRENT_LIST_DIR}/api_reply.cpp" DEPS verdolina_api)
