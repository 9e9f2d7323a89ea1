# Speech provisioning: a 1 GiB download from the loopback mirror against
# curl -o, and sha256_file against sha256sum.
verdolina_bench(transcribe SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_bench.cpp"
  DEPS verdolina_transcribe verdolina_test_mirror PkgConfig::LIBZIP)

# Transcription: one hour of speech decoded through the audio worker against
# the same decoding in process, the WAV resampler against sox, fingerprints
# of one hour and speaker clustering of 5 000 utterances. The decoder is the
# test plugin (FFmpeg), so the figures need the tests' targets.
if(TARGET stub_speech)
  verdolina_bench(transcribe_audio SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_audio.cpp"
    DEPS verdolina_transcribe)
  target_link_libraries(bench_transcribe_audio PRIVATE Qt6::Core)
  add_dependencies(bench_transcribe_audio stub_speech transcribe_audio_worker)
  target_compile_definitions(bench_transcribe_audio PRIVATE
    STUB_PLUGIN="$<TARGET_FILE:stub_speech>" AUDIO_WORKER="$<TARGET_FILE:transcribe_audio_worker>")
endif()

# The mirror of the download figure, run as a process of its own so that it
# takes no CPU from the receiving side. Not named bench_*: scripts/bench
# runs only those.
add_executable(transcribe_mirror "${CMAKE_CURRENT_LIST_DIR}/transcribe_mirror.cpp")
target_link_libraries(transcribe_mirror PRIVATE verdolina_test_mirror verdolina_flags)
add_dependencies(bench_transcribe transcribe_mirror)
target_compile_definitions(bench_transcribe PRIVATE MIRROR_PROGRAM="$<TARGET_FILE:transcribe_mirror>")

# The speech plugin's road with the tiny model of the tests: the real-time
# factor of one minute of speech with the shares of its stages, and the
# features of one hour (budget 20 s).
if(TARGET verdolina_speech_engine)
  verdolina_bench(transcribe_speech SOURCES "${CMAKE_CURRENT_LIST_DIR}/transcribe_speech.cpp"
    DEPS verdolina_speech_engine nlohmann_json::nlohmann_json)
endif()
