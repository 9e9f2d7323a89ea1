// Any bytes as one of the speech model's files, the first byte choosing
// which: preprocessor_config.json, config.json, vocabulary.json or .txt,
// tokenizer.json, or model.bin's header. Each either reads cleanly within
// its caps or refuses the file as damaged; never a crash. Token bytes always
// come out as valid UTF-8.
#include "transcribe/engine/model_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace verdolina::speech;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 6) {
        case 0: {
            const MelConfig c = parse_preprocessor(text);
            if (c.n_fft % 2 || c.hop < 1 || c.hop > c.n_fft || c.n_mels < 1 || c.sample_rate != 16000)
                std::abort();
            break;
        }
        case 1:
            check_config(text);
            break;
        case 2:
        case 3: {
            const auto tokens = data[0] % 6 == 2 ? parse_vocabulary_json(text) : parse_vocabulary_txt(text);
            if (tokens.empty() || tokens.size() > kMaxTokens)
                std::abort();
            std::string bytes;
            for (const auto& t : tokens) {
                if (t.size() > kMaxTokenBytes)
                    std::abort();
                bytes += token_bytes(t);
            }
            const std::string utf8 = valid_utf8(bytes);
            if (valid_utf8(utf8) != utf8)
                std::abort();
            break;
        }
        case 4:
            if (vocabulary_from_tokenizer(text).empty())
                std::abort();
            break;
        default: {
            std::istringstream in(text);
            const ModelBinInfo info = check_model_bin(in, text.size());
            if (info.weight_bytes > text.size())
                std::abort();
        }
        }
    } catch (const ModelFileError&) {
    }
    return 0;
}
