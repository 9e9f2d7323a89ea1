/*
 * Reads and checks the files of a speech model: feature settings, configuration, three forms of
 * vocabulary and the structure of model.bin. The parsers refuse bad input by throwing
 * ModelFileError through damaged, so what they return has passed their checks; JSON first goes
 * through parse, which limits size and nesting. Two further functions turn vocabulary tokens into
 * raw bytes and raw bytes into well-formed UTF-8, and these skip or replace what they cannot use
 * instead of throwing. The functions share no changing state and can be called in any order.
 */
#include "transcribe/engine/model_files.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

namespace verdolina::speech {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void damaged(const std::string& what)
{
    throw ModelFileError("InvalidModelError", what);
}

Json parse(const std::string& text, const char* name)
{
    // Checked before parsing, so an oversized text never gets built into a tree.
    if (text.size() > kMaxJsonBytes)
        damaged(std::string(name) + ": too large");
    // The callback sees every nesting level first; a deeper document stops there.
    const Json::parser_callback_t depth_cap = [name](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth)
            damaged(std::string(name) + ": nested too deep");
        // True keeps the element; false would drop it from the document.
        return true;
    };
    // With exceptions off, a syntax error gives a discarded value, which is reported below as the
    // same error type as the other faults.
    Json doc = Json::parse(text, depth_cap, false);
    if (doc.is_discarded())
        damaged(std::string(name) + ": not JSON");
    return doc;
}

// A missing or null key gives the fallback, which is not checked against the range. A number
// written as 80.0 is refused, since JSON parsing makes it a float.
int int_field(const Json& doc, const char* key, int fallback, int lo, int hi)
{
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null())
        return fallback;
    if (!it->is_number_integer())
        damaged(std::string("preprocessor_config.json: ") + key + " is not an integer");
    // Compared in 64 bits before narrowing: 4294967376 would otherwise turn into 80 as a 32-bit
    // int.
    const auto v = it->get<std::int64_t>();
    if (v < lo || v > hi)
        damaged(std::string("preprocessor_config.json: ") + key + " out of range");
    return static_cast<int>(v);
}

void check_token(const std::string& t)
{
    if (t.size() > kMaxTokenBytes)
        damaged("vocabulary: token too long");
}

} // namespace

MelConfig parse_preprocessor(const std::string& text)
{
    const Json doc = parse(text, "preprocessor_config.json");
    if (!doc.is_object())
        damaged("preprocessor_config.json: not an object");
    // The defaults of MelConfig stand in for keys the file leaves out.
    MelConfig c;
    c.n_mels = int_field(doc, "feature_size", c.n_mels, 1, 512);
    c.n_fft = int_field(doc, "n_fft", c.n_fft, 16, 8192);
    c.hop = int_field(doc, "hop_length", c.hop, 1, 8192);
    // Equal bounds admit just this one rate, the rate audio_read delivers.
    c.sample_rate = int_field(doc, "sampling_rate", c.sample_rate, 16000, 16000);
    c.chunk_length = int_field(doc, "chunk_length", c.chunk_length, 1, 60);
    // MelExtractor throws on an odd n_fft, and a hop longer than n_fft would leave samples between
    // frames that no frame covers.
    if (c.n_fft % 2 || c.hop > c.n_fft)
        damaged("preprocessor_config.json: unusable n_fft or hop_length");
    // The encoder takes Whisper's own window of frames and no other.
    if (c.n_frames() != kWhisperFrames)
        damaged("preprocessor_config.json: hop_length and chunk_length do not give " + std::to_string(kWhisperFrames)
            + " frames");
    return c;
}

// Returns nothing and keeps nothing: it either throws or lets the text pass. Keys that are absent
// are accepted.
void check_config(const std::string& text)
{
    const Json doc = parse(text, "config.json");
    if (!doc.is_object())
        damaged("config.json: not an object");
    for (const char* key : { "suppress_ids", "suppress_ids_begin", "lang_ids" }) {
        auto it = doc.find(key);
        if (it == doc.end())
            continue;
        if (!it->is_array() || it->size() > kMaxTokens)
            damaged(std::string("config.json: ") + key + " is not a list");
        // An id must lie in [0, kMaxTokens). An unsigned value too big for int64 comes out
        // negative here and is refused as well.
        for (const Json& v : *it)
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0
                || v.get<std::int64_t>() >= static_cast<std::int64_t>(kMaxTokens))
                damaged(std::string("config.json: ") + key + " holds a bad id");
    }
    if (auto it = doc.find("alignment_heads"); it != doc.end()) {
        if (!it->is_array() || it->size() > 4096)
            damaged("config.json: alignment_heads is not a list");
        // Each entry has to be a list of exactly two integers, such as [5, 3].
        for (const Json& v : *it)
            if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
                damaged("config.json: alignment_heads holds a bad pair");
    }
}

