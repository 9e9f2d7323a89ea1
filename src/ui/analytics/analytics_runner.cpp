#include "ui/analytics/analytics.h"

#include "core/core.h"
#include "docx/procedural.h"
#include "tasks/context.h"
#include "tasks/expert_extract.h"
#include "tasks/jsonparse.h"
#include "ui/procedural/payload.h"
#include "ui/repo.h"
#include "util/error.h"
#include "util/iso_date.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QDate>

namespace verdolina::analytics {

using tasks::TaskStatus::RUNNING;

namespace {

const QString PREPARE = QStringLiteral("prepare");
const QString GENERATE = QStringLiteral("generate");

const auto& text_of = procedural::payload_text;

QString col(const storage::DbRow& row, const char* name)
{
    const storage::DbValue* v = row.find(QLatin1StringView(name));
    return v ? v->opt_text().value_or(QString()) : QString();
}

std::optional<QString> non_empty(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional(s);
}

QString review_hash(std::int64_t gid)
{
    return QStringLiteral("review:") + QString::number(gid);
}

// The last component of a stored path, whichever separator it uses.
QString file_name_of(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

tasks::ExpertExtract* extract_of(core::Core& core)
{
    for (const auto& [kind, r] : core.runners())
        if (kind == tasks::expert_extract::KIND)
            return dynamic_cast<tasks::ExpertExtract*>(r);
    return nullptr;
}

} // namespace

class AnalysisNotFound : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "AnalysisNotFound"; }
};

// --- preview ---

procedural::PreviewItems build_preview(core::Core& core, std::int64_t case_id, const QString& key,
    const std::optional<ReportChoice>& expert, const QString& questions)
{
    return build_preview(*core.db, *core.folder_analysis, extract_of(core), case_id, key, expert, questions);
}

procedural::PreviewItems build_preview(storage::Database& db, tasks::FolderAnalysis& analysis,
    const tasks::ExpertExtract* extract, std::int64_t case_id, const QString& key,
    const std::optional<ReportChoice>& expert, const QString& questions)
{
    std::vector<procedural::PreviewEventPtr> events = procedural::build_preview(db, analysis, case_id);
    const auto items = [&] { return procedural::PreviewItems(events.begin(), events.end()); };
    if (key != QStringLiteral("expert_review"))
        return items();
    if (!expert)
        throw ValueError(QStringLiteral("Выберите заключение эксперта: документ дела или загрузите файл."));

    const auto ca = analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    procedural::_register_parties(anon, analysis, case_id);
    const auto hidden = [&anon](const QString& t) { return anon.analyze(t, { .save = false }).text; };

    ReportItemPtr report;
    if (expert->tag == QStringLiteral("doc")) {
        // Only a document of this case: a stale choice must not send another
        // case's document as this one's report.
        const auto row = db.query_one("SELECT d.path, d.pages, a.name, a.text FROM document d JOIN document_anon a ON "
                                      "a.document_id=d.id WHERE d.id=? AND d.case_id=?",
            { expert->id, case_id });
        if (!row)
            throw ValueError(REPORT_NOT_FOUND);
        for (const procedural::PreviewEventPtr& ev : events)
            std::erase_if(ev->documents, [&](const procedural::PreviewDocPtr& d) { return d->document_id == expert->id; });
        const auto pages = row->opt_int("pages");
        report = std::make_shared<ReportItem>(file_name_of(col(*row, "path")), col(*row, "text"), col(*row, "name"),
            pages ? std::optional(static_cast<int>(*pages)) : std::nullopt);
    } else {
        bool ours = false;
        if (extract)
            for (const tasks::Task& t : extract->uploads_for(case_id))
                ours |= t.id == expert->id;
        if (!ours)
            throw ValueError(REPORT_NOT_FOUND);
        const auto [file, text, pages] = extract->extracted_text(expert->id);
        if (util::strip(text).isEmpty())
            throw tasks::TaskFailure(QStringLiteral("no_text"));
        report = std::make_shared<ReportItem>(file, hidden(text), hidden(file), static_cast<int>(pages));
    }

    procedural::PreviewItems out = items();
    out.push_back(std::make_shared<procedural::Group>(EXPERT_GROUP, std::vector<procedural::FieldItemPtr> { report }));
    const QString q = util::strip(questions);
    if (!q.isEmpty())
        out.push_back(std::make_shared<procedural::Group>(QUESTIONS_GROUP,
            std::vector<procedural::FieldItemPtr> { std::make_shared<procedural::FieldItem>(
                QStringLiteral("court_questions"), QStringLiteral("Вопросы суда"), hidden(q)) }));
    // The placeholders given above stay stable.
    ca->store().save();
    return out;
}

