# The case chat without window code (ui/chat): dialogs and messages, the
# pre-send preview and the request. A library of its own over the generation
# core, like ui/procedural; the tab in pages/ links it through the UI.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/chat")
list(APPEND VERDOLINA_UI_DEPS verdolina_chat)
