# Updates: a 500 MiB installer from the loopback mirror against curl -o with
# sha256sum, and the start-up cleaning of a folder of 1 000 files.
verdolina_bench(update SOURCES "${CMAKE_CURRENT_LIST_DIR}/update_bench.cpp"
  DEPS verdolina_update verdolina_test_mirror)
