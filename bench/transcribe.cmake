# Speech provisioning: a 1 GiB download from the loopback mirror against
# curl -o, and sha256_file against sha256sum.
verdolina_bench(transcribe SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_bench.cpp"
  DEPS verdolina_transcribe verdolina_test_mirror)
