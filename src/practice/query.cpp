/*
 * Turns typed text or a case's own fields into a search query with personal data replaced by
 * placeholders. default_query and prepare_query take the same path: get the case's anonymizer,
 * register its parties, call anonymize_query, then save the dictionary through the store, which
 * anonymize_query leaves to them.
 */
#include "practice/query.h"

#include "anon/leaks.h"
#include "practice/act.h"
#include "practice/store.h"
#include "util/regex.h"
#include "util/text.h"

namespace verdolina::practice {

namespace {

// Matches the end of a placeholder with a case mark: in "[X-1|рд]" it finds "|рд]", and the "]"
// put back gives "[X-1]".
const util::Regex& case_suffix()
{
    static const util::Regex re(QStringLiteral("\\|[а-я]{2}\\]"));
    return re;
}

// Trimmed, without the full stops at its end.
QString part_of(const QString& value)
{
    QString s = util::strip(value);
    while (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// No case and case 0 mean the same to the callers, which test for 0.
std::int64_t bound(std::optional<std::int64_t> case_id)
{
    return case_id.value_or(0);
}

} // namespace

QString anonymize_query(anon::Anonymizer& anon, const QString& text)
{
    return case_suffix().sub(anon::anonymize_keeping_placeholders(anon, text), QStringLiteral("]"));
}

QString default_query(tasks::FolderAnalysis& analysis, std::optional<std::int64_t> case_id)
{
    const std::int64_t id = bound(case_id);
    if (id == 0)
        return {};
    const auto row = analysis.db.query_one("SELECT * FROM cases WHERE id=?", { id });
    // An id without a row reads as an empty row: every column is "" and the query comes out empty.
    const storage::DbRow c = row.value_or(storage::DbRow {});
    QString subject = util::strip(text_column(c, "goal"));
    if (subject.isEmpty())
        subject = util::left_code_points(util::strip(text_column(c, "description")), 400);
    QStringList parts;
    for (const QString& v : { text_column(c, "branch"), subject })
        if (!util::strip(v).isEmpty())
            parts << part_of(v);
    if (parts.isEmpty() && !text_column(c, "title").isEmpty())
        parts << text_column(c, "title");
    const QString joined = parts.join(QStringLiteral(". "));
    // A branch of "..." passes the test above but part_of cuts it to nothing, hence this second
    // test.
    if (util::strip(joined).isEmpty())
        return {};
    auto ca = analysis._anonymizer(id);
    analysis._register_parties(ca->anon(), id);
    const QString out = anonymize_query(ca->anon(), joined);
    ca->store().save();
    return out;
}

QString prepare_query(
    tasks::FolderAnalysis& analysis, std::optional<std::int64_t> case_id, const std::optional<QString>& text)
{
    const QString typed = util::split_ws(text.value_or(QString())).join(u' ');
    const std::int64_t id = bound(case_id);
    auto ca = analysis._anonymizer(id);
    if (id != 0)
        analysis._register_parties(ca->anon(), id);
    const QString out = util::strip(anonymize_query(ca->anon(), typed));
    // Saved before the checks: what the query revealed stays known to the case.
    ca->store().save();
    anon::ensure_no_leaks(out);
    if (util::code_points(out) < QUERY_MIN)
        throw ValueError(QStringLiteral("Опишите, какую практику искать (не короче 3 символов)."));
    // Length is measured and cut on the anonymised text, placeholders included.
    return util::left_code_points(out, QUERY_MAX);
}

} // namespace verdolina::practice
