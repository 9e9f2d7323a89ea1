# Storage figures: encrypted against plain database, field cipher, masked log.
verdolina_bench(storage
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/storage_db.cpp" "${CMAKE_CURRENT_LIST_DIR}/storage_cipher_log.cpp"
  DEPS verdolina_storage verdolina_logs)
