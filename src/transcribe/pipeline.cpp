/*
 * Turns one recording into a list of timed text segments. transcribe_file pulls decoded fragments
 * one at a time, hands each to an Engine and collects what the engine passes to the sink, moving
 * times from the fragment to the recording. LocalEngine is the engine over the plugin's C
 * interface; its two C callbacks share a Call that lives on the stack of LocalEngine::transcribe.
 * A cancel or an exception in the sink does not unwind through the engine: the sink notes it and
 * returns false, and transcribe_file throws once the engine has returned.
 */
#include "transcribe/pipeline.h"

#include "transcribe/features.h"
#include "util/path.h"
#include "util/regex.h"
#include "util/text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

namespace verdolina::transcribe {

// The whole line must match. The first three alternatives accept any ending, the others only
// non-word characters: "спасибо за просмотр..." is noise, "спасибо за просмотр 2" is kept.
bool is_noise(const QString& text)
{
    // Phrases the model invents over silence and music, learnt from subtitles.
    static const util::Regex re(QStringLiteral("^\\W*(?:субтитр\\w*.*|редактор субтитров.*|корректор.*|"
                                               "продолжение следует\\W*|спасибо за просмотр\\W*|"
                                               "подписывайтесь на канал\\W*|до новых встреч\\W*)$"),
        util::Regex::CaseInsensitive);
    return re.full_match(util::strip(text)).has_value();
}

// Segments passed in from an earlier run stay at the front of the result, and on_chunk gets the
// whole list, not only the new part.
std::vector<Segment> transcribe_file(const std::filesystem::path& path, Engine& engine, TranscribeOptions o)
{
    const auto cancel = o.should_cancel ? o.should_cancel : [] { return false; };
    std::vector<Segment> out = std::move(o.segments);
    const std::optional<double> total = o.duration ? o.duration : probe_duration(path);
    // The reports per segment and at the end treat a length of 0 as unknown; a cap at 0 would hide
    // their progress.
    const bool has_total = total && *total != 0.0;
    double done = o.start_at;
    Fragments fragments = chunks(iter_pcm(path, o.start_at), o.start_at, o.chunk_s);
    while (auto frag = fragments.next()) {
        if (cancel())
            throw Cancelled();
        std::exception_ptr failure;
        const double offset = frag->offset;
        const Block& audio = frag->samples;
        bool stopped = false;
        engine.transcribe(audio, LANGUAGE, o.vad, [&](const RawSegment& raw) {
            try {
                if (cancel()) {
                    stopped = true;
                    return false;
                }
                // Runs of whitespace become one space, and a missing text becomes an empty one,
                // which is dropped without stopping the engine.
                const QString text = util::split_ws(raw.text.value_or(QString())).join(u' ');
                if (text.isEmpty() || is_noise(text))
                    return true;
                Segment seg;
                // Engine times count from the fragment's start: offset 600 and raw start 1.234
                // give 601.23.
                seg.start = util::round_half_even(offset + raw.start, 2);
                seg.end = util::round_half_even(offset + raw.end, 2);
                seg.text = text;
                // The samples cover this fragment only, so the fragment's own times are used here,
                // not the shifted ones.
                if (o.with_features)
                    seg.feat = features(audio, raw.start, raw.end);
                out.push_back(std::move(seg));
                if (o.on_progress) {
                    const double end = out.back().end;
                    o.on_progress(has_total ? std::min(end, *total) : end, total);
                }
                return true;
            } catch (...) {
                failure = std::current_exception();
                return false;
            }
        });
        // A failure in the sink goes first and keeps its type; it must not turn into a cancel.
        if (failure)
            std::rethrow_exception(failure);
        if (stopped)
            throw Cancelled();
        // The end of the fragment, not of its last segment, so silence counts as done: offset 600
        // with 30 * SR samples gives 630.
        done = offset + static_cast<double>(audio.size()) / SR;
        if (o.on_progress)
            o.on_progress(total ? std::min(done, *total) : done, total);
        if (o.on_chunk)
            o.on_chunk(out, done);
    }
    // Closing report at 100 %: with no known length, the position reached serves as both values.
    if (o.on_progress) {
        const double last = has_total ? *total : done;
        o.on_progress(last, has_total ? total : std::optional<double>(done));
    }
    return out;
}

// --- LocalEngine ---

namespace {

struct Call {
    const SegmentSink* sink;
    bool stop = false;
};

// A nonzero result asks the plugin to stop. Once set, stop is not cleared during the call, and
// should_cancel reports the same flag.
int on_segment(void* user, const vsp_segment* s)
{
    auto* call = static_cast<Call*>(user);
    RawSegment raw {s->start, s->end, s->text ? std::optional<QString>(QString::fromUtf8(s->text)) : std::nullopt};
    if (!(*call->sink)(raw))
        call->stop = true;
    return call->stop ? 1 : 0;
}

int should_cancel(void* user) { return static_cast<Call*>(user)->stop ? 1 : 0; }

} // namespace

// 8 processors give 7 threads, 1 gives 1, unknown gives 2 - 1 = 1.
int LocalEngine::default_threads(std::optional<unsigned> processors)
{
    const int n = processors && *processors > 0 ? static_cast<int>(*processors) : 2;
    return std::max(1, n - 1);
}

util::Json LocalEngine::options(const QString& language, bool vad)
{
    return util::Json {{"language", language.toStdString()}, {"task", "transcribe"}, {"beam_size", 5},
        {"vad_filter", vad}, {"vad_parameters", {{"min_silence_duration_ms", 500}, {"speech_pad_ms", 200}}},
        {"condition_on_previous_text", false}, {"temperature", {0.0, 0.2, 0.4, 0.6}}};
}

LocalEngine::LocalEngine(const std::filesystem::path& model_dir, std::shared_ptr<SpeechPlugin> module,
    const QString& device_arg, std::optional<int> threads)
    : module_(std::move(module))
{
    if (!module_)
        throw std::invalid_argument("no speech module");
    const vsp_api& api = module_->api();
    std::vector<std::pair<QString, QString>> attempts;
    // "cuda" is a wish, not a demand: with no device, or when both CUDA attempts fail, the
    // processor is tried. The device field tells what was really loaded.
    if (device_arg == QLatin1String("auto") || device_arg == QLatin1String("cuda")) {
        if (api.cuda_device_count() > 0) {
            attempts.emplace_back(QStringLiteral("cuda"), QStringLiteral("float16"));
            attempts.emplace_back(QStringLiteral("cuda"), QStringLiteral("int8_float16"));
        }
    }
    attempts.emplace_back(QStringLiteral("cpu"), QStringLiteral("int8"));
    const unsigned hc = std::thread::hardware_concurrency();
    // A thread count of 0 means the default, and hardware_concurrency itself returns 0 when it
    // does not know.
    const int n_threads = threads && *threads != 0 ? *threads : default_threads(hc ? std::optional<unsigned>(hc) : std::nullopt);
    QString last_type = QStringLiteral("Error");
    QString last_text;
    const std::string folder = util::path_to_utf8(model_dir);
    for (const auto& [dev, ctype] : attempts) {
        vsp_error err {};
        vsp_model* m = nullptr;
        if (api.model_open(folder.c_str(), dev.toUtf8().constData(), ctype.toUtf8().constData(), n_threads, &m, &err)
                == VSP_OK
            && m) {
            model_ = m;
            device = dev;
            compute_type = ctype;
            return;
        }
        last_type = QString::fromUtf8(err.type, static_cast<qsizetype>(qstrnlen(err.type, sizeof err.type)));
        last_text = error_text(err);
    }
    // The destructor does not run after this throw; nothing is left to close, as model_ is set
    // only on success.
    throw PluginError(last_type, QStringLiteral("модель не загружена: ") + last_type);
}

LocalEngine::~LocalEngine()
{
    if (model_)
        module_->api().model_close(model_);
}

void LocalEngine::transcribe(const Block& audio, const QString& language, bool vad, const SegmentSink& sink)
{
    Call call {&sink};
    const std::string opts = options(language, vad).dump();
    vsp_error err {};
    const int rc = module_->api().transcribe(
        model_, audio.data(), audio.size(), opts.c_str(), &on_segment, &should_cancel, &call, &err);
    // Returning quietly lets transcribe_file raise the stored exception or Cancelled. A cancel the
    // sink did not ask for falls through and is an error.
    if (rc == VSP_CANCELLED && call.stop)
        return; // the sink asked to stop; the pipeline knows why
    if (rc != VSP_OK)
        throw PluginError(QString::fromUtf8(err.type), error_text(err));
}

} // namespace verdolina::transcribe
