# Updates: the service's version answer as the engine reads it.
verdolina_fuzz(update_info SOURCES "${CMAKE_CURRENT_LIST_DIR}/update_info.cpp" DEPS verdolina_update OpenSSL::Crypto)
