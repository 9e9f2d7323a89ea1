# The transcription page and its manager: the transcription engine, and the
# results folder and free file names of generated documents.
list(APPEND VERDOLINA_UI_DEPS verdolina_transcribe verdolina_docx_builders)
