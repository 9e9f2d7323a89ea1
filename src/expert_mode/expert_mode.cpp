/*
 * Keeps the switch for sending text without anonymisation and the journal of consents given for
 * it, both in the database. record writes a row and returns its id; a later check takes that id
 * and throws unless the switch is on and the row fits the case and task; note_send adds a send's
 * counts to the same row. Nothing about consent is held here between calls, so check asks for the
 * setting and the row anew each time.
 */
#include "expert_mode/expert_mode.h"

#include "logs/log.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QDateTime>

namespace verdolina::expert_mode {

bool is_enabled(storage::Database& db)
{
    // A setting that is not an object, or has no "enabled" key, counts as off.
    const util::Json s = db.get_setting(SETTING);
    if (!s.is_object())
        return false;
    auto it = s.find("enabled");
    return it != s.end() && util::truthy(*it);
}

void set_enabled(storage::Database& db, bool on)
{
    // A fresh object replaces the stored one, so switching off also drops the earlier enabled_at.
    util::Json s = util::Json::object();
    s["enabled"] = on;
    if (on)
        s["enabled_at"]
            = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
    db.set_setting(SETTING, s);
}

bool word_ok(const std::optional<QString>& text)
{
    // A missing text is compared as an empty one and fails.
    return util::upper(util::strip(text.value_or(QString()))) == CONFIRM_WORD;
}

std::int64_t record(storage::Database& db, const QString& task, std::optional<std::int64_t> case_id,
    std::int64_t documents, bool advocate)
{
    std::optional<QString> title;
    // Case id 0 means no case, as in check, so no title is looked up. An id without a row leaves
    // the title null too, yet case_id is stored as given.
    if (case_id && *case_id != 0)
        if (auto row = db.query_one("SELECT title FROM cases WHERE id=?", { *case_id }))
            title = row->opt_text("title");
    // A null task is refused by the column's NOT NULL, as it should be.
    const storage::DbValue task_value = task.isNull() ? storage::DbValue(nullptr) : storage::DbValue(task);
    const std::int64_t id = db.insert(
        "INSERT INTO expert_consent(task, case_id, case_title, documents, advocate) VALUES(?,?,?,?,?)",
        { task_value, case_id, title, documents, advocate ? 1 : 0 });
    logs::get_logger("expert")->info(
        "expert consent recorded: id={} task={} documents={}", id, task.toStdString(), documents);
    return id;
}

std::vector<storage::DbRow> journal(storage::Database& db, int limit)
{
    return db.query("SELECT id, created_at, task, case_id, case_title, documents, advocate, leaks_found, sends "
                    "FROM expert_consent ORDER BY id DESC LIMIT ?",
        { limit });
}

const std::vector<std::pair<QString, QString>>& TASK_LABELS()
{
    static const std::vector<std::pair<QString, QString>> labels = {
        { QStringLiteral("folder_analysis"), QStringLiteral("Анализ папки дела") },
        { QStringLiteral("summarize"), QStringLiteral("Анализ папки дела") },
        { QStringLiteral("contract_review"), QStringLiteral("Проверка договора") },
        { QStringLiteral("generate_procedural"), QStringLiteral("Процессуальный документ") },
        { QStringLiteral("generate_motion"), QStringLiteral("Ходатайство") },
        { QStringLiteral("create_document"), QStringLiteral("Создать документ") },
        { QStringLiteral("criminal_document"), QStringLiteral("Уголовный модуль") },
        { QStringLiteral("opponent_view"), QStringLiteral("Аналитика: позиция оппонента") },
        { QStringLiteral("court_decision_draft"), QStringLiteral("Аналитика: проект решения суда") },
        { QStringLiteral("expert_review"), QStringLiteral("Аналитика: рецензия на экспертизу") },
        { QStringLiteral("outcome_estimate"), QStringLiteral("Аналитика: прогноз исхода") },
        { QStringLiteral("practice"), QStringLiteral("Судебная практика") },
        { QStringLiteral("chat"), QStringLiteral("Вопрос по делу") },
    };
    return labels;
}

QString task_label(const QString& kind)
{
    for (const auto& [k, label] : TASK_LABELS())
        if (k == kind)
            return label;
    return kind.isEmpty() ? QStringLiteral("Задача") : kind;
}

void check(storage::Database& db, std::optional<std::int64_t> consent_id, const CaseFilter& case_filter,
    const std::optional<QString>& task)
{
    // The switch is tested first: with the mode off, even a fitting record does not let the send
    // through.
    if (!is_enabled(db))
        throw ExpertConsentRequired(MODE_OFF_TEXT);
    std::optional<storage::DbRow> row;
    if (consent_id && *consent_id != 0)
        row = db.query_one("SELECT task, case_id FROM expert_consent WHERE id=?", { *consent_id });
    if (!row)
        throw ExpertConsentRequired(NO_RECORD_TEXT);
    // Null and 0 are levelled to 0 on both sides: only(nullopt) accepts a row whose case_id is
    // null or 0 and refuses one with 7.
    if (!case_filter.any && row->opt_int("case_id").value_or(0) != case_filter.id.value_or(0))
        throw ExpertConsentRequired(OTHER_CASE_TEXT);
    if (task) {
        const QString stored = row->opt_text("task").value_or(QString());
        // The row may hold a kind or a label. folder_analysis and summarize share one label, so a
        // row stored under it fits both, while a row stored as summarize does not fit
        // folder_analysis.
        if (stored != *task && stored != task_label(*task))
            throw ExpertConsentRequired(OTHER_TASK_TEXT);
    }
}

void note_send(storage::Database& db, std::int64_t consent_id, std::int64_t leaks)
{
    // The sums are formed inside the UPDATE, so no count read earlier can be written back over a
    // newer one.
    db.run("UPDATE expert_consent SET sends=sends+1, leaks_found=leaks_found+? WHERE id=?", { leaks, consent_id });
}

} // namespace verdolina::expert_mode
