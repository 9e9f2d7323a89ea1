/*
 * Turns court acts into XML items for a model request, masking leaks in their free text.
 * practice_xml loads the case's saved acts, filters and caps them; practice_block then hands each
 * to item_xml, which joins the attributes, the excerpt and, when asked, the ranking's texts.
 */
#include "practice/context_block.h"

#include "anon/leaks.h"
#include "practice/store.h"
#include "tasks/context.h"
#include "util/text.h"

#include <algorithm>

namespace verdolina::practice {

QString mask_leaks(const std::optional<QString>& text)
{
    QString out = text.value_or(QString());
    std::vector<anon::Leak> leaks = anon::find_leaks(out);
    std::erase_if(leaks, [](const anon::Leak& l) { return !l.blocking; });
    // Replaced from the end backwards: MASK may differ in length from the leak, and an early
    // replacement would shift the offsets of later ones.
    std::sort(leaks.begin(), leaks.end(), [](const anon::Leak& x, const anon::Leak& y) { return x.start > y.start; });
    for (const anon::Leak& l : leaks)
        out.replace(l.start, l.end - l.start, MASK);
    return out;
}

QString item_xml(const Act& a, bool with_analysis)
{
    const QString attrs[] = { a.id, a.court, a.date, a.case_no, a.act_type.value_or(QString()), a.title };
    const char* const names[] = { "id", "court", "date", "case_no", "act_type", "title" };
    QStringList parts;
    // The two arrays run in parallel and 6 is their length; a new attribute needs an entry in both
    // and a new bound.
    for (int i = 0; i < 6; ++i)
        parts << QLatin1String(names[i]) + u'=' + tasks::quoteattr(attrs[i]);
    QString body = mask_leaks(util::strip(a.text_excerpt));
    if (with_analysis && a.analyzed()) {
        QStringList lines { QStringLiteral("Релевантность для дела: ") + *a.relevance + u'.' };
        if (a.court_conclusion && !a.court_conclusion->isEmpty())
            lines << QStringLiteral("Вывод суда: ") + mask_leaks(a.court_conclusion);
        if (a.how_to_use && !a.how_to_use->isEmpty())
            lines << QStringLiteral("Как использовать: ") + mask_leaks(a.how_to_use);
        body = (body.isEmpty() ? QString() : body + u'\n') + lines.join(u'\n');
    }
    // Escaping comes last, so the leak search above sees the text without entities.
    return QStringLiteral("<item ") + parts.join(u' ') + QStringLiteral(" verified=\"")
        + (a.verified ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("\">") + tasks::escape(body)
        + QStringLiteral("</item>");
}

QString practice_block(const std::vector<Act>& acts, bool with_analysis)
{
    QStringList items;
    for (const Act& a : acts)
        items << item_xml(a, with_analysis);
    return items.join(u'\n');
}

std::optional<QString> practice_xml(storage::Database& db, std::optional<std::int64_t> case_id)
{
    std::vector<Act> acts = saved_acts(db, case_id);
    std::erase_if(acts, [](const Act& a) { return !a.verified && a.origin != u"upload"; });
    // Tested after the filter, so a case with nothing but excluded acts counts as having no
    // practice.
    if (acts.empty())
        return std::nullopt;
    // Cut after the filter too, so excluded acts use up none of the limit.
    if (acts.size() > static_cast<std::size_t>(CONTEXT_LIMIT))
        acts.resize(CONTEXT_LIMIT);
    return practice_block(acts, true);
}

} // namespace verdolina::practice
