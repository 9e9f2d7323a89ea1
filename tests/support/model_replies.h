#pragma once
// Long language-model replies for the reply parser's tests and benchmark.
#include <QString>

namespace verdolina::testing {

// A review reply of about `size` characters: {"items": [...]} whose texts
// hold braces and placeholders; `sloppy` adds the model's slips (raw line
// breaks inside strings, commas before closing brackets).
inline QString review_items_json(qsizetype size, bool sloppy)
{
    QString body;
    for (int i = 0; body.size() < size; ++i) {
        body += QStringLiteral("{\"n\": %1, \"risk\": \"средний\", \"text\": \"Пункт %1 договора {см. приложение} "
                               "обязывает сторону [ОРГ_1] уплатить неустойку.")
                    .arg(i);
        body += sloppy ? QStringLiteral("\nСрок — 10 дней.\", },") : QStringLiteral(" Срок — 10 дней.\"},");
    }
    body.chop(1);
    return QStringLiteral("{\"items\": [") + body + (sloppy ? QStringLiteral(",]}") : QStringLiteral("]}"));
}

// About `size` characters of brackets, quotes and escapes without one
// balanced value: the worst case of the bracket scan.
inline QString hostile_brackets(qsizetype size)
{
    QString reply;
    while (reply.size() < size)
        reply += QStringLiteral("{[\"x\": {\"y\", [1, }\\\"");
    return reply;
}

} // namespace verdolina::testing
