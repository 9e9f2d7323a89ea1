// Any text, as a document may hold it, through the named-entity recogniser
// (with small chunks, so cuts fall everywhere), the person finders, the
// joining of names broken between lines and the name parser and inflection. Every span must lie inside the text and carry
// its own characters.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "anon/names.h"
#include "anon/ner.h"

using namespace verdolina::anon;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void check_pairs(const QString& text, const std::vector<OffsetPair>& pairs)
{
    for (const auto& [s, e] : pairs)
        check(0 <= s && s <= e && e <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype chunk = 16 + (size ? data[0] % 64 : 0);
    for (const NerSpan& s : extract(text, chunk)) {
        check(0 <= s.start && s.start <= s.end && s.end <= text.size());
        check(s.text == text.mid(s.start, s.end - s.start));
        check(s.type == u"PER" || s.type == u"ORG" || s.type == u"LOC");
    }
    check_pairs(text, find_person_spans(text));
    // Names broken between lines are joined in place: only line breaks and
    // the blanks around them change, never the length.
    if (const auto joined = join_name_lines(text)) {
        check(joined->size() == text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            check(joined->at(i) == text.at(i) || (joined->at(i) == u' ' && text.at(i).isSpace()));
    }
    const qsizetype a = size > 1 ? data[1] % (text.size() + 1) : 0;
    const qsizetype b = a + (size > 2 ? data[2] : text.size());
    check_pairs(text, refine_person_span(text, a, b));
    const auto readings = parse_person(text.left(60));
    if (!readings.empty())
        all_forms(readings.front());  // every case of every part
    return 0;
}
