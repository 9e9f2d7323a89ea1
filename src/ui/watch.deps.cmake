# Folder watching and recognition consent: the watch manager, the recognition
# plan shown by the consent dialog.
list(APPEND VERDOLINA_UI_DEPS verdolina_scanner verdolina_ocr)
