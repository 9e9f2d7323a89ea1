# Catalogues from the service are outside data: any bytes are validated and
# parsed without a crash, and parse refuses exactly what validate reports.
verdolina_fuzz(catalog_parse SOURCES "${CMAKE_CURRENT_LIST_DIR}/catalog_parse.cpp" DEPS verdolina_catalog)
