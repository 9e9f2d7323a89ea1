#pragma once
// A Russian full name as one record, and the tables that the name parser, the
// inflection, the analyser's word tests and the person finder share.
//
// API:
// - PersonName: surname, given name, patronymic (each in the nominative),
//   initials (one upper-case letter, no dot), gender ("masc"/"femn"), the case
//   the mention stood in (`case_`, one of CASES()), a plausibility `score` and
//   free `extra` data. A text field counts as set when it is neither absent
//   nor empty. compatible() tells whether two records can be one person,
//   merge() completes a record from another (never overwriting), display() is the canonical text,
//   to_dict()/from_dict() the stored form (the six name fields only).
// - CASES(), CASE_TO_RU(), RU_TO_CASE(), ROLES(): case grammemes in their
//   order, the placeholder case marks ("рд", "дт", ...) and the name marks.
// - Tok: one token of the person finder; TOKEN_RE(), SPAN_TOKEN_RE() (groups
//   "init" and "word"), HGAP_RE(), HGAP0_RE(): the token and gap patterns.
// Everything is safe to share between threads; patterns are compiled once.
#include "util/json.h"
#include "util/regex.h"

#include <QString>
#include <array>
#include <map>
#include <optional>

namespace verdolina::anon {

struct PersonName {
    std::optional<QString> surname;
    std::optional<QString> name;
    std::optional<QString> patronymic;
    std::optional<QString> name_initial;
    std::optional<QString> patr_initial;
    std::optional<QString> gender;
    QString case_ = QStringLiteral("nomn"); // `case` is a C++ keyword
    double score = 0.0;
    util::Json extra = util::Json::object(); // never read here; left out of to_dict

    // The given name's initial: name_initial, else the first letter of the
    // given name upper-cased, else none. p_init the same for the patronymic.
    std::optional<QString> n_init() const;
    std::optional<QString> p_init() const;
    // The surname in lower case with "ё" as "е": the key surnames compare by.
    std::optional<QString> norm_surname() const;
    // «Иванов Иван Петрович», «Иванов И.П.», «Иванов», «Иван Петрович» or "".
    QString display() const;
    // {"surname", "name", "patronymic", "name_initial", "patr_initial",
    // "gender"} in this order, null where absent.
    util::Json to_dict() const;
    // The six name fields from `map` (absent or non-text: none); the rest default.
    static PersonName from_dict(const util::Json& map);
    // Whether both can denote one person; symmetric.
    bool compatible(const PersonName& other) const;
    // Fills this record's unset surname, given name, patronymic, initials and
    // gender from `other`; every set value stays. A person first met without
    // a surname takes it from a later mention, so restoring keeps it.
    void merge(const PersonName& other);
};

// "nomn", "gent", "datv", "accs", "ablt", "loct".
const std::array<QString, 6>& CASES();
// Case grammeme to the placeholder's case mark; "nomn" maps to none.
const std::map<QString, std::optional<QString>>& CASE_TO_RU();
// Case mark ("им", "рд", "дт", "вн", "тв", "пр") to the case grammeme.
const std::map<QString, QString>& RU_TO_CASE();
// "Surn", "Name", "Patr".
const std::array<QString, 3>& ROLES();

// One token of a line as the person finder reads it with SPAN_TOKEN_RE().
struct Tok {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    bool init = false; // an initial (letter and dot), not a word

    // The first character is an upper-case letter. Every finder asks of
    // every token: the Cyrillic letters of most words are told here, in the
    // caller, and any other character by cap_elsewhere.
    bool cap() const
    {
        if (!text.isEmpty())
            if (const char16_t c = text.front().unicode(); c >= 0x400 && c <= 0x45F)
                return c < 0x430;
        return cap_elsewhere();
    }
    bool cap_elsewhere() const;
    friend bool operator==(const Tok&, const Tok&) = default;
};

// The parser's name token: a capital, letters, at most one hyphenated part,
// an optional final dot.
const util::Regex& TOKEN_RE();
// An initial (group "init": a Cyrillic capital and a dot, no letter before,
// or a capital after such an initial that no letter, digit or dot follows,
// its dot left out) or a word (group "word": letters joined by single
// hyphens).
const util::Regex& SPAN_TOKEN_RE();
// One or more / zero or more spaces, tabs or no-break spaces.
const util::Regex& HGAP_RE();
const util::Regex& HGAP0_RE();

} // namespace verdolina::anon