// --- the runner ---

tasks::RunnerTraits analytics_traits()
{
    tasks::RunnerTraits t = procedural::procedural_traits();
    t.kind = KIND;
    t.stage_labels = { { PREPARE, QStringLiteral("Подготовка данных дела") },
        { GENERATE, QStringLiteral("Нейромодуль анализирует дело") },
        { QStringLiteral("docx"), QStringLiteral("Сборка документа Word") },
        { QStringLiteral("done"), QStringLiteral("Готово") } };
    return t;
}

AnalyticsTasks::AnalyticsTasks(core::Core& c, std::optional<QString> today_)
    : ProceduralTasks(procedural::GenerationEnv { *c.db, *c.folder_analysis, c.paths.root }, &c, analytics_traits(),
        std::move(today_))
{
}

AnalyticsTasks::AnalyticsTasks(procedural::GenerationEnv env, std::optional<QString> today_)
    : ProceduralTasks(env, nullptr, analytics_traits(), std::move(today_))
{
}

std::int64_t AnalyticsTasks::start_analysis(std::int64_t case_id, const QString& key, const AnalysisOptions& o)
{
    const Analysis& a = analytics::analysis(key);
    Json params = Json::object();
    if (o.params.is_object())
        for (const auto& [k, v] : o.params.items())
            if (util::truthy(v))
                params[k] = v;
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    std::optional<QString> goal = util::strip(o.goal.value_or(QString()));
    if (goal->isEmpty()) {
        const storage::DbValue* v = case_row.find(QLatin1StringView("goal"));
        goal = v ? v->opt_text() : std::nullopt;
    }
    QString label = a.title;
    if (key == QStringLiteral("court_decision_draft")) {
        QStringList parts;
        if (util::truthy(params.value("procedure", Json())))
            parts << util::text_form(params["procedure"]);
        parts << (util::truthy(params.value("outcome_hypothesis", Json()))
                ? util::text_form(params["outcome_hypothesis"])
                : QStringLiteral("на усмотрение суда"));
        label += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    }
    Json events = Json::array();
    for (const procedural::PreviewGroupPtr& item : o.events) {
        if (dynamic_cast<const procedural::Group*>(item.get()))
            continue;
        const auto* ev = dynamic_cast<const procedural::PreviewEvent*>(item.get());
        if (!ev)
            throw tasks::InvalidTaskInput(
                QStringLiteral("Среди данных анализа есть элемент, не относящийся к событиям дела."));
        events.push_back(procedural::to_json(*ev));
    }
    // The row and its task land together: no "queued" row without a task.
    return db.transaction([&](storage::DbConnection&) {
        const std::int64_t gid
            = db.insert("INSERT INTO generation(case_id, task_type, doc_type, goal, status) VALUES(?,?,?,?,?)",
                { case_id, key, label, goal, QStringLiteral("queued") });
        Json p = Json::object();
        p["case_id"] = case_id;
        p["doc_type"] = label.toStdString();
        p["goal"] = goal ? Json(goal->toStdString()) : Json(nullptr);
        p["mode"] = o.mode.toStdString();
        p["task_type"] = key.toStdString();
        p["events"] = std::move(events);
        p["generation_id"] = gid;
        p["params"] = std::move(params);
        p["expert"] = o.expert ? *o.expert : Json(nullptr);
        p["module"] = KIND.toStdString();
        if (o.expert_consent && *o.expert_consent != 0)
            p["expert_consent"] = *o.expert_consent;
        if (o.goal_anon)
            p["goal_anon"] = o.goal_anon->toStdString();
        return queue.enqueue(kind(), p, traits().first_step);
    });
}

