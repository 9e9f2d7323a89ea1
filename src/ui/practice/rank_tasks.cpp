/*
 * Ranks court acts for a query through a stored task whose payload carries the data from step to
 * step. start_rank writes the input into the payload, _step_prepare adds the model request, the
 * inherited generate step follows, and _step_docx replaces the reply with a parsed result.
 * result_acts later merges that result back into the stored acts. A case id of 0 means no case in
 * the payload and in these methods. rank_preview and split_rank_preview stand apart from the task:
 * one builds the form shown beforehand, the other reads the confirmed form back.
 */
#include "ui/practice/rank_tasks.h"

#include "core/core.h"
#include "practice/rank.h"
#include "practice/store.h"
#include "tasks/context.h"
#include "util/iso_date.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QDate>
#include <memory>

namespace verdolina::practice {

using util::Json;

namespace {

const QString PREPARE = QStringLiteral("prepare");
const QString GENERATE = QStringLiteral("generate");
const QString DOCX = QStringLiteral("docx");

// Gives 0 when the id is absent or not an integer, the same value start_rank stores for a ranking
// without a case, so callers test for 0 alone.
std::int64_t case_of(const Json& payload)
{
    auto it = payload.find("case_id");
    return it != payload.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Unlike a strict string read, this turns any truthy value into text, so a numeric id still yields
// a usable key; a falsy or absent value gives an empty string.
QString text_of(const Json& obj, const char* key)
{
    auto it = obj.find(key);
    return it != obj.end() && util::truthy(*it) ? util::text_form(*it) : QString();
}

std::vector<Act> acts_of(const Json& payload)
{
    std::vector<Act> out;
    auto it = payload.find("acts");
    if (it != payload.end() && it->is_array())
        for (const Json& d : *it)
            out.push_back(Act::from_dict(d));
    return out;
}

// Copies the value whatever its type, and an absent key becomes JSON null, so the stored result
// has the same keys for every reply.
Json opt_text(const Json& obj, const char* key)
{
    auto it = obj.find(key);
    return it != obj.end() ? *it : Json(nullptr);
}

} // namespace

tasks::RunnerTraits practice_rank_traits()
{
    // Starts from the procedural traits so that whatever is not overridden here, such as the first
    // step that start_rank enqueues with, stays as the base runner has it.
    tasks::RunnerTraits t = procedural::procedural_traits();
    t.kind = KIND;
    t.stage_labels = { { PREPARE, QStringLiteral("Подготовка данных дела") },
        { GENERATE, QStringLiteral("Нейромодуль оценивает практику") }, { DOCX, QStringLiteral("Разбор результата") },
        { QStringLiteral("done"), QStringLiteral("Готово") } };
    // The weights add up to 100 (5 + 90 + 5), with nearly all of it on the model call; keep the
    // sum when a step is changed.
    t.weights = { { PREPARE, 5.0 }, { GENERATE, 90.0 }, { DOCX, 5.0 } };
    return t;
}

PracticeRankTasks::PracticeRankTasks(core::Core& c, std::optional<QString> today_)
    : ProceduralTasks(procedural::GenerationEnv { *c.db, *c.folder_analysis, c.paths.root }, &c, practice_rank_traits(),
        std::move(today_), KIND)
{
}

PracticeRankTasks::PracticeRankTasks(procedural::GenerationEnv env, std::optional<QString> today_)
    : ProceduralTasks(env, nullptr, practice_rank_traits(), std::move(today_), KIND)
{
}

// The payload must hold everything the later steps need, because they get nothing but the task id
// and this JSON. The acts are stored in full rather than by id, so _step_docx and result_acts can
// rebuild them from the payload.
std::int64_t PracticeRankTasks::start_rank(
    std::optional<std::int64_t> case_id, const std::vector<Act>& acts, const QString& query, const RankOptions& o)
{
    if (acts.empty())
        throw ValueError(NO_ACTS_TEXT);
    Json list = Json::array();
    for (const Act& a : acts)
        list.push_back(a.to_dict());
    Json payload = Json::object();
    payload["case_id"] = case_id.value_or(0);
    payload["doc_type"] = RANK_DOC_TYPE.toStdString();
    payload["query"] = query.toStdString();
    payload["mode"] = o.mode.toStdString();
    payload["task_type"] = TASK_TYPE.toStdString();
    payload["acts"] = std::move(list);
    payload["module"] = KIND.toStdString();
    // Consent of 0 is treated like no consent, and the key is then left out altogether.
    if (o.expert_consent && *o.expert_consent != 0)
        payload["expert_consent"] = *o.expert_consent;
    // Tested for presence, not for content: an empty text is stored and makes preview_goal return
    // none instead of anonymising the saved goal.
    if (o.goal_anon)
        payload["goal_anon"] = o.goal_anon->toStdString();
    return queue.enqueue(kind(), payload, traits().first_step);
}

QString PracticeRankTasks::_step_prepare(std::int64_t task_id, const Json& payload)
{
    const std::int64_t case_id = case_of(payload);
    const QString query = text_of(payload, "query");
    tasks::CaseCtx ctx;
    ctx.goal = query;
    if (case_id != 0) {
        const storage::DbRow c
            = db.query_one("SELECT * FROM cases WHERE id=?", { case_id }).value_or(storage::DbRow {});
        // The parties are registered before the goal is analysed, so the anonymizer already knows
        // them when it meets their names in the goal.
        const auto ca = analysis._anonymizer(case_id);
        anon::Anonymizer& anon = ca->anon();
        const auto parties = procedural::_register_parties(anon, analysis, case_id);
        const auto represent = procedural::_represent_placeholder(anon, db, case_id, c);
        Json goal_source = Json::object();
        goal_source["goal"] = text_column(c, "goal").toStdString();
        if (auto g = payload.find("goal_anon"); g != payload.end())
            goal_source["goal_anon"] = *g;
        const auto goal = procedural::preview_goal(anon, goal_source);
        // Saved once, after the last call that may create a placeholder; the analysis of the goal
        // itself runs with saving switched off.
        ca->store().save();
        ctx.stage = text_column(c, "stage");
        ctx.branch = text_column(c, "branch");
        ctx.procedure = text_column(c, "procedure");
        ctx.represent = represent.value_or(QString());
        // A case without a goal, or one whose goal was cleared in the preview, falls back to the
        // query, so the context has a goal whenever the query has text.
        ctx.goal = goal && !goal->isEmpty() ? *goal : query;
        ctx.parties = parties;
        ctx.summary = text_column(c, "summary");
    }
    const auto [allowed, left_out] = rank_allowed(db, case_id, acts_of(payload));
    (void)left_out;
    // Acts of other users never reach the model, so nothing is left to rank.
    if (allowed.empty())
        throw tasks::TaskFailure(QStringLiteral("bad_request"));
    const QString day = today && !today->isEmpty() ? *today : util::iso_date_text(QDate::currentDate());
    // Only the allowed acts go into the request, while the payload keeps the full list, so
    // result_acts still shows those that were left out.
    Json next = payload;
    next["request"] = rank_messages(tasks::build_case_xml(ctx, {}), allowed, rank_task_xml(query, day));
    // The request is stored before the next step is named, so a task that has reached the generate
    // step has its request in the queue.
    queue.update(task_id, tasks::TaskFields().payload(next));
    _emit(task_id, PREPARE, 100.0, tasks::TaskStatus::RUNNING);
    return GENERATE;
}

QString PracticeRankTasks::_step_docx(std::int64_t task_id, const Json& payload)
{
    // Stopped after the commit below, before the task was marked done: the
    // result and its history row exist already.
    if (payload.contains("result") && !payload.contains("response"))
        return tasks::DONE;
    const auto rit = payload.find("response");
    // A missing or malformed response becomes an empty object, so the parser is given no text and
    // the engine fields turn null instead of the lookups failing.
    const Json answer = rit != payload.end() && rit->is_object() ? *rit : Json::object();
    QStringList ids;
    for (const Act& a : acts_of(payload))
        ids << a.id;
    const auto tit = answer.find("text");
    const std::optional<QString> text
        = tit != answer.end() && tit->is_string() ? std::optional(util::qs(tit->get<std::string>())) : std::nullopt;
    Json result = Json::object();
    result["items"] = parse_rank(text, ids);
    result["engine"] = opt_text(answer, "engine");
    result["prompt_version"] = opt_text(answer, "prompt_version");
    Json next = payload;
    next["result"] = std::move(result);
    // Having a result and no response is the mark that the check at the top of this step looks
    // for. If the response stayed, a repeated run would parse it again and insert a second history
    // row.
    next.erase("response");
    // The result and its one history row land together.
    db.transaction([&](storage::DbConnection&) {
        queue.update(task_id, tasks::TaskFields().payload(next));
        db.insert("INSERT INTO request_history(module, title) VALUES(?, ?)", { KIND, text_of(payload, "doc_type") });
    });
    return tasks::DONE;
}

std::vector<Act> PracticeRankTasks::result_acts(std::int64_t task_id)
{
    const Json payload = queue.get(task_id).payload;
    // Maps act id to ranking item. Items without an id are skipped, and emplace keeps the first of
    // two items with the same id.
    std::map<QString, Json> ranking;
    if (auto r = payload.find("result"); r != payload.end() && r->is_object())
        if (auto items = r->find("items"); items != r->end() && items->is_array())
            for (const Json& item : *items)
                if (const QString id = text_of(item, "id"); !id.isEmpty())
                    ranking.emplace(id, item);
    std::vector<Act> acts = acts_of(payload);
    // An act with no ranking item stays as stored, so the returned list has as many acts as the
    // payload held before sorting.
    for (Act& a : acts)
        if (auto it = ranking.find(a.id); it != ranking.end())
            a.apply_rank(it->second);
    return sort_acts(acts);
}

std::function<QString(const QString&)> PracticeRankTasks::restorer(std::optional<std::int64_t> case_id) const
{
    // The returned function shares ownership of the store and may outlive this call, but the store
    // is given pointers to the database and the cipher, so those must live as long as the function
    // is used.
    auto store = std::make_shared<anon::AnonStore>(case_id.value_or(0), &db, &analysis.cipher);
    return [store](const QString& text) { return store->restore(text); };
}

procedural::PreviewItems rank_preview(storage::Database& db, tasks::FolderAnalysis& analysis,
    std::optional<std::int64_t> case_id, const QString& query, const std::vector<Act>& acts)
{
    QStringList lines;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        const QString req = requisites(acts[i]);
        // An act titled T with requisites R, first in the list, reads "1. T (R)"; without a title
        // the requisites take its place and the line reads "1. R (R)".
        lines << QString::number(i + 1) + QStringLiteral(". ") + (acts[i].title.isEmpty() ? req : acts[i].title)
                + QStringLiteral(" (") + req + u')';
    }
    procedural::PreviewItems out;
    out.push_back(std::make_shared<procedural::Group>(QUERY_GROUP,
        std::vector<procedural::FieldItemPtr> {
            std::make_shared<procedural::FieldItem>(QStringLiteral("query"), QStringLiteral("Запрос"), query) }));
    out.push_back(std::make_shared<procedural::Group>(ACTS_GROUP,
        std::vector<procedural::FieldItemPtr> { std::make_shared<procedural::FieldItem>(
            QStringLiteral("_acts"), QStringLiteral("Судебные акты"), lines.join(u'\n'), true) }));
    // The ranking's context carries no saved practice: the acts above are its practice.
    if (case_id && *case_id != 0)
        out.push_back(procedural::general_group(db, analysis, *case_id, std::nullopt, false));
    return out;
}

procedural::PreviewItems rank_preview(
    core::Core& core, std::optional<std::int64_t> case_id, const QString& query, const std::vector<Act>& acts)
{
    return rank_preview(*core.db, *core.folder_analysis, case_id, query, acts);
}

std::pair<std::optional<QString>, QString> split_rank_preview(const procedural::PreviewItems& items)
{
    auto [goal, rest] = procedural::split_general(items);
    QString query;
    for (const procedural::PreviewGroupPtr& g : rest)
        if (g->preview_title() == QUERY_GROUP) {
            // Only the first query group counts. Splitting on whitespace and joining with single
            // spaces turns a query typed over two lines into one, and a missing group gives an
            // empty query.
            const auto entries = g->preview_items();
            if (!entries.empty())
                query = entries.front()->preview_text();
            break;
        }
    return { goal, util::split_ws(query).join(u' ') };
}

} // namespace verdolina::practice
