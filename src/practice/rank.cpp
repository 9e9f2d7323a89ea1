/*
 * Prepares the request that asks a model to grade court acts against a case, and reads the reply.
 * rank_allowed sorts out the acts that may not be sent, and excluded_text words the count it
 * returns. rank_task_xml and rank_messages build the single user message, and parse_rank turns the
 * reply into items. The functions share no state.
 */
#include "practice/rank.h"

#include "practice/context_block.h"
#include "practice/store.h"
#include "tasks/context.h"
#include "tasks/jsonparse.h"
#include "tasks/runner.h"
#include "util/russian.h"
#include "util/value_forms.h"

#include <set>

namespace verdolina::practice {

using util::Json;

std::pair<std::vector<Act>, int> rank_allowed(
    storage::Database& db, std::optional<std::int64_t> case_id, const std::vector<Act>& acts)
{
    const std::set<QString> own = own_uploads(db, case_id);
    std::vector<Act> kept;
    // An own upload passes even when unverified or marked untrusted, but only by its index id: an
    // unverified act with an empty id is left out.
    for (const Act& a : acts)
        if ((a.verified && !a.untrusted) || (!a.id.isEmpty() && own.contains(a.id)))
            kept.push_back(a);
    return { kept, static_cast<int>(acts.size() - kept.size()) };
}

QString excluded_text(int n)
{
    // Verb and pronoun must agree with the counted noun. Russian uses the singular for 21 too, so
    // the form comes from count_form and not from n == 1.
    const bool one = util::count_form(n) == util::CountForm::One;
    return util::counted(n, QStringLiteral("непроверенный акт"), QStringLiteral("непроверенных акта"),
               QStringLiteral("непроверенных актов"))
        + (one ? QStringLiteral(" не отправлен на анализ: его текст")
               : QStringLiteral(" не отправлены на анализ: их текст"))
        + QStringLiteral(" не подтверждён официальным источником.");
}

QString rank_task_xml(const QString& query, const QString& today)
{
    // The instruction names tags such as <practice> as plain words, so it is escaped like the
    // query; raw, they would read as elements opened inside <task>.
    return QStringLiteral("<task type=") + tasks::quoteattr(TASK_TYPE) + QStringLiteral(" today=")
        + tasks::quoteattr(today) + QStringLiteral(">\n  <query>") + tasks::escape(query)
        + QStringLiteral("</query>\n  ") + tasks::escape(RANK_INSTRUCTION) + QStringLiteral("\n</task>");
}

Json rank_messages(const QString& context_xml, const std::vector<Act>& acts, const QString& task_xml)
{
    const QString block = QStringLiteral("<practice>\n") + practice_block(acts) + QStringLiteral("\n</practice>");
    Json content = Json::array();
    // Only this first part carries the cache mark; the acts and the task, which vary with the
    // query, come after it.
    content.push_back({ { "type", "text" }, { "text", context_xml.toStdString() }, { "cache", true } });
    content.push_back({ { "type", "text" }, { "text", block.toStdString() } });
    content.push_back({ { "type", "text" }, { "text", task_xml.toStdString() } });
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = std::move(content);
    return Json::array({ std::move(message) });
}

Json parse_rank(const std::optional<QString>& text, const QStringList& ids)
{
    std::optional<Json> found;
    try {
        found = tasks::parse_model_json(text.value_or(QString()));
    } catch (const tasks::JsonTooDeep&) {
        found.reset(); // nested beyond any ranking reply: not one
    }
    // Points into found, which must stay unchanged until the loop below is done.
    const Json* list = nullptr;
    if (found && found->is_object()) {
        if (auto it = found->find("items"); it != found->end())
            list = &*it;
    } else if (found && found->is_array()) {
        list = &*found;
    }
    // An object without "items", an "items" that is no array and a bare number all fail here; an
    // empty array passes and gives no items.
    if (!list || !list->is_array())
        throw tasks::TaskFailure(QStringLiteral("bad_response"));
    // With A and B requested and a reply of A, C, A, the result holds the first A alone: C was not
    // asked for, and B is not filled in.
    const std::set<QString> wanted(ids.begin(), ids.end());
    std::set<QString> taken;
    Json out = Json::array();
    for (const Json& e : *list) {
        if (!e.is_object())
            continue;
        QString id;
        if (auto it = e.find("id"); it != e.end() && util::truthy(*it))
            id = util::text_form(*it);
        // An act without an index id cannot be told apart from another.
        if (id.isEmpty() || !wanted.contains(id) || taken.contains(id))
            continue;
        taken.insert(id);
        Json item = Json::object();
        item["id"] = id.toStdString();
        // A field the model left out becomes null, so each item has all four keys.
        for (const char* key : { "relevance", "summary", "court_conclusion", "how_to_use" })
            item[key] = e.value(key, Json(nullptr));
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace verdolina::practice
