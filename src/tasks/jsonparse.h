#pragma once
// Tolerant reading of language-model replies. The model is asked for JSON but
// wraps it in fences, surrounds it with prose, leaves trailing commas or puts
// raw line breaks into strings; parse_model_json finds the value anyway.
// restore_deep puts real values back into every string of a parsed reply.
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace verdolina::tasks {

// A candidate nested deeper than the reader allows. Not a syntax error: it
// reaches the caller instead of being taken as "no value".
class JsonTooDeep : public Error {
public:
    JsonTooDeep()
        : Error(QStringLiteral("JSON nested too deeply"))
    {
    }
    const char* type_name() const noexcept override { return "JsonTooDeep"; }
};

struct ParseLimits {
    // Deepest nesting of objects and arrays the reader accepts.
    int max_depth = 512;
    // Work the bracket scan may do before it gives up with no value, in
    // characters read: every candidate tried counts its length, every pass
    // of the shared scan the characters it covers. A hostile reply full of
    // brackets would otherwise cost time that grows with the square of its
    // length; counting work, not time, gives one reply the same result on
    // every machine. A sound reply needs about its own length; this is 80
    // times a 200 KB reply.
    std::int64_t scan_budget = 16'000'000;
};

// The first JSON value in the reply that is not null, or nothing. A null
// QString stands for no reply. Throws JsonTooDeep for a candidate nested
// beyond limits.max_depth.
std::optional<util::Json> parse_model_json(const QString& text, const ParseLimits& limits = {});

// The object or list a reply is made of, judged by its look, or nothing
// for prose: the reply opens with "{" or "[" (after blanks) and the value
// that begins there parses, or a fenced block parses; either way the value
// outweighs the words around it. A bracketed fragment inside prose ("[1]"),
// or a fence that quotes text, leaves the reply prose. Throws JsonTooDeep
// as parse_model_json does.
std::optional<util::Json> structured_reply(const QString& text, const ParseLimits& limits = {});

// A new value of the same shape with `restore` applied to every string; keys,
// numbers, booleans and null are kept. Whatever `restore` throws passes on.
util::Json restore_deep(const util::Json& value, const std::function<QString(const QString&)>& restore);

namespace detail {

// One candidate tried strictly, after the trailing-comma repair, and after
// the repair with raw control characters allowed in strings; nothing when
// all three fail or the value is null.
std::optional<util::Json> try_candidate(const QString& s, int max_depth);

// The balanced candidate that begins with the brace or bracket at `start`:
// the text through the closing character that brings the depth back to 0,
// counting only that kind of bracket and skipping JSON strings. Nothing when
// the text ends first. The plain definition, one scan from `start`.
std::optional<QString> balanced(const QString& text, qsizetype start);

// The same answers for every start of one text, sharing the scans: a scan
// that starts outside a string follows any earlier scan that is outside a
// string at that place, so a few passes serve every start.
class BalancedScanner {
public:
    explicit BalancedScanner(const QString& text)
        : text_(text)
    {
    }
    // Index of the closing character, or -1.
    qsizetype close_of(qsizetype start);
    // Characters covered by the passes built so far.
    std::int64_t work() const { return work_; }

private:
    struct Pass {
        qsizetype from = 0;
        std::vector<bool> outside; // per position from `from`: outside a string before it
        std::vector<qsizetype> close; // per position from `from`: its closing index or -1
    };
    Pass build(qsizetype from) const;

    const QString& text_;
    std::vector<Pass> passes_; // most recent last
    std::int64_t work_ = 0;
};

} // namespace detail

} // namespace verdolina::tasks
