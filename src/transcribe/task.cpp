/*
 * Runs speech recognition as a queued task in two steps: fetch the missing runtime and model, then
 * recognise the recording. The payload stored in the queue is the shared state: start fills it,
 * each recognised chunk updates it, and a resumed run reads its starting point back from it. A
 * step returns the name of the next step or DONE; a shutdown leaves as Interrupted and known
 * failures as TaskFailure with a short code, while a user's cancel ends quietly. Recognition holds
 * one lock per runner, and a second lock guards the cached engine.
 */
#include "transcribe/task.h"

#include "api/errors.h"
#include "logs/log.h"
#include "util/path.h"
#include "util/text.h"

#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace verdolina::transcribe {

namespace fs = std::filesystem;
using tasks::TaskStatus::RUNNING;

namespace {

// Used where the real size is not known: by download_size when the build tag has no pinned total,
// and as the opening total of the progress bar.
constexpr std::int64_t kRuntimeEstimate = 73400320; // 70 MiB

// The stage keys here must match the names registered in the constructor, returned by the steps
// and passed to _emit.
tasks::RunnerTraits runner_traits()
{
    tasks::RunnerTraits t;
    t.kind = KIND;
    t.stages = {QStringLiteral("prepare"), QStringLiteral("transcribe")};
    t.stage_labels = {{QStringLiteral("prepare"), QStringLiteral("Загрузка модуля распознавания речи")},
        {QStringLiteral("transcribe"), QStringLiteral("Распознавание речи")}};
    t.weights = {{QStringLiteral("prepare"), 15.0}, {QStringLiteral("transcribe"), 85.0}};
    t.first_step = QStringLiteral("prepare");
    t.network_max_attempts = 20;
    return t;
}

// Throws std::out_of_range for an unknown key, unlike task_preset, which falls back to the
// default.
const ModelPreset& preset_of(const QString& key)
{
    return presets().at(key);
}

// Whole MiB without decimals: 73400320 bytes gives "70".
QString mib_text(double bytes)
{
    return QString::number(util::round_half_even(bytes / 1048576.0), 'f', 0);
}

// A steady clock, so a change of the system time cannot stretch or shorten the polling interval of
// _cancel_check.
double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs `work` on a thread of its own and waits for it; its exception, of
// any kind, comes back here.
template<class F>
auto on_own_thread(F&& work)
{
    using R = decltype(work());
    // The optional spares R a default constructor. Both locals are written by the thread and read
    // only after the join, so they need no lock.
    std::optional<R> result;
    std::exception_ptr failure;
    std::thread t([&] {
        try {
            result.emplace(work());
        } catch (...) {
            // An exception leaving a thread's function would end the process through
            // std::terminate, so it is carried over instead.
            failure = std::current_exception();
        }
    });
    t.join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace

// An empty or unknown stored key yields the default preset, so an old payload still runs. The
// reference points into the presets table, not into the payload.
const ModelPreset& task_preset(const util::Json& payload)
{
    QString key = util::get_string(payload, "preset");
    if (key.isEmpty())
        key = DEFAULT_PRESET;
    auto it = presets().find(key);
    return it == presets().end() ? presets().at(DEFAULT_PRESET) : it->second;
}

// The base is built first and copies on_progress out of `options` before the last initialiser
// moves it away. Store and runtime share one root folder.
TranscriptionRunner::TranscriptionRunner(storage::Database& db, fs::path models_root, TranscriptionOptions options)
    : StepRunner(db, options.on_progress, runner_traits())
    , store(models_root)
    , runtime(models_root)
    , options_(std::move(options))
{
    register_step(QStringLiteral("prepare"), &TranscriptionRunner::_step_prepare);
    register_step(QStringLiteral("transcribe"), &TranscriptionRunner::_step_transcribe);
}

// An unknown preset is refused before anything is queued. Missing case and date are stored as
// null; "done_until" and "segments" start empty and become the resume point.
std::int64_t TranscriptionRunner::start(const QString& path, const QString& preset,
    std::optional<std::int64_t> case_id, const std::optional<QString>& session_date, bool allow_thirdparty)
{
    if (!presets().contains(preset))
        throw std::invalid_argument("unknown preset: " + preset.toStdString());
    util::Json payload = util::Json::object();
    payload["path"] = path.toStdString();
    payload["preset"] = preset.toStdString();
    payload["case_id"] = case_id ? util::Json(*case_id) : util::Json(nullptr);
    payload["session_date"] = session_date ? util::Json(session_date->toStdString()) : util::Json(nullptr);
    payload["allow_thirdparty"] = allow_thirdparty;
    payload["done_until"] = 0.0;
    payload["segments"] = util::Json::array();
    return queue.enqueue(KIND, payload);
}

// An engine factory replaces the plugin altogether; otherwise any importable plugin, not just the
// installed component, makes the download unnecessary.
bool TranscriptionRunner::component_needed() const
{
    return !options_.engine_factory && !runtime.importable();
}

bool TranscriptionRunner::ready(const QString& preset) { return download_size(preset) == 0; }

// Bytes still to fetch. With no component, no pinned total and a model of 1000000000 bytes of
// which 400000000 are on disk, the answer is 73400320 + 600000000 = 673400320.
std::int64_t TranscriptionRunner::download_size(const QString& key)
{
    const ModelPreset& p = preset_of(key);
    std::int64_t rt = 0;
    if (component_needed()) {
        auto it = pinned_total().find(BUILD_TAG);
        rt = it == pinned_total().end() ? kRuntimeEstimate : it->second;
    }
    std::int64_t model = 0;
    // The model's size is approximate, so the partial files may exceed it; the clamp keeps a
    // negative rest from eating into the runtime's share.
    if (!store.installed(p))
        model = std::max<std::int64_t>(0, p.approx_bytes - store.partial_bytes(p));
    return rt + model;
}

// Asks the mirror only about what is missing and answers "none", "mirror" or "thirdparty". One
// DownloadError, for either part, makes the whole answer "thirdparty"; other exceptions pass on.
QString TranscriptionRunner::probe_sources(const QString& key)
{
    const ModelPreset& p = preset_of(key);
    const bool rt = component_needed();
    const bool model = !store.installed(p);
    if (!rt && !model)
        return QStringLiteral("none");
    DownloaderOptions o;
    o.timeout = 20.0;
    o.ca_file = options_.ca_file;
    Downloader dl(o);
    try {
        if (model)
            mirror_source(dl, p.name);
        if (rt) {
            RuntimeInstallOptions ro;
            ro.release_key = options_.release_key;
            runtime.resolve(dl, ro);
        }
    } catch (const DownloadError&) {
        return QStringLiteral("thirdparty");
    }
    return QStringLiteral("mirror");
}

// The finished result wins; without it a partial transcript is built from the segments saved so
// far, and nothing is returned when there are none.
std::optional<Transcript> TranscriptionRunner::transcript(std::int64_t task_id)
{
    const tasks::Task t = queue.get(task_id);
    const util::Json& p = t.payload;
    if (auto r = p.find("result"); r != p.end() && r->is_object())
        return Transcript::from_dict(*r);
    auto segs = p.find("segments");
    if (segs == p.end() || !segs->is_array() || segs->empty())
        return std::nullopt;
    Transcript tr;
    const QString path = util::get_string(p, "path");
    tr.source = path.isEmpty() ? QString() : QFileInfo(path).fileName();
    for (const auto& s : *segs)
        tr.segments.push_back(Segment::from_dict(s));
    // on_chunk stores null for an unknown duration, hence the check for a number.
    if (auto d = p.find("duration"); d != p.end() && d->is_number())
        tr.duration = d->get<double>();
    if (auto pr = p.find("preset"); pr != p.end() && pr->is_string() && !pr->get<std::string>().empty())
        tr.preset = QString::fromStdString(pr->get<std::string>());
    return tr;
}

// The saved text takes the place of "result", which transcript() prefers over everything else.
void TranscriptionRunner::save_transcript(std::int64_t task_id, const Transcript& tr)
{
    queue.patch_payload(task_id, KIND, util::Json {{"result", tr.to_dict()}, {"edited", true}});
}

std::vector<tasks::Task> TranscriptionRunner::finished()
{
    return queue.list({tasks::TaskStatus::DONE}, KIND);
}

// A missing case is written as null and so clears the link, whereas a missing or empty date is
// left out of the patch.
void TranscriptionRunner::set_case(
    std::int64_t task_id, std::optional<std::int64_t> case_id, const std::optional<QString>& session_date)
{
    util::Json patch = util::Json::object();
    patch["case_id"] = case_id ? util::Json(*case_id) : util::Json(nullptr);
    if (session_date && !session_date->isEmpty())
        patch["session_date"] = session_date->toStdString();
    queue.get(task_id); // a missing task raises before anything is written
    queue.patch_payload(task_id, KIND, patch);
}

// Starts nothing itself: each resumable task of this kind is handed to on_resume, and the returned
// list is always empty.
std::vector<tasks::Task> TranscriptionRunner::resume_all(std::stop_token)
{
    for (const tasks::Task& t : queue.resumable())
        if (t.kind == KIND && options_.on_resume)
            options_.on_resume(t.id);
    return {};
}

// Returns a copy made under the lock; its shared pointers keep an engine alive even after _engine
// has replaced the cache.
std::map<QString, std::shared_ptr<Engine>> TranscriptionRunner::engines() const
{
    std::lock_guard lock(_engine_lock);
    return _engines;
}

// Tells a closing program from a user's cancel after work has stopped: true makes the steps throw
// Interrupted, false lets them end as cancelled.
bool TranscriptionRunner::shutting_down(std::int64_t task_id) const
{
    // The closing of the program: the flag, or the run's stop token pulled
    // from outside while the task is not cancelled.
    if (stopping.load())
        return true;
    return stop_token(task_id).stop_requested() && !queue.is_cancelled(task_id);
}

std::function<bool()> TranscriptionRunner::_cancel_check(std::int64_t task_id)
{
    struct State {
        std::optional<double> t;
        bool v = false;
    };
    // std::function may be copied; the shared state lets all copies use one cached answer. It has
    // no lock, so a check should be polled from one thread at a time.
    auto state = std::make_shared<State>();
    const std::stop_token token = stop_token(task_id);
    return [this, task_id, state, token] {
        // Shutdown and stop token are looked at on every call; only the queue lookup below is
        // throttled.
        if (stopping.load() || token.stop_requested())
            return true;
        const double now = clock ? clock() : steady_seconds();
        // The queue is asked at most every half second: after a lookup at 10.0, a call at 10.3
        // reuses the answer and one at 10.5 asks again.
        if (!state->t || now - *state->t >= 0.5) {
            state->t = now;
            state->v = queue.is_cancelled(task_id);
        }
        return state->v;
    };
}

// --- step "prepare" ---

QString TranscriptionRunner::_step_prepare(std::int64_t task_id, const util::Json& payload)
{
    const ModelPreset& preset = task_preset(payload);
    const auto consent = payload.find("allow_thirdparty");
    // Only a literal true counts as consent; a missing key, null or the text "true" means no.
    const bool allow = consent != payload.end() && consent->is_boolean() && consent->get<bool>();
    // Handlers are tried from top to bottom, so the specific ones must stay above DownloadError,
    // which would catch any type derived from it.
    try {
        _prepare_sync(task_id, preset, allow);
    } catch (const DownloadCancelled&) {
        if (shutting_down(task_id))
            throw Interrupted {};
        // The user's cancel: the step loop settles the task as cancelled.
    } catch (const ThirdPartyConsentRequired&) {
        throw tasks::TaskFailure(QStringLiteral("thirdparty_consent"));
    } catch (const IntegrityError& e) {
        // The details go to the log; the task itself carries only the code.
        logs::get_logger("transcribe")->warn("model integrity: {}", e.message().toStdString());
        throw tasks::TaskFailure(QStringLiteral("integrity"));
    } catch (const DownloadError& e) {
        // A source that does not serve its files is waited for like a lost network.
        if (e.code() == QLatin1String("source_unavailable"))
            throw api::NetworkUnavailable();
        throw tasks::TaskFailure(e.code());
    }
    // Also reached after a user's cancel; _step_transcribe checks the queue again before
    // recognising.
    return QStringLiteral("transcribe");
}

void TranscriptionRunner::_prepare_sync(std::int64_t task_id, const ModelPreset& preset, bool allow_thirdparty)
{
    const auto check = _cancel_check(task_id);
    const bool rt = component_needed();
    const bool model = !store.installed(preset);
    if (!rt && !model) {
        _emit(task_id, QStringLiteral("prepare"), 100.0, RUNNING);
        return;
    }
    // Bytes done and expected for each part, joined into one bar. The totals begin as estimates,
    // and a part that is already present counts as zero.
    std::map<QString, std::int64_t> parts {{QStringLiteral("rt"), 0}, {QStringLiteral("model"), 0}};
    std::map<QString, std::int64_t> totals {
        {QStringLiteral("rt"), rt ? kRuntimeEstimate : 0}, {QStringLiteral("model"), model ? preset.approx_bytes : 0}};
    const auto prog = [&](const QString& kind) {
        // `kind` is copied because the reference refers to a temporary that is gone once prog
        // returns. The rest is captured by reference, so the callback must not outlive this
        // function.
        return [&, kind](std::int64_t done, std::int64_t total) {
            parts[kind] = done;
            // A zero total means unknown and keeps the estimate. With the runtime alone, 36700160
            // of 73400320 bytes shows 50 percent and "35 из 70".
            if (total != 0)
                totals[kind] = total;
            const double d = static_cast<double>(parts[QStringLiteral("rt")] + parts[QStringLiteral("model")]);
            double tt = static_cast<double>(totals[QStringLiteral("rt")] + totals[QStringLiteral("model")]);
            if (tt == 0.0)
                tt = 1.0;
            _emit(task_id, QStringLiteral("prepare"), 100.0 * d / tt, RUNNING,
                QStringLiteral("Загрузка модуля распознавания речи: ") + mib_text(d) + QStringLiteral(" из ")
                    + mib_text(tt) + QStringLiteral(" МБ"));
        };
    };
    InstallOptions common;
    common.allow_thirdparty = allow_thirdparty;
    common.should_cancel = check;
    common.ca_file = options_.ca_file;
    common.hub = options_.hub;
    if (rt) {
        // Aggregate initialisation: the base options come first, then pins and key in the order
        // RuntimeInstallOptions declares them.
        RuntimeInstallOptions o {common, options_.runtime_pins, options_.release_key};
        o.on_progress = prog(QStringLiteral("rt"));
        runtime.install(o);
    }
    if (model) {
        InstallOptions o = common;
        o.on_progress = prog(QStringLiteral("model"));
        store.install(preset, o);
    }
}

// --- step "transcribe" ---

QString TranscriptionRunner::_step_transcribe(std::int64_t task_id, const util::Json&)
{
    std::unique_lock lock(_lock, std::defer_lock);
    // Tried once without waiting, so the queue message appears only when another recognition
    // really holds the lock.
    if (!lock.try_lock()) {
        _emit(task_id, QStringLiteral("transcribe"), 0.0, RUNNING, QStringLiteral("В очереди: идёт другое распознавание"));
        // Waiting polls the cancel check, so a task cancelled or a program
        // closed while it waits does not wait for hours.
        const auto check = _cancel_check(task_id);
        while (!lock.try_lock_for(std::chrono::milliseconds(100))) {
            if (check()) {
                if (shutting_down(task_id))
                    throw Interrupted {};
                return tasks::DONE;
            }
        }
    }
    // The cancel may have come during the preparation or just before the lock was won.
    if (queue.is_cancelled(task_id))
        return tasks::DONE;
    // The lock stays held until the thread is joined, and is released by unwinding if the work
    // throws.
    return on_own_thread([&] { return _transcribe_sync(task_id); });
}

// Keeps one engine, that of the last preset used. The lock is held while loading, so engines()
// waits meanwhile.
std::shared_ptr<Engine> TranscriptionRunner::_engine(const ModelPreset& preset)
{
    std::lock_guard lock(_engine_lock);
    if (auto it = _engines.find(preset.key); it != _engines.end())
        return it->second;
    const fs::path dir = store.dir(preset);
    std::shared_ptr<Engine> engine = options_.engine_factory
        ? options_.engine_factory(dir)
        : std::make_shared<LocalEngine>(dir, runtime.load());
    // Replaces the whole map, dropping the cache's hold on the previous engine. This happens after
    // loading, so a failed load leaves the cache as it was, but both engines can be in memory for
    // a moment.
    _engines = {{preset.key, engine}};
    return engine;
}

QString TranscriptionRunner::_transcribe_sync(std::int64_t task_id)
{
    // A snapshot: the patches written below do not change it.
    const util::Json payload = queue.get(task_id).payload;
    const QString path_text = util::get_string(payload, "path");
    const fs::path path = util::path_from_qstring(path_text);
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so an unreachable path also ends
    // as "file_missing".
    if (path_text.isEmpty() || !fs::is_regular_file(path, ec))
        throw tasks::TaskFailure(QStringLiteral("file_missing"));
    const ModelPreset& preset = task_preset(payload);
    _emit(task_id, QStringLiteral("transcribe"), 0.0, RUNNING, QStringLiteral("Подготовка модели"));
    std::shared_ptr<Engine> engine;
    try {
        engine = _engine(preset);
    } catch (const DownloadError& e) {
        throw tasks::TaskFailure(e.code());
    } catch (const std::exception& e) {
        logs::get_logger("transcribe")->error("engine load failed: {}", exception_type_name(e));
        throw tasks::TaskFailure(QStringLiteral("engine_failed"));
    }
    std::optional<double> duration;
    // A duration saved by an earlier run is reused; null or zero leads to a new probe.
    if (auto d = payload.find("duration"); d != payload.end() && d->is_number() && d->get<double>() != 0.0)
        duration = d->get<double>();
    else {
        try {
            duration = probe_duration(path);
        } catch (const AudioError& e) {
            throw tasks::TaskFailure(e.code());
        }
    }
    // The start position and the segments before it belong together; on_chunk saves both in one
    // patch so that they agree on resume.
    TranscribeOptions o;
    if (auto d = payload.find("done_until"); d != payload.end() && d->is_number())
        o.start_at = d->get<double>();
    if (auto s = payload.find("segments"); s != payload.end() && s->is_array())
        for (const auto& x : *s)
            o.segments.push_back(Segment::from_dict(x));
    o.should_cancel = _cancel_check(task_id);
    o.duration = duration;
    o.on_progress = [&](double done, std::optional<double> total) {
        const bool has = total && *total != 0.0;
        const double pct = has ? 100.0 * done / *total : 0.0;
        QString text = QStringLiteral("Распознано ") + fmt_time(done);
        if (has)
            text += QStringLiteral(" из ") + fmt_time(*total);
        // Capped at 99, as the result is not yet stored: 1800 of 3600 seconds gives 50, 3600 of
        // 3600 gives 99. An unknown total shows 0.
        _emit(task_id, QStringLiteral("transcribe"), std::min(99.0, pct), RUNNING, text);
    };
    o.on_chunk = [&](const std::vector<Segment>& segs, double done_until) {
        util::Json list = util::Json::array();
        for (const auto& s : segs)
            list.push_back(s.to_dict());
        // The list replaces the stored one and returns as the starting segments of a resumed run.
        // The position is rounded to hundredths: 12.3456 becomes 12.35.
        queue.patch_payload(task_id, KIND,
            util::Json {{"segments", std::move(list)}, {"done_until", util::round_half_even(done_until, 2)},
                {"duration", duration ? util::Json(*duration) : util::Json(nullptr)}});
    };
    std::vector<Segment> segments;
    try {
        // The callbacks refer to locals of this function, so they are valid only while this call
        // runs.
        segments = transcribe_file(path, *engine, std::move(o));
    } catch (const Cancelled&) {
        if (shutting_down(task_id))
            throw Interrupted {};
        // Chunks saved before the cancel stay in the payload, where transcript() can still read
        // them.
        return tasks::DONE;
    } catch (const AudioError& e) {
        throw tasks::TaskFailure(e.code());
    }
    Transcript tr;
    tr.source = QFileInfo(path_text).fileName();
    tr.segments = std::move(segments);
    // Without a known duration, the end of the last segment stands in; with no segments either, it
    // stays unset.
    if (duration && *duration != 0.0)
        tr.duration = duration;
    else if (!tr.segments.empty())
        tr.duration = tr.segments.back().end;
    tr.preset = preset.key;
    // One patch stores the result and clears the resume point, so a finished task does not keep
    // its segments twice.
    queue.patch_payload(task_id, KIND,
        util::Json {{"result", tr.to_dict()}, {"segments", util::Json::array()}, {"done_until", 0.0}});
    return tasks::DONE;
}

} // namespace verdolina::transcribe
