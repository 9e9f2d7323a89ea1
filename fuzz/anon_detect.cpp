// Document text is outside data: any text must give spans that lie inside it
// and carry its own characters, and after resolution spans never overlap and
// are a subset of what was found, ordered by start; words broken across
// lines join onto the text's own characters. A matching limit
// (RegexError) escapes and so counts as a crash: no pattern may backtrack
// without bound.
#include "anon/detectors.h"
#include "anon/spans.h"
#include "anon_detect_input.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace verdolina::anon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool hide = false;
    const QString text = fuzzing::decode_input(data, size, hide);
    const std::vector<Span> spans = find_regex_spans(text, hide);
    for (const Span& s : spans)
        if (s.start < 0 || s.start >= s.end || s.end > text.size() || s.value != text.mid(s.start, s.end - s.start))
            std::abort();
    const std::vector<Span> chosen = resolve_overlaps(spans);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (std::find(spans.begin(), spans.end(), chosen[i]) == spans.end())
            std::abort();
        if (i > 0 && (chosen[i - 1].start > chosen[i].start || chosen[i - 1].overlaps(chosen[i])))
            std::abort();
    }
    // Every span found is either chosen or overlaps a chosen one.
    for (const Span& s : spans)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const Span& c) { return c == s || c.overlaps(s); }))
            std::abort();
    // The joined text of broken words maps every character back onto the
    // same character of the text, in order.
    if (const auto j = join_broken_words(text)) {
        if (j->at.size() != static_cast<std::size_t>(j->text.size()) + 1 || j->at.back() != text.size())
            std::abort();
        for (qsizetype i = 0; i < j->text.size(); ++i) {
            const qsizetype at = j->at[static_cast<std::size_t>(i)];
            if (at >= j->at[static_cast<std::size_t>(i) + 1] || text.at(at) != j->text.at(i))
                std::abort();
        }
    }
    if (text.size() <= 200) {
        is_public_body(text);
        is_generic(text);
    }
    return 0;
}
