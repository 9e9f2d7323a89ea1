// The speech plugin: the FFmpeg decoder and a Whisper model run by
// CTranslate2 on the processor (or a CUDA card where the engine is built
// with it), behind the program's plugin interface. No call lets an
// exception out.
#include "transcribe/engine/ffmpeg_audio.h"
#include "transcribe/engine/model_files.h"
#include "transcribe/engine/whisper.h"
#include "transcribe/speech_abi.h"

#include <ctranslate2/devices.h>
#include <new>

#ifndef VERDOLINA_SPEECH_BUILD_TAG
#error "the build names the plugin's tag"
#endif

// Owns the loaded engine behind the handle given to the host, from model_open until model_close.
struct vsp_model {
    std::unique_ptr<verdolina::speech::WhisperEngine> engine;
};

namespace {

using verdolina::speech::fail;

// Runs one call of the interface; a failure becomes the error record.
template<class F> int guarded(vsp_error* err, F&& call)
{
    // ModelFileError and bad_alloc derive from std::exception, so they must be caught first;
    // otherwise their own error types would be lost to RuntimeError.
    try {
        return call();
    } catch (const verdolina::speech::ModelFileError& e) {
        fail(err, e.type.c_str(), e.what());
    } catch (const std::bad_alloc&) {
        fail(err, "MemoryError", "out of memory");
    } catch (const std::exception& e) {
        fail(err, "RuntimeError", e.what());
    } catch (...) {
        fail(err, "RuntimeError", "unknown failure");
    }
    // Reached only after a catch; a call that succeeds or is cancelled has returned its own code
    // above.
    return VSP_FAILED;
}

int cuda_device_count()
{
    // An error while asking becomes -1, which keeps it apart from 0, no card found.
    try {
        return ctranslate2::get_device_count(ctranslate2::Device::CUDA);
    } catch (...) {
        return -1;
    }
}

int model_open(
    const char* folder, const char* device, const char* compute_type, int threads, vsp_model** out, vsp_error* err)
{
    return guarded(err, [&] {
        auto m = std::make_unique<vsp_model>();
        // If open throws, m frees the handle and *out stays unwritten; ownership passes to the
        // caller only with release().
        m->engine = verdolina::speech::WhisperEngine::open(folder, device, compute_type, threads);
        *out = m.release();
        return VSP_OK;
    });
}

void model_close(vsp_model* m)
{
    // Deleting a null handle does nothing.
    delete m;
}

int transcribe(vsp_model* m, const float* samples, size_t n, const char* options, vsp_segment_fn on_segment,
    vsp_cancel_fn should_cancel, void* user, vsp_error* err)
{
    return guarded(err, [&] {
        // Null options count as an empty object, so the defaults hold.
        const auto opts = verdolina::speech::parse_options(options ? options : "{}");
        const bool done = m->engine->transcribe(
            samples, n, opts,
            [&](double start, double end, const std::string& text) {
                // seg and its text live only for this callback, so the host must copy what it
                // keeps; a nonzero return stops recognition.
                const vsp_segment seg { start, end, text.c_str() };
                return on_segment(user, &seg) == 0;
            },
            [&] { return should_cancel && should_cancel(user) != 0; });
        // False comes from a stop by either callback; failures arrive as exceptions instead.
        if (!done) {
            fail(err, "Cancelled", "recognition stopped");
            return VSP_CANCELLED;
        }
        return VSP_OK;
    });
}

// Filled by position, so the order must follow the fields of vsp_api.
const vsp_api kApi = { VSP_ABI_VERSION, VERDOLINA_SPEECH_BUILD_TAG, verdolina::speech::audio_open,
    verdolina::speech::audio_read, verdolina::speech::audio_close, verdolina::speech::audio_duration, cuda_device_count,
    model_open, model_close, transcribe };

} // namespace

// C linkage keeps the name unmangled for a lookup by symbol; the table it returns is static and
// needs no freeing.
extern "C" __attribute__((visibility("default"))) const vsp_api* verdolina_speech_api(void)
{
    return &kApi;
}