// Keeps the tokens in list order, so a token's index is its place in the file.
std::vector<std::string> parse_vocabulary_json(const std::string& text)
{
    const Json doc = parse(text, "vocabulary.json");
    if (!doc.is_array() || doc.empty() || doc.size() > kMaxTokens)
        damaged("vocabulary.json: not a list of tokens");
    std::vector<std::string> out;
    out.reserve(doc.size());
    for (const Json& t : doc) {
        if (!t.is_string())
            damaged("vocabulary.json: a token is not text");
        out.push_back(t.get<std::string>());
        check_token(out.back());
    }
    return out;
}

// One token per line. An empty line is kept as an empty token, since dropping it would shift the
// index of all later ones: "a", an empty line and "b" give three tokens. A line break at the very
// end adds none.
std::vector<std::string> parse_vocabulary_txt(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string t = text.substr(pos, end - pos);
        // Takes off the carriage return of files with Windows line ends.
        if (!t.empty() && t.back() == '\r')
            t.pop_back();
        check_token(t);
        out.push_back(std::move(t));
        if (out.size() > kMaxTokens)
            damaged("vocabulary.txt: too many tokens");
        pos = end + 1;
    }
    if (out.empty())
        damaged("vocabulary.txt: empty");
    return out;
}

std::vector<std::string> vocabulary_from_tokenizer(const std::string& text)
{
    const Json doc = parse(text, "tokenizer.json");
    if (!doc.is_object())
        damaged("tokenizer.json: not an object");
    std::vector<std::string> out;
    // Tells an id never given from one whose token is empty text; `out` holds an empty string for
    // both.
    std::vector<bool> seen;
    auto put = [&](const Json& id, const std::string& token) {
        if (!id.is_number_integer() || id.get<std::int64_t>() < 0
            || id.get<std::int64_t>() >= static_cast<std::int64_t>(kMaxTokens))
            damaged("tokenizer.json: bad token id");
        check_token(token);
        const auto i = static_cast<std::size_t>(id.get<std::int64_t>());
        // Ids may come in any order: if 5 comes first, the list grows to six entries with 0 to 4
        // still unseen. The range check above bounds this growth.
        if (i >= out.size()) {
            out.resize(i + 1);
            seen.resize(i + 1, false);
        }
        out[i] = token;
        seen[i] = true;
    };
    auto model = doc.find("model");
    if (model == doc.end() || !model->is_object() || !model->contains("vocab") || !(*model)["vocab"].is_object())
        damaged("tokenizer.json: no vocabulary");
    for (const auto& [token, id] : (*model)["vocab"].items())
        put(id, token);
    // Runs after the vocabulary, so an added token replaces an entry with the same id.
    if (auto added = doc.find("added_tokens"); added != doc.end() && added->is_array())
        for (const Json& a : *added) {
            if (!a.is_object() || !a.contains("id") || !a.contains("content") || !a["content"].is_string())
                damaged("tokenizer.json: bad added token");
            put(a["id"], a["content"].get<std::string>());
        }
    for (bool s : seen)
        if (!s)
            damaged("tokenizer.json: token ids have gaps");
    if (out.empty())
        damaged("tokenizer.json: no tokens");
    return out;
}

