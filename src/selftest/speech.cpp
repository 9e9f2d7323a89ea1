/*
 * Checks the speech part of the program in two ways. The quick check loads libraries by name,
 * sends silence through the WAV writer and reader, and asks whether the engine is installed. The
 * timing mode runs a real transcription against a throwaway database, collects results and stage
 * times in one JSON report, and turns the outcome into an exit code. Progress callbacks and the
 * reporting code share a map of stage times under a mutex.
 */
#include "selftest/speech.h"

#include "config/paths.h"
#include "storage/database.h"
#include "transcribe/audio.h"
#include "transcribe/chunks.h"
#include "transcribe/models.h"
#include "transcribe/pipeline.h"
#include "transcribe/runtime.h"
#include "transcribe/task.h"
#include "util/path.h"
#include "util/russian.h"
#include "util/text.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace verdolina::selftest {

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from a to b, negative when b is earlier. The clock is steady, so a change of the system
// time during a run does not distort the result.
double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

bool load_library_by_name(const QString& name)
{
#ifdef _WIN32
    // utf16() is zero-terminated and wchar_t has 16 bits on Windows, so the name passes without
    // conversion.
    HMODULE h = LoadLibraryW(reinterpret_cast<const wchar_t*>(name.utf16()));
    if (!h)
        return false;
    FreeLibrary(h);
    return true;
#else
    // RTLD_NOW resolves the library's undefined symbols at load time, so one that cannot be linked
    // fails here and not at a later call.
    void* h = dlopen(name.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    dlclose(h);
    return true;
#endif
}

QString check_speech_with(const std::filesystem::path& tmp, const QStringList& modules)
{
    // All names are tried before anything is thrown, so one message lists every missing library.
    QStringList missing;
    for (const QString& name : modules)
        if (!load_library_by_name(name))
            missing << name;
    if (!missing.isEmpty())
        throw std::runtime_error(
            (QStringLiteral("нет модулей стандартной библиотеки: ") + missing.join(QStringLiteral(", "))).toStdString());
    // 16000 zero samples: silence is enough, because only the count read back is reported.
    const auto wav = transcribe::write_wav(tmp / "selftest.wav", std::vector<float>(16000, 0.0f));
    std::size_t samples = 0;
    // The reader hands out blocks until it returns nothing; their sizes add up to the total shown.
    auto blocks = transcribe::iter_pcm(wav);
    while (auto block = blocks->next())
        samples += block->size();
    // A missing engine is no failure here; it only changes the last part of the text.
    const bool engine = transcribe::SpeechRuntime(tmp / "models").importable();
    return QStringLiteral("модулей стандартной библиотеки: %1; WAV %2; компонент: %3")
        .arg(modules.size())
        .arg(util::counted(
            std::int64_t(samples), QStringLiteral("отсчёт"), QStringLiteral("отсчёта"), QStringLiteral("отсчётов")))
        .arg(engine ? QStringLiteral("есть") : QStringLiteral("загружается по требованию"));
}

QString _check_speech(const std::filesystem::path& tmp) { return check_speech_with(tmp, transcribe::stdlib_modules()); }

// Gives an object exactly four keys, with null for those the record lacks. For example, {"name":
// "a", "size": 5} becomes name "a" and three nulls, and size is dropped.
util::Json reduce_record(const util::Json& record)
{
    if (!record.is_object())
        return record;
    util::Json out = util::Json::object();
    for (const char* key : { "name", "source", "origin", "installed_at" })
        out[key] = record.contains(key) ? record[key] : util::Json(nullptr);
    return out;
}

// Exceptions from the transcription itself end up in the report and give exit code 1; those thrown
// while the temporary folder, database or runner is set up go to the caller.
int transcribe_check(const QString& wav, const std::optional<QString>& out, const TraceFn& trace)
{
    const config::AppPaths paths = config::AppPaths::default_paths();
    util::Json report = util::Json::object();
    report["wav"] = wav.toStdString();
    report["models_dir"] = util::path_to_utf8(paths.models_dir());

    QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("vd-transcribe-XXXXXX")));
    if (!tmp.isValid())
        throw std::runtime_error("временная папка не создана");
    const std::filesystem::path tmp_dir = util::path_from_qstring(tmp.path());
    storage::OpenOptions plain;
    // No key is passed, so the database has to be allowed to open unencrypted; it lives only in
    // the temporary folder.
    plain.allow_plain = true;
    auto db = storage::open_database(tmp_dir / "t.db", std::nullopt, plain);

    // Progress arrives from the runner's worker threads too: the first time
    // of each stage is kept, never replaced.
    std::mutex stage_lock;
    std::map<QString, Clock::time_point> stages;
    transcribe::TranscriptionOptions options;
    // Captures the locals by reference, so the mutex and the map must outlive the runner that
    // holds this callback. The time is taken before the lock, so waiting for another thread does
    // not shift it.
    options.on_progress = [&](const tasks::ProgressEvent& e) {
        const auto now = Clock::now();
        std::lock_guard guard(stage_lock);
        stages.try_emplace(e.stage, now);
    };
    {
        // The runner uses *db, so the enclosing block ends its life before the database is closed
        // below.
        transcribe::TranscriptionRunner runner(*db, paths.models_dir(), options);
        report["download_bytes"] = runner.download_size(QStringLiteral("turbo"));
        const auto t0 = Clock::now();
        try {
            const std::int64_t id = runner.start(wav);
            const tasks::Task task = runner.run(id);
            const auto t1 = Clock::now();
            const auto transcript = runner.transcript(id);
            report["ok"] = task.status == QLatin1String("done");
            report["status"] = task.status.toStdString();
            report["error"] = task.error ? util::Json(task.error->toStdString()) : util::Json(nullptr);
            // Stays empty when the "transcribe" stage was never announced, for example when the
            // task failed earlier.
            std::optional<Clock::time_point> recognising;
            {
                std::lock_guard guard(stage_lock);
                if (auto it = stages.find(QStringLiteral("transcribe")); it != stages.end())
                    recognising = it->second;
            }
            // With the stage reached 12.34 s after t0 and the end at 20 s, this gives total 20.0,
            // prepare 12.3 and transcribe 7.7. Without that stage the fallbacks make both parts
            // span the whole run.
            report["total_seconds"] = util::round_half_even(seconds_between(t0, t1), 1);
            report["prepare_seconds"] = util::round_half_even(seconds_between(t0, recognising.value_or(t1)), 1);
            report["transcribe_seconds"] = util::round_half_even(seconds_between(recognising.value_or(t0), t1), 1);
            if (transcript) {
                report["duration"] = transcript->duration ? util::Json(*transcript->duration) : util::Json(nullptr);
                QStringList texts;
                for (const auto& s : transcript->segments)
                    texts << s.text;
                report["text"] = texts.join(QLatin1Char(' ')).toStdString();
            } else {
                report["duration"] = nullptr;
                report["text"] = "";
            }
            const auto runtime = runner.runtime.info();
            report["runtime"] = runtime ? *runtime : util::Json(nullptr);
            const auto model = runner.store.info(transcribe::MODEL);
            report["model"] = model ? *model : util::Json(nullptr);
            // Built as device/compute type from the first engine only; each half that is unknown
            // stays "?", as do both when there is no engine or it is not a LocalEngine.
            QString device = QStringLiteral("?/?");
            const auto engines = runner.engines();
            if (!engines.empty()) {
                const auto* local = dynamic_cast<const transcribe::LocalEngine*>(engines.begin()->second.get());
                const QString d = local && !local->device.isEmpty() ? local->device : QStringLiteral("?");
                const QString p = local && !local->compute_type.isEmpty() ? local->compute_type : QStringLiteral("?");
                device = d + QLatin1Char('/') + p;
            }
            report["device"] = device.toStdString();
        } catch (...) {
            // Keys filled in before the failure stay in the report; only ok and error are
            // overwritten. The trace starts at the frame found by this function's name, so the
            // string must follow a rename.
            const auto error = std::current_exception();
            report["ok"] = false;
            report["error"] = failure_detail(error).toStdString();
            report["trace"] = trace ? trace(error, QStringLiteral("transcribe_check"), 8).toStdString()
                                    : failure_detail(error).toStdString();
        }
    }
    // The database must let go of its file before the folder is removed, since Windows does not
    // delete a file that is still open.
    db->close();
    db.reset();
    tmp.remove();

    // "trace", when there is one, stays the last key.
    for (const char* key : { "runtime", "model" })
        if (report.contains(key))
            report[key] = reduce_record(report[key]);
    const std::string text = report_text(report);
    // An absent and an empty path both mean no file; the report is printed either way.
    if (out && !out->isEmpty())
        write_report_file(*out, text);
    print_report(text);
    return report.value("ok", false) ? 0 : 1;
}

} // namespace verdolina::selftest
