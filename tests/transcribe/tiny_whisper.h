/*
 * Builds a complete model folder from code, so that the engine can be exercised without a
 * download. The vocabulary is the backbone: a token's index in that list is its id, and the
 * projection bias, the special ids in the configuration and the tokenizer file are all derived
 * from it. write() fills named tensors from one seeded generator, sorts them and passes them to
 * Writer, which lays them out as binary records; the JSON files follow from the same list.
 */
#pragma once
// A tiny Whisper model in CTranslate2's format, written by the tests: one
// encoder and one decoder layer of width 32, random weights from a fixed
// seed, and a byte-level vocabulary of the 256 byte tokens, a few Russian
// words, Whisper's special tokens and the 1501 timestamps. The projection's
// bias favours the words, so decoding yields text made of them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tiny_whisper {

// The number and order of the words shift every later id. With three words they take ids 256 to
// 258 and "<|endoftext|>" gets 259.
inline const std::vector<std::string>& words()
{
    static const std::vector<std::string> w = { " суд", " заседание", " иск" };
    return w;
}

// GPT-2's printable stand-in for each byte, as UTF-8.
inline std::string byte_token(const std::string& bytes)
{
    auto printable
        = [](int c) { return (c >= '!' && c <= '~') || (c >= 0xA1 && c <= 0xAC) || (c >= 0xAE && c <= 0xFF); };
    int map[256];
    int n = 0;
    // Printable bytes keep their value; the others are numbered from 256 upwards in byte order. A
    // space is the 33rd of them and becomes 288, written as the bytes C4 A0.
    for (int c = 0; c < 256; ++c)
        map[c] = printable(c) ? c : 256 + n++;
    std::string out;
    // The loop variable must be unsigned: Cyrillic text has bytes above 127, which as signed
    // values would index before the table.
    for (unsigned char b : bytes) {
        const int cp = map[b];
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else {
            // Two bytes are enough, because 68 bytes are remapped and the highest code point is
            // therefore 323, well below 0x800.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The order of the blocks defines the ids: 256 bytes, the words, ten special tokens, then the
// timestamps from "<|0.00|>" to "<|30.00|>". With three words that makes 1770 entries.
inline std::vector<std::string> vocabulary()
{
    std::vector<std::string> v;
    for (int b = 0; b < 256; ++b)
        v.push_back(byte_token(std::string(1, static_cast<char>(b))));
    for (const auto& w : words())
        v.push_back(byte_token(w));
    for (const char* s : { "<|endoftext|>", "<|startoftranscript|>", "<|en|>", "<|ru|>", "<|translate|>",
             "<|transcribe|>", "<|startoflm|>", "<|startofprev|>", "<|nospeech|>", "<|notimestamps|>" })
        v.emplace_back(s);
    for (int i = 0; i <= 1500; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "<|%.2f|>", i * 0.02);
        v.emplace_back(buf);
    }
    return v;
}

// Writes integers and floats in the byte order of the machine, so the file is little-endian just
// on a little-endian host. The stream is closed by the destructor.
class Writer {
public:
    explicit Writer(const std::filesystem::path& file)
        : out_(file, std::ios::binary)
    {
    }
    void u8(std::uint8_t v) { out_.write(reinterpret_cast<const char*>(&v), 1); }
    void u16(std::uint16_t v) { out_.write(reinterpret_cast<const char*>(&v), 2); }
    void u32(std::uint32_t v) { out_.write(reinterpret_cast<const char*>(&v), 4); }
    void str(const std::string& s)
    {
        // The stored length includes the closing zero byte, so "WhisperSpec" is written with 12.
        // It has to fit in 16 bits.
        u16(static_cast<std::uint16_t>(s.size() + 1));
        out_.write(s.data(), static_cast<std::streamsize>(s.size()));
        u8(0);
    }
    // The product of the shape must equal the number of values; it is not checked, and the byte
    // count is taken from the data alone.
    void floats(const std::string& name, const std::vector<std::uint32_t>& shape, const std::vector<float>& data)
    {
        str(name);
        u8(static_cast<std::uint8_t>(shape.size()));
        for (auto d : shape)
            u32(d);
        u8(0); // float32
        u32(static_cast<std::uint32_t>(data.size() * 4));
        out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * 4));
    }
    // A record of rank zero. Type 1 takes one byte and the other type used here takes two; the low
    // bytes of the value are kept, so -1 as type 2 becomes FF FF.
    void scalar(const std::string& name, std::uint8_t type, std::int64_t value)
    {
        str(name);
        u8(0);
        u8(type);
        const std::uint32_t size = type == 1 ? 1 : 2;
        u32(size);
        out_.write(reinterpret_cast<const char*>(&value), size); // little-endian
    }

private:
    std::ofstream out_;
};

