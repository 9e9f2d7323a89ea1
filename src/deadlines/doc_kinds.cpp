/*
 * Holds the table of document kinds with their labels and guesses a kind from free text. The guess
 * is a plain substring search over a second, ordered table whose keys must also occur in
 * DOC_KINDS, or doc_kind_label would return an empty label for the result. Both tables are built
 * once, on first use, and do not change afterwards.
 */
#include "deadlines/doc_kinds.h"

#include "util/text.h"

namespace verdolina::deadlines {

const std::vector<std::pair<QString, QString>>& DOC_KINDS()
{
    static const std::vector<std::pair<QString, QString>> kinds = {
        { QStringLiteral("decision"), QStringLiteral("Решение суда") },
        { QStringLiteral("ruling"), QStringLiteral("Определение суда") },
        { QStringLiteral("resolution"), QStringLiteral("Постановление суда") },
        { QStringLiteral("appeal_ruling"), QStringLiteral("Апелляционное определение (постановление)") },
        { QStringLiteral("verdict"), QStringLiteral("Приговор") },
        { QStringLiteral("claim"), QStringLiteral("Претензия") },
        { QStringLiteral("decision_copy"), QStringLiteral("Получение копии решения (приговора)") },
        { QStringLiteral("other"), QStringLiteral("Иное") },
    };
    return kinds;
}

QString label_in(const std::vector<std::pair<QString, QString>>& table, const QString& key, const QString& fallback)
{
    // A linear search in which the first entry wins if a key occurs twice.
    for (const auto& [k, label] : table)
        if (k == key)
            return label;
    return fallback;
}

QString doc_kind_label(const QString& kind)
{
    return label_in(DOC_KINDS(), kind);
}

std::optional<QString> kind_from_doc_type(
    const std::optional<QString>& doc_type, const std::optional<QString>& file_name)
{
    // Order matters: the more specific phrases come before the words they contain.
    static const std::vector<std::pair<QString, QStringList>> needles = {
        { QStringLiteral("appeal_ruling"),
            { QStringLiteral("апелляционное определение"), QStringLiteral("апелляционное постановление"),
                QStringLiteral("постановление апелляц"), QStringLiteral("определение апелляц") } },
        { QStringLiteral("verdict"), { QStringLiteral("приговор") } },
        { QStringLiteral("decision_copy"),
            { QStringLiteral("копия решения"), QStringLiteral("получение копии"), QStringLiteral("копии решения"),
                QStringLiteral("копия приговора") } },
        { QStringLiteral("decision"), { QStringLiteral("решение") } },
        { QStringLiteral("resolution"), { QStringLiteral("постановление") } },
        { QStringLiteral("ruling"), { QStringLiteral("определение") } },
        { QStringLiteral("claim"), { QStringLiteral("претензи") } },
    };
    // Type and name are searched as one text, so a needle from an earlier row found in the file
    // name beats a later one in the type: «Решение» with «приговор.pdf» gives "verdict".
    QString text = util::lower(doc_type.value_or(QString()) + QLatin1Char(' ') + file_name.value_or(QString()));
    text.replace(u'ё', u'е').replace(u'_', u' ');
    // The joining blank is there even when both parts are absent, so a plain isEmpty would not
    // catch that.
    if (util::strip(text).isEmpty())
        return std::nullopt;
    for (const auto& [kind, words] : needles)
        for (const QString& w : words)
            if (text.contains(w))
                return kind;
    return std::nullopt;
}

} // namespace verdolina::deadlines