// Walks through the file's structure without loading the weights. The stream must stand at the
// start of the file, and file_size must be its full length, as all bounds are measured against it.
ModelBinInfo check_model_bin(std::istream& in, std::uint64_t file_size)
{
    std::uint64_t at = 0;
    auto read = [&](void* dst, std::uint64_t n) {
        // `at` never exceeds file_size, so the subtraction cannot wrap, whereas at + n could for a
        // large n.
        if (n > file_size - at)
            damaged("model.bin: truncated");
        in.read(static_cast<char*>(dst), static_cast<std::streamsize>(n));
        if (!in)
            damaged("model.bin: truncated");
        at += n;
    };
    auto u8 = [&] {
        std::uint8_t v;
        read(&v, 1);
        return v;
    };
    auto u16 = [&] {
        std::uint16_t v;
        read(&v, 2);
        return v;
    };
    auto u32 = [&] {
        std::uint32_t v;
        read(&v, 4);
        return v;
    };
    // The stored length counts the closing zero byte: "ab" is stored with length 3. That byte is
    // checked, then removed.
    auto str = [&] {
        const std::uint16_t n = u16();
        if (n == 0)
            damaged("model.bin: empty name");
        std::string s(n, '\0');
        read(s.data(), n);
        if (s.back() != '\0')
            damaged("model.bin: name not terminated");
        s.pop_back();
        return s;
    };
    ModelBinInfo info;
    info.version = u32();
    // The version decides the layout: from 2 on there is a model type and revision, from 3 on a
    // list of aliases, from 4 on a data type with a byte count for each variable.
    if (info.version < 1 || info.version > 6)
        damaged("model.bin: unknown binary version " + std::to_string(info.version));
    if (info.version >= 2) {
        info.model_type = str();
        info.revision = u32();
    }
    const std::uint32_t count = u32();
    if (count > kMaxTokens)
        damaged("model.bin: too many variables");
    // Item sizes of float32, int8, int16, int32, float16, bfloat16.
    constexpr std::array<std::uint64_t, 6> item = { 4, 1, 2, 4, 2, 2 };
    for (std::uint32_t i = 0; i < count; ++i) {
        str();
        const std::uint8_t rank = u8();
        if (rank > 8)
            damaged("model.bin: variable of rank " + std::to_string(rank));
        // Rank 0 leaves one element, a scalar. No item takes less than a byte, so a variable with
        // more elements than the file has bytes cannot fit.
        std::uint64_t elems = 1;
        for (std::uint8_t d = 0; d < rank; ++d) {
            elems *= u32();
            if (elems > file_size)
                damaged("model.bin: variable larger than the file");
        }
        std::uint64_t bytes = 0;
        if (info.version >= 4) {
            const std::uint8_t type = u8();
            if (type >= item.size())
                damaged("model.bin: unknown data type");
            bytes = u32();
            // A float32 variable of shape 80 x 3 has 240 elements and must state 960 bytes.
            if (bytes != elems * item[type])
                damaged("model.bin: payload size does not match the shape");
        } else {
            // Older versions store the item size, then the item count. The cast comes before the
            // multiplication so that the product is made in 64 bits.
            const std::uint8_t size = u8();
            bytes = static_cast<std::uint64_t>(u32()) * size;
        }
        // Must come before the seek: a file stream can be moved past its end without an error.
        if (bytes > file_size - at)
            damaged("model.bin: truncated");
        in.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
        at += bytes;
        info.weight_bytes += bytes;
    }
    if (info.version >= 3) {
        const std::uint32_t aliases = u32();
        if (aliases > kMaxTokens)
            damaged("model.bin: too many aliases");
        // Each alias is a pair of names, read only to check that they are well formed.
        for (std::uint32_t i = 0; i < aliases; ++i) {
            str();
            str();
        }
    }
    return info;
}

// Undoes the byte-to-character mapping of GPT-2 vocabularies. A character's bytes can be spread
// over several tokens, so the result for one token need not be valid UTF-8.
std::string token_bytes(const std::string& token)
{
    // GPT-2's table: printable bytes stand for themselves, the other 68 byte
    // values for the code points 256 and up, in byte order.
    static const std::array<int, 512> back = [] {
        std::array<int, 512> b {};
        b.fill(-1);
        auto printable
            = [](int c) { return (c >= '!' && c <= '~') || (c >= 0xA1 && c <= 0xAC) || (c >= 0xAE && c <= 0xFF); };
        int n = 0;
        // The space, byte 32, is the 33rd unprintable value and gets code point 288, so a token
        // starting with that character yields a leading space.
        for (int c = 0; c < 256; ++c)
            b[static_cast<std::size_t>(printable(c) ? c : 256 + n++)] = c;
        return b;
    }();
    std::string out;
    for (std::size_t i = 0; i < token.size();) {
        const auto c = static_cast<unsigned char>(token[i]);
        std::uint32_t cp = 0;
        std::size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6 && i + 1 < token.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(token[i + 1]) & 0x3Fu);
            len = 2;
        } else {
            // Wider characters are never byte tokens; skip the sequence.
            len = (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
            cp = std::numeric_limits<std::uint32_t>::max();
        }
        // May step past the end when a sequence is cut short; the loop condition then stops.
        i += len;
        // Characters outside the table give no byte. A literal space is dropped too, because the
        // table knows it only as 288.
        if (cp < back.size() && back[cp] >= 0)
            out.push_back(static_cast<char>(back[cp]));
    }
    return out;
}

// Copies well-formed sequences and puts U+FFFD in place of each byte that does not begin one. A
// three-byte character cut after two bytes gives two replacements.
std::string valid_utf8(const std::string& s)
{
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Stays 0 for a byte that cannot lead a sequence, such as a stray continuation byte, which
        // makes `ok` false below.
        std::size_t len = 0;
        std::uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1Fu;
            min = 0x80;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0Fu;
            min = 0x800;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07u;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // `min` refuses overlong forms: C0 AF decodes to 0x2F, below 0x80. Surrogates and values
        // above 0x10FFFF are no characters either.
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += replacement;
            // Moves on by one byte, not by `len`, so a good character after a broken lead byte
            // survives: C3 followed by "A" gives a replacement and "A".
            ++i;
        }
    }
    return out;
}

} // namespace verdolina::speech
