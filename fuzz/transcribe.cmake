# Speech provisioning: the mirror's manifests and the hub's file listings.
verdolina_fuzz(transcribe_manifest SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_manifest.cpp" DEPS verdolina_transcribe)
# Recordings read without the speech component: any bytes as a WAV file.
verdolina_fuzz(transcribe_wave SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_wave.cpp" DEPS verdolina_transcribe)
# The speech plugin's readers of a model folder's files.
verdolina_fuzz(transcribe_model_files SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_model_files.cpp" DEPS verdolina_speech_core)
