#pragma once
// The words of the morphology dictionary's words.dawg, for benchmarks and
// for checks run over the whole word list.
//
//   std::vector<QString> ws = dictionary_words(dir);        // every word
//   std::vector<QString> some = dictionary_words(dir, 97);  // every 97th
//
// Words come in the dictionary's key order, each once, in lower case as the
// dictionary spells them (with «ё» where it has one).
#include <dawgdic/completer.h>
#include <dawgdic/dictionary.h>
#include <dawgdic/guide.h>

#include "scanner/codepage.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace verdolina::testing {

inline std::vector<QString> dictionary_words(const std::filesystem::path& dir, std::size_t stride = 1)
{
    std::ifstream in(dir / "words.dawg", std::ios::binary);
    dawgdic::Dictionary dic;
    dawgdic::Guide guide;
    if (!in || !dic.Read(&in) || !guide.Read(&in))
        throw std::runtime_error("words.dawg cannot be read");
    std::vector<QString> out;
    std::string last;
    std::size_t seen = 0;
    dawgdic::Completer completer(dic, guide);
    completer.Start(dic.root());
    while (completer.Next()) {
        const std::string_view key(completer.key(), completer.length());
        const std::string_view word = key.substr(0, key.find('\x01'));
        if (word == last)
            continue;
        last = word;
        if (seen++ % stride == 0)
            out.push_back(scanner::decode_cp1251(QByteArrayView(word.data(), static_cast<qsizetype>(word.size()))));
    }
    return out;
}

}  // namespace verdolina::testing
