#pragma once
// Shell-style wildcards over a whole text, and the ignore-file rules built on
// them. "*" matches any run of characters, "/" and the empty run included;
// "?" exactly one character; "[...]" one character of a set, with ranges and
// a leading "!" for the complement; a "[" without a closing "]" is itself.
// Every other character matches only itself.
//
// Matching simulates all positions of the pattern at once, one step per
// character of the text: time grows with text length times pattern length
// and never explodes on patterns such as "*a*a*a*a*b".
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace verdolina::scanner {

class GlobPattern {
public:
    explicit GlobPattern(const QString& pattern);
    bool matches(const QString& text) const;
    bool matches(const std::u32string& text) const;

private:
    struct Token {
        enum Kind { Char, Any, Star, Set, Never } kind = Char;
        char32_t c = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    static Token parse_set(const std::u32string& body);
    bool step_matches(const Token& t, char32_t c) const;

    std::vector<Token> tokens_;
};

// The patterns of a case folder's ignore file, compiled once. A pattern has
// "\" turned into "/" and trailing "/" removed, and both sides compare in
// lower case. It excludes a relative path that it matches whole, whose last
// component it matches, or that lies anywhere below a path it matches.
class IgnoreRules {
public:
    IgnoreRules() = default;
    explicit IgnoreRules(const QStringList& patterns);

    bool matches(const QString& rel) const;
    bool empty() const { return rules_.empty(); }
    const QStringList& patterns() const { return patterns_; }

private:
    struct Rule {
        GlobPattern whole;
        GlobPattern below;
    };
    QStringList patterns_;
    std::vector<Rule> rules_;
};

} // namespace verdolina::scanner
