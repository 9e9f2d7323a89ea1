/*
 * Matches relative paths against wildcard ignore patterns. A GlobPattern is compiled once into
 * tokens, with parse_set() handling bracket sets, and matching then follows all possible token
 * positions at once instead of backtracking, so many stars cannot make it explode. IgnoreRules
 * compiles two patterns per rule, one for the entry itself and one for what lies below it. Case is
 * folded there, on both the rule and the path; GlobPattern itself compares exactly.
 */
#include "scanner/glob.h"

#include "util/text.h"

namespace verdolina::scanner {

namespace {

// Works on whole code points, so that "?" or a set takes a character outside the basic plane as
// one, not as two surrogates.
std::u32string code_points(const QString& s)
{
    std::u32string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

} // namespace

// The set between the brackets, as the classic translation of wildcards to
// regular expressions reads it: a "-" right after "[" or "[!" is literal,
// other "-" split the body into chunks and join the last character of one
// chunk to the first of the next as a range; a final "-" is literal; a
// range whose ends are reversed drops out together with its ends.
GlobPattern::Token GlobPattern::parse_set(const std::u32string& body)
{
    Token t;
    t.kind = Token::Set;
    const std::size_t n = body.size();
    std::vector<std::u32string> chunks;
    std::size_t i = 0;
    // The search starts past the first member, which keeps a leading "-" literal. After a split it
    // resumes at dash + 3, past the range's end and the character after it: "a-c-e" gives the
    // chunks "a" and "c-e", hence the range a to c, a literal "-" and "e".
    std::size_t k = (n > 0 && body[0] == U'!') ? 2 : 1;
    for (;;) {
        const std::size_t dash = k < n ? body.find(U'-', k) : std::u32string::npos;
        if (dash == std::u32string::npos)
            break;
        chunks.push_back(body.substr(i, dash - i));
        i = dash + 1;
        k = dash + 3;
    }
    const std::u32string last = body.substr(std::min(i, n));
    if (!last.empty())
        chunks.push_back(last);
    else if (!chunks.empty())
        chunks.back().push_back(U'-');
    else
        chunks.push_back(U"-"); // unreachable for a non-empty body; kept total
    // Goes from the right so that a merged chunk is compared again with its left neighbour. For
    // "z-a" both ends vanish and one empty chunk remains, which makes the set match nothing.
    for (std::size_t j = chunks.size() - 1; j > 0; --j) {
        if (!chunks[j - 1].empty() && !chunks[j].empty() && chunks[j - 1].back() > chunks[j].front()) {
            chunks[j - 1] = chunks[j - 1].substr(0, chunks[j - 1].size() - 1) + chunks[j].substr(1);
            chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
    // Items: a character, or a range operator between two chunks.
    struct Item {
        char32_t c;
        bool op;
    };
    std::vector<Item> items;
    for (std::size_t j = 0; j < chunks.size(); ++j) {
        if (j > 0)
            items.push_back({ 0, true });
        for (char32_t c : chunks[j])
            items.push_back({ c, false });
    }
    std::size_t start = 0;
    if (!items.empty() && !items[0].op && items[0].c == U'!') {
        t.negated = true;
        start = 1;
    }
    if (items.size() == start || (items.size() == start + 1 && items[start].op)) {
        // "[]"-like empty sets: nothing matches; "[!]" matches any character.
        t.kind = t.negated ? Token::Any : Token::Never;
        if (items.size() == start + 1) // a lone operator is a literal "-"
            t.kind = Token::Set, t.ranges.push_back({ U'-', U'-' });
        return t;
    }
    for (std::size_t j = start; j < items.size(); ++j) {
        if (items[j].op) {
            t.ranges.push_back({ U'-', U'-' });
            continue;
        }
        // A range takes three items, so j skips two here and the loop's own step takes it past the
        // third.
        if (j + 2 < items.size() && items[j + 1].op && !items[j + 2].op) {
            t.ranges.push_back({ items[j].c, items[j + 2].c });
            j += 2;
            continue;
        }
        t.ranges.push_back({ items[j].c, items[j].c });
    }
    return t;
}

GlobPattern::GlobPattern(const QString& pattern)
{
    const std::u32string p = code_points(pattern);
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n;) {
        const char32_t c = p[i++];
        if (c == U'*') {
            // Adjacent stars mean the same as one, so "**" adds a single token and no extra state.
            if (tokens_.empty() || tokens_.back().kind != Token::Star)
                tokens_.push_back(Token { Token::Star, 0, false, {} });
        } else if (c == U'?') {
            tokens_.push_back(Token { Token::Any, 0, false, {} });
        } else if (c == U'[') {
            std::size_t j = i;
            if (j < n && p[j] == U'!')
                ++j;
            // A "]" directly after "[" or "[!" is a member, not the end: "[]a]" is the set of "]"
            // and "a". The body given to parse_set() is therefore never empty.
            if (j < n && p[j] == U']')
                ++j;
            while (j < n && p[j] != U']')
                ++j;
            // Without a closing bracket "[" stands for itself. `i` stays just behind it, so "[ab"
            // becomes three literal characters.
            if (j >= n) {
                tokens_.push_back(Token { Token::Char, U'[', false, {} });
            } else {
                tokens_.push_back(parse_set(p.substr(i, j - i)));
                i = j + 1;
            }
        } else {
            tokens_.push_back(Token { Token::Char, c, false, {} });
        }
    }
}

bool GlobPattern::step_matches(const Token& t, char32_t c) const
{
    switch (t.kind) {
    case Token::Char:
        return t.c == c;
    case Token::Any:
        // "/" gets no special treatment here or under a star, so "*.tmp" also matches "a/b.tmp".
        return true;
    case Token::Set: {
        bool in = false;
        for (const auto& [lo, hi] : t.ranges)
            if (c >= lo && c <= hi) {
                in = true;
                break;
            }
        return in != t.negated;
    }
    // Stars are handled in matches(), which keeps their state alive itself.
    case Token::Star:
    case Token::Never:
        return false;
    }
    return false;
}

bool GlobPattern::matches(const QString& text) const
{
    return matches(code_points(text));
}

bool GlobPattern::matches(const std::u32string& text) const
{
    const std::size_t m = tokens_.size();
    // State i: the first i tokens have matched what was read so far.
    std::vector<char> cur(m + 1, 0), next(m + 1, 0);
    // A star may match nothing, so reaching it also reaches the state behind it. Ascending order
    // carries this on within a single pass.
    auto close = [&](std::vector<char>& s) {
        for (std::size_t i = 0; i < m; ++i)
            if (s[i] && tokens_[i].kind == Token::Star)
                s[i + 1] = 1;
    };
    cur[0] = 1;
    close(cur);
    for (char32_t c : text) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < m; ++i) {
            if (!cur[i])
                continue;
            if (tokens_[i].kind == Token::Star) {
                // The star consumes the character and stays; close() then adds the state after it.
                // With "a*b" and "axb" the live states go {0}, {1,2}, {1,2}, {1,2,3}, and state 3
                // is the full match.
                next[i] = 1;
                any = true;
            } else if (step_matches(tokens_[i], c)) {
                next[i + 1] = 1;
                any = true;
            }
        }
        // With no live state left, further characters cannot revive one.
        if (!any)
            return false;
        close(next);
        cur.swap(next);
    }
    // The pattern must cover the entire text; reaching the last state earlier is not enough.
    return cur[m] != 0;
}

IgnoreRules::IgnoreRules(const QStringList& patterns)
    : patterns_(patterns)
{
    for (const QString& raw : patterns) {
        QString pat = raw;
        pat.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (pat.endsWith(QLatin1Char('/')))
            pat.chop(1);
        pat = util::lower(pat);
        rules_.push_back({ GlobPattern(pat), GlobPattern(pat + QStringLiteral("/*")) });
    }
}

bool IgnoreRules::matches(const QString& rel) const
{
    if (rules_.empty())
        return false;
    const QString low = util::lower(rel);
    const std::u32string whole = code_points(low);
    const std::u32string name = code_points(low.mid(low.lastIndexOf(QLatin1Char('/')) + 1));
    for (const auto& r : rules_)
        if (r.whole.matches(whole) || r.whole.matches(name) || r.below.matches(whole))
            return true;
    return false;
}

} // namespace verdolina::scanner
