/*
 * Holds one parsed person name with its case and score, plus the constant tables and patterns for
 * splitting text into name tokens. Each table or pattern is a function-local static, built once on
 * its first call, even with several threads, and then shared by reference. The initials are worked
 * out from the record's fields on each call and never stored.
 */
#pragma once
// Stand-in for the shared name record and tables until their own header is
// on main; only what the name parsing, inflection and finder read.
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

#include "util/json.h"
#include "util/regex.h"

namespace verdolina::anon {

struct PersonName {
    std::optional<QString> surname;
    std::optional<QString> name;
    std::optional<QString> patronymic;
    std::optional<QString> name_initial;
    std::optional<QString> patr_initial;
    std::optional<QString> gender;
    QString case_ = QStringLiteral("nomn");
    double score = 0.0;
    util::Json extra = util::Json::object();

    // A stored initial wins and is returned unchanged; otherwise «анна» gives «А», with no dot. An
    // empty string counts as absent.
    std::optional<QString> n_init() const
    {
        if (name_initial && !name_initial->isEmpty())
            return name_initial;
        if (name && !name->isEmpty())
            return name->left(1).toUpper();
        return std::nullopt;
    }
    std::optional<QString> p_init() const
    {
        if (patr_initial && !patr_initial->isEmpty())
            return patr_initial;
        if (patronymic && !patronymic->isEmpty())
            return patronymic->left(1).toUpper();
        return std::nullopt;
    }
};

inline const std::array<QString, 6>& CASES()
{
    static const std::array<QString, 6> c = {QStringLiteral("nomn"), QStringLiteral("gent"), QStringLiteral("datv"),
                                             QStringLiteral("accs"), QStringLiteral("ablt"), QStringLiteral("loct")};
    return c;
}

inline const std::map<QString, QString>& RU_TO_CASE()
{
    static const std::map<QString, QString> m = {{"им", "nomn"}, {"рд", "gent"}, {"дт", "datv"},
                                                 {"вн", "accs"}, {"тв", "ablt"}, {"пр", "loct"}};
    return m;
}

struct Tok {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    bool init = false;
    bool cap() const { return !text.isEmpty() && text.at(0).isUpper(); }
};

inline const util::Regex& TOKEN_RE()
{
    // A closing dot belongs to the match, so «И.» and a sentence's last «Иванов.» both keep it.
    static const util::Regex re(QStringLiteral("[А-ЯЁA-Z][А-ЯЁA-Zа-яёa-z]*(?:-[А-ЯЁA-Z]?[А-ЯЁA-Zа-яёa-z]+)?\\.?"));
    return re;
}
inline const util::Regex& SPAN_TOKEN_RE()
{
    // The initial is tried before the word: «А.Б. Петров» gives «А.», «Б.», «Петров», where the
    // other order would lose the dots.
    static const util::Regex re(QStringLiteral(
        "(?P<init>(?<![А-ЯЁа-яёA-Za-z])[А-ЯЁ]\\.)|(?P<word>[А-ЯЁA-Zа-яёa-z]+(?:-[А-ЯЁA-Zа-яёa-z]+)*)"));
    return re;
}
inline const util::Regex& HGAP_RE()
{
    static const util::Regex re(QStringLiteral("[ \\t\\x{00a0}]+"));
    return re;
}
inline const util::Regex& HGAP0_RE()
{
    // Also matches an empty gap, as inside «А.Б.»; like HGAP_RE, it stops at a line feed.
    static const util::Regex re(QStringLiteral("[ \\t\\x{00a0}]*"));
    return re;
}

}  // namespace verdolina::anon
