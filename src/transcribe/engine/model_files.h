#pragma once
// The model folder's files as the speech plugin reads them: the feature
// settings of preprocessor_config.json, config.json, the vocabulary
// (vocabulary.json or .txt, else tokenizer.json), and the header of
// model.bin checked against the file's size before the engine allocates
// anything for it. Every reader has caps on size, depth and count; a file
// outside them is refused as damaged.
#include "transcribe/engine/mel.h"

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace verdolina::speech {

// A refused file; `type` names the failure for the error record.
class ModelFileError : public std::runtime_error {
public:
    ModelFileError(std::string type, const std::string& text)
        : std::runtime_error(text)
        , type(std::move(type))
    {
    }
    std::string type;
};

inline constexpr std::size_t kMaxJsonBytes = 64u << 20; // tokenizer.json of a large model is ~3 MB
inline constexpr int kMaxJsonDepth = 32;
inline constexpr std::size_t kMaxTokens = 1u << 20;
inline constexpr std::size_t kMaxTokenBytes = 1024;
// Frames of one window, the input every Whisper encoder was trained on.
inline constexpr int kWhisperFrames = 3000;

MelConfig parse_preprocessor(const std::string& text);
// config.json: an object whose token lists, when present, are lists of ids.
void check_config(const std::string& text);
std::vector<std::string> parse_vocabulary_json(const std::string& text);
std::vector<std::string> parse_vocabulary_txt(const std::string& text);
// The tokens of tokenizer.json by id: model.vocab and added_tokens.
std::vector<std::string> vocabulary_from_tokenizer(const std::string& text);

struct ModelBinInfo {
    std::uint32_t version = 0;
    std::string model_type; // the model class named in the file, e.g. "WhisperSpec"
    std::uint32_t revision = 0;
    std::uint64_t weight_bytes = 0;
};
// Walks model.bin's header and variable records, skipping the payloads.
ModelBinInfo check_model_bin(std::istream& in, std::uint64_t file_size);

// The bytes of a byte-level BPE token (GPT-2's printable mapping of the 256
// byte values); characters outside the mapping are dropped.
std::string token_bytes(const std::string& token);
// The bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& bytes);

} // namespace verdolina::speech
