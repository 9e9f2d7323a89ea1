// A speech plugin for the tests: the plugins' FFmpeg decoding to 16 kHz mono
// and a deterministic recogniser (one segment per voiced run, or the list in
// the model folder's "script.json"). Files whose names hold "crash-decoder"
// or "hang-decoder" make the decoder crash or hang, as a broken codec would.
#include "transcribe/engine/ffmpeg_audio.h"
#include "transcribe/speech_abi.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#ifndef STUB_ABI_VERSION
// A build may define its own number; otherwise the stub reports the version of the header it is
// compiled with.
#define STUB_ABI_VERSION VSP_ABI_VERSION
#endif

struct vsp_model {
    std::filesystem::path folder;
    // Numbers the phrases made from voiced runs. It lives as long as the handle, so a second
    // transcription with the same model goes on from the last number.
    int count = 0;
};

namespace {

using verdolina::speech::fail;

// Every path of the interface is UTF-8, which a narrow path means only on
// POSIX.
std::filesystem::path from_utf8(const char* s)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(s)));
}

int audio_open(const char* path, vsp_audio** out, vsp_error* err)
{
    // The shared decoder has to fill *out first, because the two flags below are set on the object
    // it made.
    const int rc = verdolina::speech::audio_open(path, out, err);
    if (rc == VSP_OK) {
        const std::u8string u8 = from_utf8(path).filename().u8string();
        const std::string name(u8.begin(), u8.end());
        (*out)->crash = name.find("crash-decoder") != std::string::npos;
        (*out)->hang = name.find("hang-decoder") != std::string::npos;
    }
    return rc;
}

int audio_read(vsp_audio* a, float* out, size_t capacity, size_t* got, vsp_error* err)
{
    // Opening such a file still succeeds; the process dies at the first read.
    if (a->crash)
        std::abort();
    // The loop has no exit, so this read never returns and the process has to be ended from
    // outside.
    if (a->hang)
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    return verdolina::speech::audio_read(a, out, capacity, got, err);
}

int cuda_device_count()
{
    const char* v = std::getenv("STUB_CUDA_DEVICES");
    // Text that is not a number gives 0 too, the same as an unset variable.
    return v ? std::atoi(v) : 0;
}

int model_open(
    const char* folder, const char* device, const char* compute_type, int threads, vsp_model** out, vsp_error* err)
{
    const std::filesystem::path dir = from_utf8(folder);
    if (!std::filesystem::exists(dir / "model.bin")) {
        fail(err, "FileNotFoundError", "no model.bin");
        return VSP_FAILED;
    }
    // A file named for one pair makes just that pair fail: "fail_cuda_float16" refuses cuda with
    // float16 and leaves every other pair usable.
    if (std::filesystem::exists(dir / (std::string("fail_") + device + "_" + compute_type))) {
        fail(err, "RuntimeError", std::string("cannot use ") + device + " " + compute_type);
        return VSP_FAILED;
    }
    // Written after both checks, so a refused open leaves the record of the last successful one in
    // place.
    std::ofstream(dir / "opened.json") << nlohmann::json { { "device", device }, { "compute_type", compute_type },
        { "threads", threads } }.dump();
    *out = new vsp_model { dir };
    return VSP_OK;
}

void model_close(vsp_model* m)
{
    delete m;
}

int emit(const vsp_segment& s, vsp_segment_fn on_segment, vsp_cancel_fn should_cancel, void* user)
{
    // Cancelling is asked before the segment is handed over, so a cancelled call does not deliver
    // it. A nonzero answer from on_segment stops the run as well, but after that segment was
    // delivered.
    if (should_cancel && should_cancel(user))
        return VSP_CANCELLED;
    if (on_segment(user, &s))
        return VSP_CANCELLED;
    return VSP_OK;
}

int transcribe(vsp_model* m, const float* samples, size_t n, const char* options, vsp_segment_fn on_segment,
    vsp_cancel_fn should_cancel, void* user, vsp_error* err)
{
    // With exceptions off, broken JSON comes back as a discarded value and becomes an error code.
    // Valid JSON that is not an object is refused too.
    const auto opts = nlohmann::json::parse(options, nullptr, false);
    if (opts.is_discarded() || !opts.is_object()) {
        fail(err, "ValueError", "bad options");
        return VSP_FAILED;
    }
    std::ofstream(m->folder / "options.json") << opts.dump();
    std::ifstream script(m->folder / "script.json");
    if (script) {
        const auto list = nlohmann::json::parse(script, nullptr, false);
        for (const auto& s : list) {
            const std::string text = s.value("text", "");
            // An entry without "text" passes a null pointer, not an empty string. The pointer
            // refers to the local string, so it holds only during the callback.
            vsp_segment seg { s.value("start", 0.0), s.value("end", 0.0), s.contains("text") ? text.c_str() : nullptr };
            if (const int rc = emit(seg, on_segment, should_cancel, user); rc != VSP_OK)
                return rc;
        }
        return VSP_OK;
    }
    // Voiced runs: 30 ms windows above a fixed level, gaps under 0.3 s joined.
    const std::size_t win = 480;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // A tail shorter than one window is not looked at.
    for (std::size_t i = 0; i + win <= n; i += win) {
        double e = 0.0;
        for (std::size_t k = i; k < i + win; ++k)
            e += static_cast<double>(samples[k]) * samples[k];
        if (std::sqrt(e / win) < 0.02)
            continue;
        // With a run ending at 9600, a loud window at 13920 leaves a gap of 4320 samples and
        // extends the run; one at 14400 leaves 4800 and starts a new run.
        if (!runs.empty() && i - runs.back().second < 4800)
            runs.back().second = i + win;
        else
            runs.emplace_back(i, i + win);
    }
    for (const auto& [a, b] : runs) {
        // Runs under ten windows are dropped before the count goes up, so they leave no hole in
        // the numbering.
        if (b - a < 4800)
            continue;
        const std::string text = "фраза " + std::to_string(++m->count);
        vsp_segment seg { a / 16000.0, b / 16000.0, text.c_str() };
        if (const int rc = emit(seg, on_segment, should_cancel, user); rc != VSP_OK)
            return rc;
    }
    return VSP_OK;
}

// The entries are matched by position, so their order must follow the fields of vsp_api. Closing
// and duration go straight to the shared decoder.
const vsp_api kApi = { STUB_ABI_VERSION, "vsp1-gcc", audio_open, audio_read, verdolina::speech::audio_close,
    verdolina::speech::audio_duration, cuda_device_count, model_open, model_close, transcribe };

} // namespace

// C linkage and default visibility keep the name findable in the built library, even when other
// symbols are hidden.
extern "C" __attribute__((visibility("default"))) const vsp_api* verdolina_speech_api(void)
{
    return &kApi;
}