QString AnalyticsTasks::_step_prepare(std::int64_t task_id, const Json& payload)
{
    const std::int64_t case_id = payload.at("case_id").get<std::int64_t>();
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const auto ca = analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    const auto parties = procedural::_register_parties(anon, analysis, case_id);
    const auto represent = procedural::_represent_placeholder(anon, db, case_id, case_row);
    const auto goal = procedural::preview_goal(anon, payload);
    // The placeholders made above are stored before anything is sent.
    ca->store().save();

    const std::vector<tasks::EventCtx> events = procedural::event_contexts(payload);
    const auto pit = payload.find("params");
    Json params = pit != payload.end() && pit->is_object() ? *pit : Json::object();
    if (!util::truthy(params.value("procedure", Json())) && !col(case_row, "procedure").isEmpty())
        params["procedure"] = col(case_row, "procedure").toStdString();

    tasks::CaseCtx c;
    c.stage = col(case_row, "stage");
    c.branch = col(case_row, "branch");
    c.summary = col(case_row, "summary");
    c.procedure = util::truthy(params.value("procedure", Json())) ? util::text_form(params["procedure"]) : QString();
    c.represent = represent.value_or(QString());
    c.goal = goal.value_or(QString());
    c.parties = parties;
    const QString context
        = tasks::build_case_xml(c, events, procedural::case_practice_xml(db, case_id).value_or(QString()));

    const QString key = text_of(payload, "task_type");
    Json task_params = params;
    task_params["represent"] = represent ? Json(represent->toStdString()) : Json(nullptr);
    task_params["goal"] = goal ? Json(goal->toStdString()) : Json(nullptr);
    const QString day = today && !today->isEmpty() ? *today : util::iso_date_text(QDate::currentDate());
    const QString task = build_task_xml(key, instruction_for(key, task_params), day, task_params);

    Json next = payload;
    next["request"] = build_messages(context, task, payload.value("expert", Json()));
    next.erase("events");
    next.erase("expert");
    queue.update(task_id, tasks::TaskFields().payload(next));
    _emit(task_id, PREPARE, 100.0, RUNNING);
    return GENERATE;
}

std::function<QString(const QString&)> AnalyticsTasks::_restorer(std::int64_t case_id) const
{
    auto store = std::make_shared<anon::AnonStore>(case_id, &db, &analysis.cipher);
    const auto profile = docx::representative_from_profile(db);
    std::optional<QString> full_name;
    if (profile) {
        const QString n = docx::record_text(*profile, "full_name");
        if (!n.isEmpty())
            full_name = n;
    }
    return [store, full_name](const QString& text) {
        QString out = store->restore(text);
        if (full_name)
            out.replace(docx::REPRESENTATIVE_PH, *full_name);
        return out;
    };
}

QString AnalyticsTasks::_step_docx(std::int64_t task_id, const Json& payload)
{
    // A run stopped after the commit below and before the task was marked
    // done: the documents, the row and its history entry already exist.
    if (payload.contains("result") && !payload.contains("response"))
        return tasks::DONE;
    const std::int64_t case_id = payload.at("case_id").get<std::int64_t>();
    const std::int64_t gid = payload.at("generation_id").get<std::int64_t>();
    const QString key = text_of(payload, "task_type");
    const procedural::StoredReply stored = procedural::read_stored_reply(db, payload, gid);
    const Json clean = normalize(key, tasks::restore_deep(stored.data, _restorer(case_id)));
    const auto [path, motion] = _build_docx(case_id, key, clean, gid);

    Json next = payload;
    next["result"] = Json { { "path", util::path_to_utf8(path) },
        { "motion_path", motion ? Json(util::path_to_utf8(*motion)) : Json(nullptr) } };
    next.erase("response");
    procedural::finish_generation(db, queue, task_id, stored, path, gid, KIND, text_of(payload, "doc_type"), next);
    return tasks::DONE;
}

