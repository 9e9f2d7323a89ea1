# The chat tab: one applied update of a streamed 10 000 / 50 000-character
# answer, offscreen (budget 16 ms at 50 000), with the restore and the label
# alone as baselines.
verdolina_bench(chat_tab SOURCES "${CMAKE_CURRENT_LIST_DIR}/chat_tab.cpp" DEPS verdolina_ui)
