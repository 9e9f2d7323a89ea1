# Page recognition: pages per minute through the pipeline's own pool against
# the fake service with the service's latency, and the cost of building one
# request for a 5 MiB picture.
verdolina_bench(ocr SOURCES "${CMAKE_CURRENT_LIST_DIR}/ocr_pipeline.cpp" DEPS verdolina_ocr verdolina_fake_service Qt6::Gui)