AnalyticsResult AnalyticsTasks::load(std::int64_t generation_id)
{
    const auto row = db.query_one("SELECT * FROM generation WHERE id=?", { generation_id });
    const QString key = row ? col(*row, "task_type") : QString();
    const auto title = title_of(key);
    if (!row || !title || key == MOTION_TASK)
        throw AnalysisNotFound(QStringLiteral("Анализ не найден (запись %1).").arg(generation_id));
    const std::optional<Json> parsed = tasks::parse_model_json(row->opt_text("output_json").value_or(QString()));
    if (!parsed || !parsed->is_object())
        throw tasks::TaskFailure(QStringLiteral("bad_response"));
    const std::int64_t case_id = row->opt_int("case_id").value_or(0);

    AnalyticsResult r;
    r.generation_id = generation_id;
    r.case_id = case_id;
    r.key = key;
    r.title = *title;
    r.data = normalize(key, tasks::restore_deep(*parsed, _restorer(case_id)));
    r.goal = row->opt_text("goal");
    r.label = col(*row, "doc_type");
    r.created_at = row->opt_text("created_at");
    if (const QString p = col(*row, "docx_path"); !p.isEmpty())
        r.docx_path = util::path_from_qstring(p);
    const auto m = db.query_one(
        "SELECT docx_path FROM generation WHERE task_type=? AND input_hash=? ORDER BY id DESC LIMIT 1",
        { MOTION_TASK, review_hash(generation_id) });
    if (m)
        if (const QString p = col(*m, "docx_path"); !p.isEmpty())
            r.motion_path = util::path_from_qstring(p);
    r.notice = docx::AI_NOTICE;
    return r;
}

AnalyticsResult AnalyticsTasks::analysis_result(std::int64_t task_id)
{
    const tasks::Task t = queue.get(task_id);
    const auto it = t.payload.find("generation_id");
    if (it == t.payload.end() || !it->is_number_integer())
        throw AnalysisNotFound(QStringLiteral("Анализ не найден (задача %1).").arg(task_id));
    AnalyticsResult r = load(it->get<std::int64_t>());
    r.task_id = task_id;
    return r;
}

std::vector<storage::DbRow> AnalyticsTasks::history(std::int64_t case_id)
{
    std::vector<storage::DbValue> params { case_id };
    for (const Analysis& a : ANALYSES())
        params.emplace_back(a.key);
    params.emplace_back(MOTION_TASK);
    return db.query("SELECT id, task_type, doc_type, goal, docx_path, status, created_at FROM generation WHERE "
                    "case_id=? AND task_type IN (?, ?, ?, ?, ?) ORDER BY id DESC",
        params);
}

AnalyticsResult AnalyticsTasks::export_docx(std::int64_t generation_id)
{
    AnalyticsResult r = load(generation_id);
    const auto [path, motion] = _build_docx(r.case_id, r.key, r.data, generation_id);
    db.run("UPDATE generation SET docx_path=? WHERE id=?", { util::path_to_qstring(path), generation_id });
    r.docx_path = path;
    if (motion)
        r.motion_path = motion;
    return r;
}

std::shared_ptr<std::mutex> AnalyticsTasks::build_lock(std::int64_t gid)
{
    std::lock_guard guard(locks_mutex_);
    std::erase_if(build_locks_, [](const auto& e) { return e.second.expired(); });
    std::shared_ptr<std::mutex> m = build_locks_[gid].lock();
    if (!m) {
        m = std::make_shared<std::mutex>();
        build_locks_[gid] = m;
    }
    return m;
}