// d must be divisible by heads, since attention splits the width among them: 32 over 2 gives 16
// each.
struct Size {
    std::uint32_t d = 32, ff = 64, heads = 2, n_mels = 80;
};

// Writes the model folder: model.bin, config.json, the vocabulary, tokenizer.json
// and preprocessor_config.json.
inline void write(const std::filesystem::path& dir, const Size& s = {})
{
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const auto vocab = vocabulary();
    const auto V = static_cast<std::uint32_t>(vocab.size());
    std::uint64_t seed = 12345;
    // All tensors draw from one running seed, so adding, resizing or moving a call changes the
    // weights of those after it.
    auto rnd = [&](std::size_t n, float scale) {
        std::vector<float> v(n);
        for (auto& x : v) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // Uses the high bits, as the low ones of such a generator repeat quickly. The
            // remainder 0 to 20000 maps to -1 to 1: 15000 gives 0.5, or 0.05 at scale 0.1.
            x = (static_cast<float>((seed >> 33) % 20001) / 10000.0f - 1.0f) * scale;
        }
        return v;
    };
    const std::uint32_t d = s.d;
    struct Var {
        std::string name;
        std::vector<std::uint32_t> shape;
        std::vector<float> data;
    };
    std::vector<Var> vars;
    auto lin = [&](const std::string& p, std::uint32_t out, std::uint32_t in) {
        vars.push_back({ p + "/weight", { out, in }, rnd(std::size_t(out) * in, 0.1f) });
        vars.push_back({ p + "/bias", { out }, std::vector<float>(out, 0.0f) });
    };
    // A gamma of one and a beta of zero leave the normalised values unchanged.
    auto norm = [&](const std::string& p) {
        vars.push_back({ p + "/gamma", { d }, std::vector<float>(d, 1.0f) });
        vars.push_back({ p + "/beta", { d }, std::vector<float>(d, 0.0f) });
    };
    auto ffn = [&](const std::string& p) {
        norm(p + "/layer_norm");
        lin(p + "/linear_0", s.ff, d);
        lin(p + "/linear_1", d, s.ff);
    };
    vars.push_back({ "encoder/conv1/weight", { d, s.n_mels, 3 }, rnd(std::size_t(d) * s.n_mels * 3, 0.1f) });
    vars.push_back({ "encoder/conv1/bias", { d }, std::vector<float>(d, 0.0f) });
    vars.push_back({ "encoder/conv2/weight", { d, d, 3 }, rnd(std::size_t(d) * d * 3, 0.1f) });
    vars.push_back({ "encoder/conv2/bias", { d }, std::vector<float>(d, 0.0f) });
    vars.push_back({ "encoder/position_encodings/encodings", { 1500, d }, rnd(1500u * d, 0.1f) });
    norm("encoder/layer_norm");
    norm("encoder/layer_0/self_attention/layer_norm");
    // One matrix yields query, key and value together, hence three times the width.
    lin("encoder/layer_0/self_attention/linear_0", 3 * d, d);
    lin("encoder/layer_0/self_attention/linear_1", d, d);
    ffn("encoder/layer_0/ffn");
    vars.push_back({ "decoder/embeddings/weight", { V, d }, rnd(std::size_t(V) * d, 0.1f) });
    vars.push_back({ "decoder/position_encodings/encodings", { 448, d }, rnd(448u * d, 0.1f) });
    norm("decoder/layer_norm");
    vars.push_back({ "decoder/projection/weight", { V, d }, rnd(std::size_t(V) * d, 0.1f) });
    std::vector<float> bias(V, 0.0f);
    // The words follow the 256 byte tokens, so ids 256 to 258 get 4.0, 3.5 and 3.0 while the rest
    // stay at zero.
    for (std::size_t i = 0; i < words().size(); ++i)
        bias[256 + i] = 4.0f - static_cast<float>(i) * 0.5f;
    vars.push_back({ "decoder/projection/bias", { V }, bias });
    norm("decoder/layer_0/self_attention/layer_norm");
    lin("decoder/layer_0/self_attention/linear_0", 3 * d, d);
    lin("decoder/layer_0/self_attention/linear_1", d, d);
    norm("decoder/layer_0/attention/layer_norm");
    lin("decoder/layer_0/attention/linear_0", d, d);
    // In the attention over the encoder the query has its own matrix, linear_0, so this one holds
    // key and value, twice the width.
    lin("decoder/layer_0/attention/linear_1", 2 * d, d);
    lin("decoder/layer_0/attention/linear_2", d, d);
    ffn("decoder/layer_0/ffn");
    // Sorting comes after the last random draw, so it changes the order in the file but not the
    // weights.
    std::sort(vars.begin(), vars.end(), [](const Var& a, const Var& b) { return a.name < b.name; });

    {
        Writer w(dir / "model.bin");
        w.u32(6);
        w.str("WhisperSpec");
        w.u32(3);
        // The 8 stands for the scalar records below. Adding or removing one needs the same change
        // here, or a reader loses its place in the file.
        w.u32(static_cast<std::uint32_t>(vars.size() + 8));
        for (const Var& v : vars)
            w.floats(v.name, v.shape, v.data);
        w.scalar("decoder/activation", 1, 3); // GELU
        w.scalar("decoder/alignment_heads", 2, 1);
        w.scalar("decoder/alignment_layer", 2, -1);
        w.scalar("decoder/num_heads", 2, s.heads);
        w.scalar("decoder/pre_norm", 1, 1);
        w.scalar("decoder/scale_embeddings", 1, 0);
        w.scalar("decoder/start_from_zero_embedding", 1, 0);
        w.scalar("encoder/num_heads", 2, s.heads);
        w.u32(0); // aliases
    }
    const std::size_t eot = 256 + words().size();
    // The language ids point at "<|en|>" and "<|ru|>", two and three places after the end token:
    // 261 and 262 with three words.
    nlohmann::json config = { { "suppress_ids", nlohmann::json::array() }, { "suppress_ids_begin", { 220, eot } },
        { "lang_ids", { eot + 2, eot + 3 } }, { "alignment_heads", { { 0, 0 } } } };
    std::ofstream(dir / "config.json") << config.dump();
    std::ofstream(dir / "vocabulary.json") << nlohmann::json(vocab).dump();
    // The numbers depend on one another: 30 seconds at 16000 Hz are 480000 samples, and a hop of
    // 160 turns them into 3000 frames.
    nlohmann::json pre = { { "feature_size", s.n_mels }, { "hop_length", 160 }, { "n_fft", 400 },
        { "sampling_rate", 16000 }, { "chunk_length", 30 }, { "n_samples", 480000 }, { "nb_max_frames", 3000 } };
    std::ofstream(dir / "preprocessor_config.json") << pre.dump();
    // The hub's tokenizer file: the same tokens by id.
    nlohmann::json tok_vocab = nlohmann::json::object();
    // Bytes and words go into the base vocabulary and everything from the end token on into the
    // added tokens, 259 and 1511 entries. Ids are stored explicitly, so the order of the JSON keys
    // does not matter.
    for (std::size_t i = 0; i < eot; ++i)
        tok_vocab[vocab[i]] = i;
    nlohmann::json added = nlohmann::json::array();
    for (std::size_t i = eot; i < vocab.size(); ++i)
        added.push_back({ { "id", i }, { "content", vocab[i] } });
    std::ofstream(dir / "tokenizer.json") << nlohmann::json {
        { "model", { { "type", "BPE" }, { "vocab", tok_vocab } } }, { "added_tokens", added }
    }.dump();
}

} // namespace tiny_whisper
