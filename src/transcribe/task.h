#pragma once
// The transcription task: one row of kind "transcription" in the shared
// task queue, with the steps "prepare" (the speech component and the model
// downloaded when missing) and "transcribe" (the recording recognised
// fragment by fragment, saved after every fragment, so that a task cut by
// the closing of the program continues after the last saved fragment).
//
// One recognition at a time: "transcribe" holds the runner's recognition
// lock for the whole of it, and recognition itself runs on a thread of its
// own. Every payload change goes through TaskQueue::patch_payload, so the
// case link set from the screens during a recognition is never lost.
#include "tasks/runner.h"
#include "transcribe/models.h"
#include "transcribe/pipeline.h"
#include "transcribe/runtime.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace verdolina::transcribe {

inline const QString KIND = QStringLiteral("transcription");

// A step stopped by the closing of the program. Deliberately no
// std::exception: the step loop lets it through untouched, so the row stays
// running at its step and continues at the next start.
struct Interrupted { };

using EngineFactory = std::function<std::shared_ptr<Engine>(const std::filesystem::path& model_dir)>;

struct TranscriptionOptions {
    tasks::StepRunner::ProgressFn on_progress;
    EngineFactory engine_factory;
    std::function<void(std::int64_t task_id)> on_resume;
    // Where downloads go and what they trust (tests: the loopback mirror).
    std::filesystem::path ca_file;
    QString hub = THIRDPARTY_URL;
    std::optional<std::vector<FileSpec>> runtime_pins;
    QByteArray release_key;
};

class TranscriptionRunner : public tasks::StepRunner {
public:
    TranscriptionRunner(storage::Database& db, std::filesystem::path models_root, TranscriptionOptions options = {});

    // std::invalid_argument naming an unknown preset; nothing is stored.
    std::int64_t start(const QString& path, const QString& preset = DEFAULT_PRESET,
        std::optional<std::int64_t> case_id = std::nullopt, const std::optional<QString>& session_date = std::nullopt,
        bool allow_thirdparty = false);
    bool ready(const QString& preset);
    std::int64_t download_size(const QString& preset);
    // "none", "mirror" or "thirdparty"; NetworkUnavailable passes on.
    QString probe_sources(const QString& preset);
    std::optional<Transcript> transcript(std::int64_t task_id);
    void save_transcript(std::int64_t task_id, const Transcript& tr);
    std::vector<tasks::Task> finished();
    void set_case(std::int64_t task_id, std::optional<std::int64_t> case_id,
        const std::optional<QString>& session_date = std::nullopt);
    // Hands the resumable transcriptions to on_resume and runs none.
    std::vector<tasks::Task> resume_all(std::stop_token stop = {}) override;

    ModelStore store;
    SpeechRuntime runtime;
    // Set once when the program closes.
    std::atomic<bool> stopping {false};

    // The cached engine (at most one), for the self-test.
    std::map<QString, std::shared_ptr<Engine>> engines() const;

    QString _step_prepare(std::int64_t task_id, const util::Json& payload);
    QString _step_transcribe(std::int64_t task_id, const util::Json& payload);
    std::function<bool()> _cancel_check(std::int64_t task_id);
    // For tests: the monotonic clock of the cancel check, in seconds.
    std::function<double()> clock;

private:
    void _prepare_sync(std::int64_t task_id, const ModelPreset& preset, bool allow_thirdparty);
    QString _transcribe_sync(std::int64_t task_id);
    std::shared_ptr<Engine> _engine(const ModelPreset& preset);
    bool component_needed() const;
    bool shutting_down(std::int64_t task_id) const;

    TranscriptionOptions options_;
    std::map<QString, std::shared_ptr<Engine>> _engines;
    mutable std::mutex _engine_lock;
    std::timed_mutex _lock;
};

// The preset of a payload: its "preset" when known, else the default.
const ModelPreset& task_preset(const util::Json& payload);

} // namespace verdolina::transcribe
