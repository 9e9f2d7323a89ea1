/*
 * Converts court acts between JSON and the Act record, merges ranking replies into them, and
 * renders them as citation lines and clipboard text. from_dict and to_dict are the two directions
 * of the stored form. apply_rank fills the analysis fields, and the grade it sets then decides the
 * display order in sort_acts and the parts that as_text prints.
 */
#include "practice/act.h"

#include "util/iso_date.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <algorithm>
#include <array>

namespace verdolina::practice {

using util::Json;

namespace {

// to_dict addresses these by position, so a reordering here would write values under the wrong
// keys.
const std::array<const char*, 16> kFields
    = { "id", "court", "date", "case_no", "title", "act_type", "url", "text_excerpt", "verified", "untrusted",
          "relevance", "summary", "court_conclusion", "how_to_use", "saved_id", "origin" };

// A value that util::truthy rejects reads the same as a missing key: an empty text.
QString text_if_filled(const Json& d, const char* key)
{
    auto it = d.find(key);
    if (it == d.end() || !util::truthy(*it))
        return {};
    return util::text_form(*it);
}

// Only a missing key, null, an object or an array counts as absent. There is no truthiness test,
// so the result may hold an empty text; filled() checks for both.
std::optional<QString> optional_text(const Json& d, const char* key)
{
    auto it = d.find(key);
    if (it == d.end() || it->is_null() || it->is_object() || it->is_array())
        return std::nullopt;
    return util::text_form(*it);
}

Json opt(const std::optional<QString>& v)
{
    return v ? Json(v->toStdString()) : Json(nullptr);
}

// 0 for the highest grade to 2 for the lowest; an absent or unknown grade gives 3 and so sorts
// last.
int grade_position(const Act& a)
{
    if (!a.relevance)
        return 3;
    const auto i = RELEVANCE.indexOf(*a.relevance);
    return i < 0 ? 3 : static_cast<int>(i);
}

bool filled(const std::optional<QString>& v)
{
    return v && !v->isEmpty();
}

} // namespace

Act Act::from_dict(const Json& in)
{
    // Anything but an object becomes an empty one, so the lookups below miss and the defaults
    // stand.
    const Json d = in.is_object() ? in : Json::object();
    Act a;
    a.id = text_if_filled(d, "id");
    a.court = text_if_filled(d, "court");
    a.date = text_if_filled(d, "date");
    a.case_no = text_if_filled(d, "case_no");
    a.title = text_if_filled(d, "title");
    a.text_excerpt = text_if_filled(d, "text_excerpt");
    if (auto it = d.find("verified"); it != d.end())
        a.verified = util::truthy(*it);
    if (auto it = d.find("untrusted"); it != d.end())
        a.untrusted = util::truthy(*it);
    a.act_type = optional_text(d, "act_type");
    a.url = optional_text(d, "url");
    a.relevance = optional_text(d, "relevance");
    a.summary = optional_text(d, "summary");
    a.court_conclusion = optional_text(d, "court_conclusion");
    a.how_to_use = optional_text(d, "how_to_use");
    // Only a JSON integer is taken; text or a fraction leaves the field absent.
    if (auto it = d.find("saved_id"); it != d.end() && it->is_number_integer())
        a.saved_id = it->get<std::int64_t>();
    if (auto o = optional_text(d, "origin"))
        a.origin = *o;
    return a;
}

Json Act::to_dict() const
{
    Json d = Json::object();
    d[kFields[0]] = id.toStdString();
    d[kFields[1]] = court.toStdString();
    d[kFields[2]] = date.toStdString();
    d[kFields[3]] = case_no.toStdString();
    d[kFields[4]] = title.toStdString();
    d[kFields[5]] = opt(act_type);
    d[kFields[6]] = opt(url);
    d[kFields[7]] = text_excerpt.toStdString();
    d[kFields[8]] = verified;
    d[kFields[9]] = untrusted;
    d[kFields[10]] = opt(relevance);
    d[kFields[11]] = opt(summary);
    d[kFields[12]] = opt(court_conclusion);
    d[kFields[13]] = opt(how_to_use);
    d[kFields[14]] = saved_id ? Json(*saved_id) : Json(nullptr);
    d[kFields[15]] = origin.toStdString();
    return d;
}

void Act::apply_rank(const Json& r)
{
    const Json item = r.is_object() ? r : Json::object();
    const QString grade = util::lower(util::strip(text_if_filled(item, "relevance")));
    // Cleared first, so a grade that matches nothing leaves the act ungraded instead of keeping
    // its earlier grade.
    relevance.reset();
    if (RELEVANCE.contains(grade)) {
        relevance = grade;
    } else {
        // Inflected or embedded grades are matched by their first four letters: "средней" contains
        // "сред" and becomes "средняя". The first hit in RELEVANCE order wins, so the higher grade
        // is taken when two are named.
        for (const QString& g : RELEVANCE)
            if (grade.contains(g.left(4))) {
                relevance = g;
                break;
            }
    }
    auto take = [&](const char* key, std::optional<QString>& field) {
        auto it = item.find(key);
        if (it != item.end() && util::truthy(*it))
            field = util::strip(util::text_form(*it));
        else
            field.reset();
    };
    take("summary", summary);
    take("court_conclusion", court_conclusion);
    take("how_to_use", how_to_use);
}

std::optional<QDate> read_ymd(const QString& text)
{
    // Checks the shape only, leaving the digits to read_iso_date. The length test comes first and
    // keeps the indexing in range.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    return util::read_iso_date(text);
}

QString fmt_date(const QString& iso)
{
    // Only the first ten code points are tried, so "2024-03-05T10:00" gives "05.03.2024".
    if (auto d = read_ymd(util::left_code_points(iso, 10)))
        return d->toString(QStringLiteral("dd.MM.yyyy"));
    return iso;
}

QString fmt_date(const Json& value)
{
    if (value.is_null())
        return {};
    const QString text = util::text_form(value);
    const QString out = fmt_date(text);
    // A changed text means a date was recognised. An unchanged one is kept only for a truthy
    // value, so other values show as empty instead of as their text form.
    if (out != text)
        return out;
    return util::truthy(value) ? text : QString();
}

QString requisites(const Act& a)
{
    QString out = a.court.isEmpty() ? QStringLiteral("Суд не указан") : a.court;
    out += QStringLiteral(", ");
    out += filled(a.act_type) ? *a.act_type : QStringLiteral("судебный акт");
    if (!a.date.isEmpty())
        out += QStringLiteral(" от ") + fmt_date(a.date);
    if (!a.case_no.isEmpty())
        out += QStringLiteral(" по делу № ") + a.case_no;
    return out;
}

std::vector<Act> sort_acts(const std::vector<Act>& acts)
{
    std::vector<Act> out = acts;
    if (std::none_of(out.begin(), out.end(), [](const Act& a) { return a.analyzed(); }))
        return out;
    // Stable, so acts equal in both grade and verification keep the order they came in.
    std::stable_sort(out.begin(), out.end(), [](const Act& x, const Act& y) {
        const int gx = grade_position(x), gy = grade_position(y);
        if (gx != gy)
            return gx < gy;
        return x.verified && !y.verified;
    });
    return out;
}

Act restore_act(const Act& a, const std::function<QString(const QString&)>& restore)
{
    Act copy = Act::from_dict(a.to_dict());
    // Absent and empty texts are skipped, so restore is not called for them. The work is on the
    // copy, and the source act keeps its anonymised texts.
    for (auto* field : { &copy.summary, &copy.court_conclusion, &copy.how_to_use })
        if (filled(*field))
            *field = restore(**field);
    return copy;
}

QString as_text(const Act& a)
{
    const QString req = requisites(a);
    QStringList lines;
    lines << (a.title.isEmpty() ? req : a.title) << req;
    if (filled(a.url))
        lines << QStringLiteral("Первоисточник: ") + *a.url;
    if (!a.verified)
        lines << QStringLiteral("Пометка: ") + util::lower(UNVERIFIED_MARK);
    // The analysis takes the place of the excerpt, which is printed only for an ungraded act.
    if (a.analyzed()) {
        lines << QStringLiteral("Релевантность: ") + *a.relevance;
        const std::pair<const char*, const std::optional<QString>*> labelled[] = { { "Выжимка", &a.summary },
            { "Вывод суда", &a.court_conclusion }, { "Как использовать", &a.how_to_use } };
        for (const auto& [label, field] : labelled)
            if (filled(*field))
                lines << QString::fromUtf8(label) + QStringLiteral(": ") + **field;
    } else if (!a.text_excerpt.isEmpty()) {
        lines << QStringLiteral("Выдержка: ") + util::strip(a.text_excerpt);
    }
    lines.removeAll(QString());
    // Stripped before the line feed is added, so breaks brought in by the last field don't pile up
    // at the end.
    return util::strip(lines.join(u'\n')) + u'\n';
}

} // namespace verdolina::practice
