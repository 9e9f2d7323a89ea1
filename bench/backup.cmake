# Backup figures: the chunk stream against one-shot AES-GCM, the key
# derivation, and creating and restoring against copying the same bytes.
verdolina_bench(backup SOURCES "${CMAKE_CURRENT_LIST_DIR}/backup_bench.cpp" DEPS verdolina_backup)