std::pair<std::filesystem::path, std::optional<std::filesystem::path>> AnalyticsTasks::_build_docx(
    std::int64_t case_id, const QString& key, const Json& data, std::int64_t gid)
{
    const std::shared_ptr<std::mutex> lock = build_lock(gid);
    std::lock_guard guard(*lock);
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const std::filesystem::path out = _out_dir(case_id, case_row);
    const QString title = col(case_row, "title");
    const Analysis& a = analytics::analysis(key);
    const QString name = title.isEmpty() ? a.docx_title : a.docx_title + QStringLiteral(" — ") + title;
    const std::filesystem::path path = docx::unique_docx_path(out, name);
    std::optional<std::filesystem::path> motion;
    if (key == QStringLiteral("opponent_view")) {
        docx::build_opponent_docx(data, path, { .case_title = non_empty(title) });
    } else if (key == QStringLiteral("court_decision_draft")) {
        docx::build_decision_docx(data, path);
    } else if (key == QStringLiteral("outcome_estimate")) {
        docx::build_outcome_docx(data, path, { .case_title = non_empty(title) });
    } else {
        docx::build_expert_review_docx(data, path, { .case_title = non_empty(title) });
        motion = _build_motion(case_id, case_row, data, gid, out);
    }
    return { path, motion };
}

std::optional<std::filesystem::path> AnalyticsTasks::_build_motion(std::int64_t case_id,
    const storage::DbRow& case_row, const Json& data, std::int64_t gid, const std::filesystem::path& out)
{
    const auto mit = data.find("motion");
    // A motion that is not an object proposes nothing.
    if (mit == data.end() || !mit->is_object() || !docx::motion_kind(*mit))
        return std::nullopt;
    const auto ca = analysis._anonymizer(case_id);
    anon::AnonStore& store = ca->store();
    const auto [court, case_no] = court_info(db, case_id, [&store](const QString& t) { return store.restore(t); });
    std::vector<docx::RoleName> parties;
    for (const ui::repo::Participant& p : ui::repo::case_participants(db, case_id))
        parties.emplace_back(p.role, p.name);
    std::optional<QString> applicant;
    if (const auto rp = case_row.find(QLatin1StringView("represent_party_id")); rp && rp->opt_int().value_or(0) != 0)
        if (const auto party = ui::repo::get_party(db, *rp->opt_int()))
            applicant = col(*party, "name");
    const std::optional<Json> motion
        = docx::motion_data(data, non_empty(col(case_row, "procedure")), court, case_no, parties, applicant);
    if (!motion)
        return std::nullopt;
    docx::ProceduralOptions o;
    o.restore = [](const QString& t) { return t; };
    o.out_dir = out;
    o.party_details = docx::party_lookup_from_db(db);
    o.representative = docx::representative_from_profile(db);
    const std::filesystem::path path = docx::build_procedural_docx(*motion, o);

    const QString hash = review_hash(gid);
    const auto found = db.query_one("SELECT id FROM generation WHERE task_type=? AND input_hash=?", { MOTION_TASK, hash });
    if (found) {
        db.run("UPDATE generation SET docx_path=? WHERE id=?", { util::path_to_qstring(path), found->to_int("id") });
    } else {
        const auto review = db.query_one("SELECT goal FROM generation WHERE id=?", { gid });
        db.insert("INSERT INTO generation(case_id, task_type, doc_type, goal, input_hash, docx_path, status) "
                  "VALUES(?,?,?,?,?,?, 'done')",
            { case_id, MOTION_TASK, text_of(*motion, "title"), review ? review->opt_text("goal") : std::nullopt, hash,
                util::path_to_qstring(path) });
    }
    return path;
}

} // namespace verdolina::analytics
