#pragma once
// Stand-in for the shared name record and tables until their own header is
// on main; only what the name parsing, inflection and finder read.
#include <QString>
#include <QStringList>
#include <array>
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

inline const std::array<QString, 6> CASES = {QStringLiteral("nomn"), QStringLiteral("gent"), QStringLiteral("datv"),
                                             QStringLiteral("accs"), QStringLiteral("ablt"), QStringLiteral("loct")};

inline std::optional<QString> ru_to_case(const QString& mark)
{
    static const QStringList ru = {"им", "рд", "дт", "вн", "тв", "пр"};
    const auto i = ru.indexOf(mark);
    return i < 0 ? std::nullopt : std::optional<QString>(CASES[static_cast<std::size_t>(i)]);
}

struct Tok {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    bool init = false;
};

inline const util::Regex& TOKEN_RE()
{
    static const util::Regex re(QStringLiteral("[А-ЯЁA-Z][А-ЯЁA-Zа-яёa-z]*(?:-[А-ЯЁA-Z]?[А-ЯЁA-Zа-яёa-z]+)?\\.?"));
    return re;
}
inline const util::Regex& SPAN_TOKEN_RE()
{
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
    static const util::Regex re(QStringLiteral("[ \\t\\x{00a0}]*"));
    return re;
}

}  // namespace verdolina::anon
