#pragma once
// The one way document and model text is matched: PCRE2's 16-bit library on
// QString, with UTF and Unicode properties (so \w, \d, \s and \b take their
// full Unicode meaning) and JIT. A pattern is compiled once and shared
// read-only between threads. A match that hits a limit raises RegexError:
// detection fails closed instead of silently finding nothing.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "util/c_ptr.h"
#include "util/error.h"

namespace verdolina::util {

// Whether the matcher's \s takes `c`: a separator, an ASCII control from
// tab to carriage return, the next-line control or the Mongolian vowel
// separator (its horizontal and vertical blanks).
inline bool regex_space(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || (u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0x180E)
        return true;
    if (u < 0x80)
        return false;
    const QChar::Category k = c.category();
    return k == QChar::Separator_Space || k == QChar::Separator_Line || k == QChar::Separator_Paragraph;
}

class RegexError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "RegexError"; }
};

class RegexMatch {
public:
    // Span of group `i` (0 is the whole match); -1 when the group did not take
    // part or the pattern has none of that number or name.
    qsizetype start(int i = 0) const { return i >= 0 && i < pairs_ ? offsets()[2 * i] : -1; }
    qsizetype end(int i = 0) const { return i >= 0 && i < pairs_ ? offsets()[2 * i + 1] : -1; }
    qsizetype start(const QString& name) const { return start(group_index(name)); }
    qsizetype end(const QString& name) const { return end(group_index(name)); }
    bool matched(int i) const { return i < groups() && offsets()[2 * i] >= 0; }
    bool matched(const QString& name) const;
    // Text of a group; empty when it did not take part.
    QString group(int i = 0) const;
    QString group(const QString& name) const;
    int groups() const { return pairs_; }

private:
    friend class Regex;
    int group_index(const QString& name) const;
    const qsizetype* offsets() const { return pairs_ <= kInlinePairs ? inline_ : more_.data(); }
    qsizetype* offsets() { return pairs_ <= kInlinePairs ? inline_ : more_.data(); }
    QString subject_;  // shared, not copied: a match outlives a temporary subject
    const class Regex* re_ = nullptr;
    // Start and end of each group, -1 for none: in place for most patterns,
    // so that a match costs no allocation of its own.
    static constexpr int kInlinePairs = 4;
    int pairs_ = 0;
    qsizetype inline_[2 * kInlinePairs] = {};
    std::vector<qsizetype> more_;
};

class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = PCRE2_CASELESS,
        MultiLine = PCRE2_MULTILINE,
        DotAll = PCRE2_DOTALL,
        Extended = PCRE2_EXTENDED,
        // Needed by search_starting_by.
        StartLimit = PCRE2_USE_OFFSET_LIMIT,
    };

    // Throws RegexError when the pattern does not compile.
    explicit Regex(const QString& pattern, unsigned options = None);
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;
    ~Regex();

    // The first match at or after `from`.
    std::optional<RegexMatch> search(const QString& subject, qsizetype from = 0) const;
    // The first match at or after `from` that starts no later than
    // `last_start`; the pattern must be compiled with StartLimit. The matcher
    // gives up at `last_start` instead of trying every later start.
    std::optional<RegexMatch> search_starting_by(const QString& subject, qsizetype from, qsizetype last_start) const;
    // A match that starts exactly at `pos`.
    std::optional<RegexMatch> match_at(const QString& subject, qsizetype pos = 0) const;
    // A match of the whole subject.
    std::optional<RegexMatch> full_match(const QString& subject) const;
    bool contains(const QString& subject) const { return search(subject).has_value(); }

    // Every non-overlapping match from left to right; an empty match never
    // repeats at the same place.
    std::vector<RegexMatch> find_all(const QString& subject) const;
    // The matches of find_all handed to `use` one by one (as RegexMatch&&),
    // none kept: a long text's matches need not all be held at once.
    template <class Use>
    void for_each_match(const QString& subject, Use&& use) const;
    // Each match replaced by what `repl` returns for it.
    QString sub(const QString& subject, const std::function<QString(const RegexMatch&)>& repl) const;
    // Each match replaced by fixed text (no group references).
    QString sub(const QString& subject, const QString& replacement) const;
    // The pieces between matches.
    QStringList split(const QString& subject) const;

    const QString& pattern() const { return pattern_; }
    int group_index(const QString& name) const;

private:
    std::optional<RegexMatch> run(const QString& subject, qsizetype pos, uint32_t flags,
                                  PCRE2_SIZE last_start = PCRE2_UNSET) const;
    // The pattern compiled anchored, for matches at one place: the compiled
    // code takes no anchoring at match time, which would leave such matches
    // to the interpreter. Compiled on first use; null when it cannot be.
    const pcre2_code* anchored_code() const;

    QString pattern_;
    unsigned options_ = None;
    CPtr<pcre2_code, pcre2_code_free> code_;
    mutable std::atomic<pcre2_code*> anchored_ {nullptr};
    mutable std::atomic<bool> anchored_tried_ {false};
    bool jit_ = false;
    uint32_t pairs_ = 1;  // the groups and the whole match
};

template <class Use>
void Regex::for_each_match(const QString& subject, Use&& use) const
{
    qsizetype pos = 0;
    const qsizetype n = subject.size();
    while (pos <= n) {
        auto m = run(subject, pos, 0);
        if (!m)
            break;
        if (m->end() == m->start()) {
            // An empty match: keep it, then look for a non-empty match at the
            // same place before stepping one code point on.
            const qsizetype at = m->start();
            use(std::move(*m));
            auto again = run(subject, at, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED);
            if (again) {
                pos = again->end();
                use(std::move(*again));
                continue;
            }
            pos = at + 1;
            if (pos < n && subject.at(pos - 1).isHighSurrogate() && subject.at(pos).isLowSurrogate())
                ++pos;
            continue;
        }
        pos = m->end();
        use(std::move(*m));
    }
}

// The white space of util::is_space as a pattern's character class: \s with
// Unicode properties leaves out U+001C..U+001F and U+0085, which the stored
// formats treat as space.
inline const QString SPACE_CLASS = QStringLiteral("[\\s\\x{1c}-\\x{1f}\\x{85}]");

// A literal text escaped for use inside a pattern.
QString regex_escape(const QString& literal);

}  // namespace verdolina::util
