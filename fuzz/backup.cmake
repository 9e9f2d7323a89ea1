# Backup archives as outside data: header, record stream, manifest, batches.
verdolina_fuzz(backup_read SOURCES "${CMAKE_CURRENT_LIST_DIR}/backup_read.cpp" DEPS verdolina_backup)
