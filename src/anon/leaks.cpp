#include "anon/leaks.h"

#include <QStringList>
#include <algorithm>
#include <set>

#include "anon/detectors.h"
#include "anon/spans.h"
#include "anon/entity.h"

namespace verdolina::anon {

namespace {

QString leak_message(const std::vector<Leak>& leaks)
{
    std::set<QString> labels;
    for (const Leak& l : leaks)
        if (l.blocking)
            labels.insert(l.category);
    // Code-point order of the labels, which QString's order gives for them.
    QStringList sorted(labels.begin(), labels.end());
    return QStringLiteral("Отправка заблокирована: в тексте найдены незамаскированные данные (") + sorted.join(u", ")
        + QStringLiteral("). Скройте их в предпросмотре.");
}

}  // namespace

LeakDetected::LeakDetected(std::vector<Leak> leaks) : Error(leak_message(leaks)), leaks_(std::move(leaks)) {}

std::vector<Leak> find_leaks(const QString& text, bool hide_case_numbers)
{
    // Blanks of the same length keep every other character where it was; a
    // role the user wrote into a placeholder is searched like the rest.
    QString masked = text;
    for (const util::RegexMatch& m : PLACEHOLDER_RE().find_all(text))
        for (const auto& [start, end] : hidden_parts(m))
            masked.replace(start, end - start, QString(end - start, u' '));
    std::vector<Leak> out;
    for (const Span& sp : resolve_overlaps(find_regex_spans(masked, hide_case_numbers)))
        out.push_back(Leak{sp.start, sp.end, sp.category, BLOCKING_CATEGORIES.contains(sp.category)});
    return out;
}

std::vector<Leak> ensure_no_leaks(const QString& text)
{
    std::vector<Leak> leaks = find_leaks(text, false);
    if (std::any_of(leaks.begin(), leaks.end(), [](const Leak& l) { return l.blocking; }))
        throw LeakDetected(std::move(leaks));
    return leaks;
}

}  // namespace verdolina::anon
