/*
 * Loads a Whisper model folder into CTranslate2 and turns samples into timed pieces of text.
 * Opening checks the small files, the header of model.bin and the free memory before the costly
 * load, then compares the loaded model with those files and keeps everything in one State.
 * Transcribing walks the audio window by window: features, one encoder run, decoder passes at the
 * given temperatures, then segments cut at the timestamp tokens and handed to a callback. The
 * tokens of one window decide where the next begins. Refusals are thrown as ModelFileError, whose
 * type reaches the error record.
 */
#include "transcribe/engine/whisper.h"

#include "transcribe/engine/model_files.h"

#include <chrono>
#include <cstdlib>
#include <ctranslate2/devices.h>
#include <ctranslate2/models/model.h>
#include <ctranslate2/models/model_reader.h>
#include <ctranslate2/models/whisper.h>
#include <ctranslate2/random.h>
#include <ctranslate2/utils.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <zlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace verdolina::speech {

namespace fs = std::filesystem;
namespace ct2 = ctranslate2;
using Json = nlohmann::ordered_json;

namespace {

// The JSON size cap, applied here before a file is read into memory.
constexpr std::uintmax_t kMaxSmallFile = kMaxJsonBytes;

// A path's UTF-8 for messages and the engine (the plugin links no Qt, so not
// util/path.h; a narrow string() is the ANSI code page on Windows).
std::string utf8(const fs::path& p)
{
    // In C++20 u8string() holds char8_t, which std::string does not accept directly, hence the
    // copy.
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Reads a whole file, taking its size first so that nothing is allocated for one above the cap.
// Messages carry only the file name, not the folder's path.
std::string read_file(const fs::path& p, std::uintmax_t cap)
{
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec)
        throw ModelFileError("FileNotFoundError", utf8(p.filename()) + ": cannot be read");
    if (size > cap)
        throw ModelFileError("InvalidModelError", utf8(p.filename()) + ": too large");
    std::ifstream in(p, std::ios::binary);
    std::string s(static_cast<std::size_t>(size), '\0');
    // A short read, as when the file shrank after its size was taken, is an error rather than a
    // string padded with zeros.
    if (!in.read(s.data(), static_cast<std::streamsize>(size)))
        throw ModelFileError("FileNotFoundError", utf8(p.filename()) + ": cannot be read");
    return s;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    // The steady clock does not jump when the system time is changed.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The model's files; a vocabulary made from tokenizer.json when the folder
// has no vocabulary file of the engine's own.
class FolderReader : public ct2::models::ModelReader {
public:
    FolderReader(fs::path dir, std::string vocabulary_json)
        : dir_(std::move(dir))
        , vocabulary_json_(std::move(vocabulary_json))
    {
    }
    std::string get_model_id() const override { return utf8(dir_); }
    std::unique_ptr<std::istream> get_file(const std::string& name, const bool binary) override
    {
        // The generated vocabulary is served from memory, so nothing is written to the model
        // folder.
        if (!vocabulary_json_.empty() && name == "vocabulary.json")
            return std::make_unique<std::istringstream>(vocabulary_json_);
        auto in = std::make_unique<std::ifstream>(dir_ / name, binary ? std::ios::binary : std::ios::in);
        // Null tells the loader that the file is absent.
        if (!*in)
            return nullptr;
        return in;
    }

private:
    fs::path dir_;
    // Empty when the folder has its own vocabulary; get_file then reads from disk.
    std::string vocabulary_json_;
};

// Size of the text over its deflated size: repeated phrases shrink well and score high. 300 bytes
// packed into 100 give 3.0, above the 2.4 at which transcribe calls a pass repetitive. Empty text
// or a zlib failure gives 0, which counts as not repetitive.
double compression_ratio(const std::string& text)
{
    if (text.empty())
        return 0.0;
    // The bound covers the worst case, so the buffer suffices for incompressible text too;
    // compress then overwrites size with the real length.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> buf(size);
    if (compress(buf.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()))
            != Z_OK
        || size == 0)
        return 0.0;
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

} // namespace

// Free physical memory in bytes. A non-empty environment variable overrides it with a decimal byte
// count; where the system gives no answer, the largest value lets the check in open pass.
unsigned long long available_memory()
{
    if (const char* v = std::getenv("VERDOLINA_SPEECH_AVAILABLE_MEMORY"); v && *v)
        return std::strtoull(v, nullptr, 10);
#ifdef _WIN32
    MEMORYSTATUSEX st {};
    // Windows requires dwLength to be set before the call, which fails otherwise.
    st.dwLength = sizeof st;
    return GlobalMemoryStatusEx(&st) ? st.ullAvailPhys : ~0ull;
#else
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    std::string unit;
    // Each line is read as name, number and unit, such as "MemAvailable: 2048 kB", which gives
    // 2097152 bytes.
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024ull;
    return ~0ull;
#endif
}

// Keys that are absent keep the defaults of DecodeOptions, and unknown keys are ignored. Every
// refusal is a ValueError.
DecodeOptions parse_options(const std::string& text)
{
    DecodeOptions o;
    Json doc;
    try {
        // Text over 65536 bytes is replaced by an empty string, which does not parse, so it ends
        // in the same error as malformed JSON.
        doc = Json::parse(text.size() > 65536 ? std::string() : text);
    } catch (const std::exception&) {
        throw ModelFileError("ValueError", "options are not JSON");
    }
    if (!doc.is_object())
        throw ModelFileError("ValueError", "options are not an object");
    try {
        // value() throws when a key is present with a type that does not convert; the catch below
        // turns that into a ValueError.
        o.language = doc.value("language", o.language);
        o.task = doc.value("task", o.task);
        o.beam_size = doc.value("beam_size", o.beam_size);
        o.vad_filter = doc.value("vad_filter", o.vad_filter);
        if (auto vp = doc.find("vad_parameters"); vp != doc.end() && vp->is_object()) {
            o.vad.min_silence_ms = vp->value("min_silence_duration_ms", o.vad.min_silence_ms);
            o.vad.speech_pad_ms = vp->value("speech_pad_ms", o.vad.speech_pad_ms);
            o.vad.min_speech_ms = vp->value("min_speech_duration_ms", o.vad.min_speech_ms);
        }
        if (auto t = doc.find("temperature"); t != doc.end()) {
            // Given temperatures replace the default list. A single number means one pass without
            // fallback; a list is tried in its order.
            o.temperatures.clear();
            if (t->is_number())
                o.temperatures.push_back(t->get<float>());
            else
                for (const Json& v : *t)
                    o.temperatures.push_back(v.get<float>());
        }
    } catch (const std::exception&) {
        throw ModelFileError("ValueError", "options of the wrong type");
    }
    // The ranges matter later: the milliseconds are cast to unsigned in detect_speech, where a
    // negative value would become huge, and an empty temperature list would leave every window
    // undecoded.
    if (o.beam_size < 1 || o.beam_size > 16 || o.temperatures.empty() || o.temperatures.size() > 16
        || (o.task != "transcribe" && o.task != "translate") || o.vad.min_silence_ms < 0 || o.vad.min_silence_ms > 60000
        || o.vad.speech_pad_ms < 0 || o.vad.speech_pad_ms > 60000 || o.vad.min_speech_ms < 0
        || o.vad.min_speech_ms > 60000)
        throw ModelFileError("ValueError", "options out of range");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    for (float t : o.temperatures)
        if (!(t >= 0.0f && t <= 2.0f))
            throw ModelFileError("ValueError", "temperature out of range");
    return o;
}

// What open builds and transcribe uses. Members are destroyed in reverse order, so the replica
// goes before the model it was made from.
struct WhisperEngine::State {
    std::shared_ptr<const ct2::models::Model> model;
    std::unique_ptr<ct2::models::WhisperReplica> replica;
    std::unique_ptr<MelExtractor> mel;
    // Position is the token id; open checks that the count equals that of the engine's vocabulary.
    std::vector<std::string> tokens;
    std::size_t eot = 0, sot = 0, no_timestamps = 0, timestamp_begin = 0;
    int threads = 1;
    std::size_t id(const std::string& token) const
    {
        // Searches from the end, so of duplicate tokens the highest id wins. A result of
        // tokens.size() means not found, and callers must test for it before indexing.
        for (std::size_t i = tokens.size(); i-- > 0;)
            if (tokens[i] == token)
                return i;
        return tokens.size();
    }
};

WhisperEngine::WhisperEngine(std::unique_ptr<State> state)
    : s_(std::move(state))
{
}

// Defined here because unique_ptr needs the complete State to delete it.
WhisperEngine::~WhisperEngine() = default;

const MelConfig& WhisperEngine::mel_config() const
{
    // The reference stays valid as long as the engine lives.
    return s_->mel->config();
}

std::unique_ptr<WhisperEngine> WhisperEngine::open(
    const std::string& folder, const std::string& device, const std::string& compute_type, int threads)
{
    const fs::path dir = fs::u8path(folder);
    std::error_code ec;
    // Checked first so that a wrong folder is reported by the name of the file it lacks.
    for (const char* name : { "config.json", "model.bin" })
        if (!fs::is_regular_file(dir / name, ec))
            throw ModelFileError("FileNotFoundError", std::string("no ") + name + " in the model folder");
    auto s = std::make_unique<State>();
    check_config(read_file(dir / "config.json", kMaxSmallFile));
    MelConfig mc;
    // The file is optional; without it the defaults of MelConfig stand and must still match the
    // model's mel bins below.
    if (fs::is_regular_file(dir / "preprocessor_config.json", ec))
        mc = parse_preprocessor(read_file(dir / "preprocessor_config.json", kMaxSmallFile));
    std::string vocab_json;
    if (fs::is_regular_file(dir / "vocabulary.json", ec))
        s->tokens = parse_vocabulary_json(read_file(dir / "vocabulary.json", kMaxSmallFile));
    else if (fs::is_regular_file(dir / "vocabulary.txt", ec))
        s->tokens = parse_vocabulary_txt(read_file(dir / "vocabulary.txt", kMaxSmallFile));
    else if (fs::is_regular_file(dir / "tokenizer.json", ec)) {
        s->tokens = vocabulary_from_tokenizer(read_file(dir / "tokenizer.json", kMaxSmallFile));
        // The engine looks for a vocabulary file of its own, so the tokens are also kept as JSON
        // for FolderReader to serve.
        vocab_json = Json(s->tokens).dump();
    } else
        throw ModelFileError("FileNotFoundError", "no vocabulary or tokenizer.json in the model folder");
    s->eot = s->id("<|endoftext|>");
    s->sot = s->id("<|startoftranscript|>");
    s->no_timestamps = s->id("<|notimestamps|>");
    if (s->eot == s->tokens.size() || s->sot == s->tokens.size() || s->no_timestamps == s->tokens.size())
        throw ModelFileError("InvalidModelError", "the vocabulary lacks Whisper's special tokens");
    // Timestamp tokens follow <|notimestamps|> directly, so an id minus timestamp_begin is the
    // number of timestamp steps.
    s->timestamp_begin = s->no_timestamps + 1;

    const auto bin_size = fs::file_size(dir / "model.bin", ec);
    {
        // The block closes the file before the engine opens it again.
        std::ifstream bin(dir / "model.bin", std::ios::binary);
        const ModelBinInfo info = check_model_bin(bin, bin_size);
        if (info.version >= 2 && info.model_type != "WhisperSpec")
            throw ModelFileError("InvalidModelError", "model.bin holds a " + info.model_type + ", not a Whisper model");
    }
    // The weights are read whole before they are converted: the file's size
    // is the least the load needs.
    if (bin_size + (64ull << 20) > available_memory())
        throw ModelFileError("MemoryError", "not enough free memory for the model");

    static const std::vector<std::string> kTypes = { "default", "auto", "int8", "int8_float32", "int8_float16",
        "int8_bfloat16", "int16", "float16", "bfloat16", "float32" };
    // Compute type and device are checked here so that a wrong name gives a plain ValueError
    // before any weights are read.
    if (std::find(kTypes.begin(), kTypes.end(), compute_type) == kTypes.end())
        throw ModelFileError("ValueError", "unsupported compute type " + compute_type);
    if (device != "cpu" && device != "cuda" && device != "auto")
        throw ModelFileError("ValueError", "unsupported device " + device);
    // Zero or a negative count becomes one thread.
    s->threads = std::max(1, threads);
    // The order of the handlers matters: our own error passes through with its type, and the
    // specific standard ones must come before std::exception, their base.
    try {
        ct2::set_num_threads(static_cast<std::size_t>(s->threads));
        ct2::models::ModelLoader loader(std::make_shared<FolderReader>(dir, vocab_json));
        loader.device = ct2::str_to_device(device);
        loader.compute_type = ct2::str_to_compute_type(compute_type);
        auto models = loader.load();
        if (models.empty())
            throw ModelFileError("InvalidModelError", "no model loaded");
        s->model = models.front();
        s->replica = ct2::models::WhisperReplica::create_from_model(*s->model);
    } catch (const ModelFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ModelFileError("MemoryError", "out of memory while loading the model");
    } catch (const std::invalid_argument& e) {
        throw ModelFileError("ValueError", e.what());
    } catch (const std::exception& e) {
        throw ModelFileError("RuntimeError", e.what());
    }
    // transcribe shapes its input with mc.n_mels, so a mismatch has to be refused here rather than
    // inside the encoder.
    if (static_cast<int>(s->replica->n_mels()) != mc.n_mels)
        throw ModelFileError("InvalidModelError", "preprocessor_config.json does not match the model's mel bins");
    const auto* whisper = dynamic_cast<const ct2::models::WhisperModel*>(s->model.get());
    // Prompt ids are looked up in tokens and output ids turned back into text through it; a list
    // of another length would not describe the same ids.
    if (!whisper || whisper->get_vocabulary().size() != s->tokens.size())
        throw ModelFileError("InvalidModelError", "the vocabulary does not match the model");
    s->mel = std::make_unique<MelExtractor>(mc);
    // State is handed over only when complete; a throw before this point frees all that was
    // loaded.
    return std::unique_ptr<WhisperEngine>(new WhisperEngine(std::move(s)));
}

// Returns false when either callback asks to stop, true at the end of the audio, which includes
// audio without speech. Segments already passed on stay delivered after a stop or an exception.
bool WhisperEngine::transcribe(const float* samples, std::size_t n, const DecodeOptions& o, const SegmentFn& on_segment,
    const std::function<bool()>& should_cancel)
{
    State& s = *s_;
    const MelConfig& mc = s.mel->config();
    ct2::set_num_threads(static_cast<std::size_t>(s.threads));
    // The sampling passes of the fallback draw from a fixed seed: the same
    // recording gives the same transcript on every run.
    ct2::get_random_generator().seed(20240501);

    // With the filter on, only the speech spans are recognised, joined; the
    // times are mapped back onto the samples given.
    std::vector<SpeechSpan> spans;
    std::vector<float> joined;
    const float* audio = samples;
    std::size_t len = n;
    if (o.vad_filter) {
        spans = detect_speech(samples, n, o.vad, mc.sample_rate);
        for (const SpeechSpan& sp : spans)
            joined.insert(joined.end(), samples + sp.begin, samples + sp.end);
        // audio points into joined, which must not change from here on.
        audio = joined.data();
        len = joined.size();
    }
    // Maps a time in the joined audio back to the recording. With spans at 1-3 s and 5-6 s, 2.5 s
    // lies 0.5 s into the second span and gives 5.5 s.
    auto original_time = [&](double t) {
        if (!o.vad_filter)
            return t;
        auto at = static_cast<std::size_t>(t * mc.sample_rate);
        std::size_t offset = 0;
        for (const SpeechSpan& sp : spans) {
            const std::size_t w = sp.end - sp.begin;
            // A time exactly on a joint belongs to the end of the earlier span.
            if (at <= offset + w)
                return static_cast<double>(sp.begin + (at - offset)) / mc.sample_rate;
            offset += w;
        }
        // A time beyond the joined audio is held at the end of the last span.
        return spans.empty() ? 0.0 : static_cast<double>(spans.back().end) / mc.sample_rate;
    };

    // <|notimestamps|> is left out of the prompt, so the model may write the timestamp tokens that
    // the cutting below relies on.
    std::vector<std::size_t> prompt { s.sot };
    // An English-only model gets just the start token; the language and task options have no
    // effect on it.
    if (s.replica->is_multilingual()) {
        const std::size_t lang = s.id("<|" + o.language + "|>");
        if (lang == s.tokens.size())
            throw ModelFileError("ValueError", "the model has no language " + o.language);
        prompt.push_back(lang);
        const std::size_t task = s.id("<|" + o.task + "|>");
        if (task == s.tokens.size())
            throw ModelFileError("ValueError", "the model has no task " + o.task);
        prompt.push_back(task);
    }
    // With a hop of 160 at 16000 Hz a step is 0.02 s, so timestamp token 50 means 1 s into the
    // window.
    const double precision = 2.0 * mc.hop / mc.sample_rate; // seconds per timestamp step
    const auto window = static_cast<std::size_t>(mc.n_samples());
    // Joins the bytes of all tokens before checking UTF-8, since one character may be split over
    // several tokens. Ids from <|endoftext|> upwards, the special and timestamp tokens, add no
    // text.
    auto text_of = [&](const std::vector<std::size_t>& ids, std::size_t from, std::size_t to) {
        std::string bytes;
        for (std::size_t i = from; i < to; ++i)
            if (ids[i] < s.eot)
                bytes += token_bytes(s.tokens[ids[i]]);
        return valid_utf8(bytes);
    };

    std::size_t seek = 0;
    // A tail shorter than one hop has no frame of its own.
    while (seek + static_cast<std::size_t>(mc.hop) < len) {
        if (should_cancel())
            return false;
        // The last window may be shorter, yet the encoder input below has the full n_frames()
        // columns.
        const std::size_t count = std::min(window, len - seek);
        auto t0 = std::chrono::steady_clock::now();
        std::vector<float> feats = s.mel->features(audio + seek, count);
        times_.features += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        ct2::StorageView input(
            { 1, static_cast<ct2::dim_t>(mc.n_mels), static_cast<ct2::dim_t>(mc.n_frames()) }, feats);
        // Encoded once per window; every decoder pass reuses the result.
        ct2::StorageView encoded = s.replica->encode(std::move(input), false);
        times_.encoder += seconds_since(t0);

        std::vector<std::size_t> ids;
        float no_speech = 0.0f;
        double logprob = 0.0;
        // When no pass meets the thresholds, the best one is kept: the most
        // likely among those that do not repeat themselves, else among all.
        bool have = false, have_repetitive = true;
        for (std::size_t k = 0; k < o.temperatures.size(); ++k) {
            // The first pass follows the check at the top of the loop directly, so it needs none
            // of its own.
            if (k && should_cancel())
                return false;
            const float temp = o.temperatures[k];
            ct2::models::WhisperOptions w;
            // At temperature 0 this is a beam search taking the likeliest tokens; above 0 it is a
            // single sampled sequence, where topk 0 means drawing from the whole vocabulary.
            w.beam_size = temp > 0.0f ? 1 : static_cast<std::size_t>(o.beam_size);
            w.sampling_topk = temp > 0.0f ? 0 : 1;
            w.sampling_temperature = temp > 0.0f ? temp : 1.0f;
            w.return_scores = true;
            w.return_no_speech_prob = true;
            t0 = std::chrono::steady_clock::now();
            auto result = s.replica->generate(encoded, std::vector<std::vector<std::size_t>> { prompt }, w);
            times_.decoder += seconds_since(t0);
            // Without output, whatever an earlier pass gave is kept; if there was none, ids stays
            // empty and the window yields no segment.
            if (result.empty() || result[0].sequences_ids.empty())
                break;
            const auto& pass = result[0].sequences_ids[0];
            const double score = result[0].scores.empty() ? 0.0 : result[0].scores[0];
            const bool repetitive = compression_ratio(text_of(pass, 0, pass.size())) > 2.4;
            // A pass that does not repeat itself beats one that does whatever their scores: -1.5
            // without repetition replaces -0.3 with it. Within the same kind the higher score
            // wins.
            if (!have || (have_repetitive && !repetitive) || (have_repetitive == repetitive && score > logprob)) {
                ids = pass;
                no_speech = result[0].no_speech_prob;
                logprob = score;
                have = true;
                have_repetitive = repetitive;
            }
            // Good enough, so the remaining temperatures are not tried.
            if (!repetitive && score >= -1.0)
                break;
        }
        const double offset = static_cast<double>(seek) / mc.sample_rate;
        const double window_end = static_cast<double>(seek + count) / mc.sample_rate;
        // The whole window is consumed unless an unfinished segment below shortens the step.
        std::size_t advance = count;
        // Takes times relative to the window, holds them inside it with the end not before the
        // start, and maps them to the recording. False means that the receiver wants to stop.
        auto emit = [&](double a, double b, const std::string& text) {
            a = std::clamp(offset + a, offset, window_end);
            b = std::clamp(offset + b, a, window_end);
            return on_segment(original_time(a), original_time(b), text);
        };
        // Both conditions are needed: text decoded with a good score is kept even when the
        // no-speech probability is high.
        const bool silent = no_speech > 0.6f && logprob < -1.0;
        if (!silent && !ids.empty()) {
            const std::size_t tb = s.timestamp_begin;
            auto is_ts = [&](std::size_t i) { return ids[i] >= tb; };
            // A lone timestamp at the end closes the last segment, so nothing is left over for the
            // next window.
            const bool single_ending = ids.size() >= 2 && !is_ts(ids.size() - 2) && is_ts(ids.size() - 1);
            std::vector<std::size_t> cuts;
            // Two timestamps in a row are the end of one segment and the start of the next; the
            // cut falls between them. For <0> A <50> <50> B <120> the cut is 3, and the lone
            // ending adds 6: A runs 0-1 s and B 1-2.4 s at 0.02 s per step.
            for (std::size_t i = 1; i < ids.size(); ++i)
                if (is_ts(i) && is_ts(i - 1))
                    cuts.push_back(i);
            if (!cuts.empty()) {
                if (single_ending)
                    cuts.push_back(ids.size());
                std::size_t last = 0;
                for (std::size_t cut : cuts) {
                    const double a = is_ts(last) ? static_cast<double>(ids[last] - tb) * precision : 0.0;
                    const double b = is_ts(cut - 1) ? static_cast<double>(ids[cut - 1] - tb) * precision : a;
                    const std::string text = text_of(ids, last, cut);
                    if (!emit(a, b, text))
                        return false;
                    last = cut;
                }
                if (!single_ending) {
                    // Recognition goes on from the last timestamp: the words
                    // after it may run into the next window.
                    const auto frames = static_cast<std::size_t>(ids[last - 1] - tb) * 2;
                    // A step is two hops: token 50 gives 100 frames, or 16000 samples at a hop of
                    // 160. ids[last - 1] is a timestamp by the way cuts are made, so the
                    // subtraction cannot wrap.
                    const std::size_t to = frames * static_cast<std::size_t>(mc.hop);
                    // Zero would decode the same window forever, and a timestamp past the audio
                    // would skip some; both keep the full step.
                    if (to > 0 && to < count)
                        advance = to;
                }
            } else {
                // Without a pair of timestamps the window becomes one segment. It ends at the last
                // timestamp, or with the audio when there is none or it stands at zero.
                double b = static_cast<double>(count) / mc.sample_rate;
                for (std::size_t i = ids.size(); i-- > 0;)
                    if (is_ts(i)) {
                        if (ids[i] != tb)
                            b = static_cast<double>(ids[i] - tb) * precision;
                        break;
                    }
                if (!emit(0.0, b, text_of(ids, 0, ids.size())))
                    return false;
            }
        }
        // advance is at least one sample, so the loop ends.
        seek += advance;
    }
    return true;
}

} // namespace verdolina::speech
