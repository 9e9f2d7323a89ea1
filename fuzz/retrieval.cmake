# Case document text cut into fragments and search terms.
verdolina_fuzz(retrieval_fragments SOURCES "${CMAKE_CURRENT_LIST_DIR}/retrieval_fragments.cpp" DEPS verdolina_retrieval)
