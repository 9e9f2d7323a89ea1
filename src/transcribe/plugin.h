#pragma once
// The speech plugin loaded into this process: opened by full path with its
// own folder searched for its dependencies (never PATH), its ABI version
// checked before anything in it is called, and kept loaded for the rest of
// the process, like every native library.
#include "transcribe/speech_abi.h"

#include <QString>
#include <filesystem>
#include <memory>

namespace verdolina::transcribe {

// The plugin's file name inside the engine's folder.
QString plugin_file_name();

class SpeechPlugin {
public:
    // The loaded plugin; the same object for the same file on every call.
    // RuntimeMissing with the loader's error text when the file cannot be
    // loaded, lacks the entry point or speaks another ABI.
    static std::shared_ptr<SpeechPlugin> open(const std::filesystem::path& file);

    const vsp_api& api() const noexcept { return *api_; }
    const std::filesystem::path& file() const noexcept { return file_; }

    SpeechPlugin(const SpeechPlugin&) = delete;
    SpeechPlugin& operator=(const SpeechPlugin&) = delete;

private:
    SpeechPlugin(std::filesystem::path file, void* handle, const vsp_api* api);
    std::filesystem::path file_;
    void* handle_; // never closed: the plugin's threads and atexit hooks may outlive any owner
    const vsp_api* api_;
};

// The failure text of a plugin call: type and text of the error record.
QString error_text(const vsp_error& e);

} // namespace verdolina::transcribe
