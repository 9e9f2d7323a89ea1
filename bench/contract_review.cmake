# Contract review: the repair of a cut 300 KB reply, reading a stored review
# back, and the export of 60 edits into a 150 000-character DOCX.
verdolina_bench(contract_review SOURCES "${CMAKE_CURRENT_LIST_DIR}/contract_review_bench.cpp"
  DEPS verdolina_tasks verdolina_docx)
