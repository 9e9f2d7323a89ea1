/*
 * Carries a request for a case document through three persisted steps to a Word file. _enqueue
 * writes the generation row and the task payload; each step then reads that payload, swaps its
 * bulky input for its own output (events become request, request becomes response, response
 * becomes result) and returns the name of the step that follows. The steps also share the case's
 * anonymiser store: placeholders are made and saved while the request is prepared, and turned back
 * into the real data when the document is built. The generation row follows the task's status
 * until finish_generation marks it "done", and the mirroring leaves a "done" row alone.
 */
#include "ui/procedural/procedural.h"

#include "core/core.h"
#include "platform/long_path.h"
#include "platform/private_files.h"
#include "tasks/context.h"
#include "tasks/expert_send.h"
#include "tasks/jsonparse.h"
#include "ui/procedural/payload.h"
#include "ui/repo.h"
#include "util/iso_date.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QDate>
#include <algorithm>

namespace verdolina::procedural {

using tasks::TaskStatus::CANCELLED;
using tasks::TaskStatus::FAILED;
using tasks::TaskStatus::RUNNING;
using util::Json;

namespace {

const QString PREPARE = QStringLiteral("prepare");
const QString GENERATE = QStringLiteral("generate");
const QString DOCX = QStringLiteral("docx");

const auto& text_of = payload_text;
const auto& opt_text_of = payload_opt_text;

// No value is stored as JSON null, so the key is still present in the payload; an empty string
// stays an empty string.
Json opt_json(const std::optional<QString>& s)
{
    return s ? Json(s->toStdString()) : Json(nullptr);
}

std::optional<QString> col_text(const storage::DbRow& row, const char* name)
{
    // A column the row lacks reads as no value. Callers depend on this when get_case finds nothing
    // and an empty DbRow stands in for the case.
    const storage::DbValue* v = row.find(QLatin1StringView(name));
    return v ? v->opt_text() : std::nullopt;
}

QString col_or_empty(const storage::DbRow& row, const char* name)
{
    return col_text(row, name).value_or(QString());
}

// The answer's list under `key`: an absent or empty value is an empty list.
Json list_of(const Json& data, const char* key)
{
    const auto it = data.find(key);
    if (it == data.end() || !util::truthy(*it))
        return Json::array();
    // The value goes on as it is, without a check that it is an array; mentions_missed_deadline
    // accepts both shapes.
    return *it;
}

// The generation status a task status is mirrored as; none leaves the row.
std::optional<QString> gen_status(const QString& status)
{
    using namespace tasks::TaskStatus;
    // The task status DONE is not mapped: finish_generation writes the row's "done" itself,
    // together with the file path and the token counts.
    if (status == QUEUED || status == RUNNING || status == WAITING_NETWORK || status == WAITING_QUOTA
        || status == CANCELLED)
        return status;
    // The row has its own word for a failure, the same "error" that read_stored_reply writes.
    if (status == FAILED)
        return QStringLiteral("error");
    return std::nullopt;
}

} // namespace

tasks::RunnerTraits procedural_traits()
{
    // The stage names must match those in register_steps and those the steps return, since a step
    // names its successor by the same string. The weights add up to 100 (5 + 85 + 10), and "done"
    // has a label but no weight.
    tasks::RunnerTraits t;
    t.kind = KIND;
    t.stages = { PREPARE, GENERATE, DOCX, QStringLiteral("done") };
    t.stage_labels = { { PREPARE, QStringLiteral("Подготовка данных дела") },
        { GENERATE, QStringLiteral("Нейромодуль готовит документ") }, { DOCX, QStringLiteral("Сборка документа Word") },
        { QStringLiteral("done"), QStringLiteral("Готово") } };
    t.weights = { { PREPARE, 5.0 }, { GENERATE, 85.0 }, { DOCX, 10.0 } };
    t.first_step = PREPARE;
    t.network_max_attempts = 10000;
    return t;
}

QString instruction_for(const QString& doc_type, const std::optional<QString>& extra)
{
    QString text = QStringLiteral("Подготовь документ «") + doc_type
        + QStringLiteral("» в интересах представляемой стороны. Представителя обозначай [ПРЕДСТАВИТЕЛЬ]. Учитывай всю "
                         "историю дела; комментарии с приоритетом важнее прочих данных. Верни JSON по схеме "
                         "generate_procedural.");
    // Absent and empty extra text are treated alike; other text follows the fixed instruction
    // after one space.
    if (extra && !extra->isEmpty())
        text += u' ' + *extra;
    return text;
}

bool mentions_missed_deadline(const Json& warnings)
{
    // A search for word stems, not a reading of the sentences. All warnings are joined first, so
    // the two stems may come from different entries: "Проверьте срок" and "Доверенность истекла"
    // together give true, either one alone gives false. Null or an empty array leaves an empty
    // text and gives false.
    QStringList parts;
    if (warnings.is_array())
        for (const Json& w : warnings)
            parts << util::text_form(w);
    else if (!warnings.is_null())
        parts << util::text_form(warnings);
    const QString all = util::lower(parts.join(u' '));
    // Both spellings of the last stem are listed because "е" and "ё" are different characters to
    // contains.
    return all.contains(QStringLiteral("срок"))
        && (all.contains(QStringLiteral("пропущ")) || all.contains(QStringLiteral("истек"))
            || all.contains(QStringLiteral("истёк")));
}

// The database and the folder-analysis runner must already exist in the core. They are held by
// reference from here on, so both have to outlive this object.
ProceduralTasks::ProceduralTasks(core::Core& c, std::optional<QString> today_)
    : ProceduralTasks(
        GenerationEnv { *c.db, *c.folder_analysis, c.paths.root }, &c, procedural_traits(), std::move(today_))
{
}

ProceduralTasks::ProceduralTasks(GenerationEnv env, std::optional<QString> today_)
    : ProceduralTasks(env, nullptr, procedural_traits(), std::move(today_))
{
}

// The constructor the others, and derived runners, end in. Progress is reported through the folder
// analysis's on_progress. env is this constructor's own copy, so moving data_root out of it leaves
// the caller's value alone.
ProceduralTasks::ProceduralTasks(GenerationEnv env, core::Core* c, tasks::RunnerTraits traits,
    std::optional<QString> today_, std::optional<QString> expert_task)
    : StepRunner(env.db, env.analysis.on_progress, std::move(traits))
    , core(c)
    , analysis(env.analysis)
    , data_root(std::move(env.data_root))
    , today(std::move(today_))
    , expert_task_(std::move(expert_task))
{
    // This stores lambdas that call the virtual steps later, when a task runs and the derived
    // object is complete. They hold this, so the object must stay alive while its steps can still
    // be run.
    register_steps();
}

void ProceduralTasks::register_steps()
{
    // Through the virtual functions, so that a derived runner's step runs.
    register_step(PREPARE, [this](std::int64_t id, const Json& p) { return _step_prepare(id, p); });
    register_step(GENERATE, [this](std::int64_t id, const Json& p) { return _step_generate(id, p); });
    register_step(DOCX, [this](std::int64_t id, const Json& p) { return _step_docx(id, p); });
}

std::int64_t ProceduralTasks::start(std::int64_t case_id, const QString& doc_type, const StartOptions& options)
{
    return _enqueue(case_id, doc_type, options, Json::object());
}

std::int64_t ProceduralTasks::_enqueue(
    std::int64_t case_id, const QString& doc_type, const StartOptions& o, const Json& more)
{
    // The events are checked and converted before the transaction opens, so a wrong item throws
    // with nothing written. A null pointer fails the cast and is refused like an item of another
    // type.
    Json events = Json::array();
    for (const PreviewGroupPtr& item : o.events) {
        const auto* ev = dynamic_cast<const PreviewEvent*>(item.get());
        if (!ev)
            throw tasks::InvalidTaskInput(
                QStringLiteral("Среди данных генерации есть элемент, не относящийся к событиям дела."));
        events.push_back(to_json(*ev));
    }
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    // The given goal is stripped, and a blank one falls back to the goal stored with the case.
    // With "  " as the goal and none on the case, both the row and the payload get null.
    std::optional<QString> goal = util::strip(o.goal.value_or(QString()));
    if (goal->isEmpty())
        goal = col_text(case_row, "goal");
    // The row and its task land together: no "queued" row without a task.
    return db.transaction([&](storage::DbConnection&) {
        // The row is inserted first because the payload needs its id: _on_status and the docx step
        // find the row again through generation_id.
        const std::int64_t generation_id
            = db.insert("INSERT INTO generation(case_id, task_type, doc_type, goal, status) VALUES(?,?,?,?,?)",
                { case_id, o.task_type, doc_type, goal, QStringLiteral("queued") });
        Json payload = Json::object();
        payload["case_id"] = case_id;
        payload["doc_type"] = doc_type.toStdString();
        payload["goal"] = opt_json(goal);
        payload["mode"] = o.mode.toStdString();
        payload["events"] = std::move(events);
        payload["generation_id"] = generation_id;
        payload["extra"] = opt_json(o.extra);
        payload["related_to"] = o.related_to ? Json(*o.related_to) : Json(nullptr);
        payload["task_type"] = o.task_type.toStdString();
        payload["instruction"] = opt_json(o.instruction);
        payload["module"] = o.module.toStdString();
        // A consent of 0 is left out just like an absent one, so the key, when written here, holds
        // a nonzero value.
        if (o.expert_consent && *o.expert_consent != 0)
            payload["expert_consent"] = *o.expert_consent;
        if (o.goal_anon)
            payload["goal_anon"] = o.goal_anon->toStdString();
        // Added last, so a key from a derived runner replaces one of the same name set above.
        for (const auto& [k, v] : more.items())
            payload[k] = v;
        return queue.enqueue(kind(), payload, traits().first_step);
    });
}

QString ProceduralTasks::_task_xml(const Json& payload, const QString& instruction) const
{
    QString task_type = text_of(payload, "task_type");
    if (task_type.isEmpty())
        task_type = TASK_TYPE;
    // Without a fixed date the day is read when this is called, which for the prepare step is when
    // it runs and not when the task was queued. A task queued on 31 May and prepared on 1 June
    // carries 1 June.
    const QString day = today && !today->isEmpty() ? *today : util::iso_date_text(QDate::currentDate());
    return tasks::build_task_xml(task_type, instruction, day);
}

QString ProceduralTasks::_step_prepare(std::int64_t task_id, const Json& payload)
{
    // The key is required, and at throws without it. An unknown case, by contrast, gives an empty
    // row and so empty context fields.
    const std::int64_t case_id = payload.at("case_id").get<std::int64_t>();
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const auto ca = analysis._anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    // The parties, the represented side and the goal go through the same anonymiser of the case,
    // so the texts put into the request share one set of placeholders. The docx step restores the
    // answer from the store saved here, possibly in a later run of the program.
    const auto parties = _register_parties(anon, analysis, case_id);
    const auto represent = _represent_placeholder(anon, db, case_id, case_row);
    const auto goal = preview_goal(anon, payload);
    // The placeholders made above are stored before anything is sent.
    ca->store().save();

    const std::vector<tasks::EventCtx> events = event_contexts(payload);
    tasks::CaseCtx c;
    c.stage = col_or_empty(case_row, "stage");
    c.branch = col_or_empty(case_row, "branch");
    c.procedure = col_or_empty(case_row, "procedure");
    c.summary = col_or_empty(case_row, "summary");
    c.represent = represent.value_or(QString());
    c.goal = goal.value_or(QString());
    c.parties = parties;
    const QString context = tasks::build_case_xml(c, events, case_practice_xml(db, case_id).value_or(QString()));

    // An instruction in the payload replaces the default one as a whole; extra is read just for
    // the default, so it has no effect on the text here when an instruction is given.
    QString instruction = text_of(payload, "instruction");
    if (instruction.isEmpty())
        instruction = instruction_for(text_of(payload, "doc_type"), opt_text_of(payload, "extra"));
    // The step works on a copy and writes it back once. The events can be dropped because the
    // request already holds what was built from them, and the generate step reads nothing but the
    // request and a few settings.
    Json next = payload;
    next["request"] = tasks::build_messages(context, _task_xml(payload, instruction), true);
    next.erase("events");
    queue.update(task_id, tasks::TaskFields().payload(next));
    _emit(task_id, PREPARE, 100.0, RUNNING);
    return GENERATE;
}

QString ProceduralTasks::_step_generate(std::int64_t task_id, const Json& payload)
{
    const QString mode_text = text_of(payload, "mode");
    const bool deep = mode_text == QStringLiteral("deep");
    QString task_type = text_of(payload, "task_type");
    if (task_type.isEmpty())
        task_type = TASK_TYPE;
    qsizetype received = 0; // characters of answer text in this run of the step

    _emit(task_id, GENERATE, 2.0, RUNNING, QStringLiteral("Отправка данных в нейромодуль"));
    // expert_task_, when a derived runner sets it, is the label the consent is matched against;
    // otherwise it is the task type.
    const auto expert = tasks::for_case(analysis, payload, expert_task_ ? expert_task_ : std::optional(task_type));
    tasks::SendOptions so;
    so.stream = true;
    so.mode = mode_text.isEmpty() ? QStringLiteral("standard") : mode_text;
    // A pointer to the local optional, which therefore has to stay in scope until _send_llm
    // returns. The same goes for the counter and the flag that on_event captures by reference.
    so.expert = expert ? &*expert : nullptr;
    so.stop = stop_token(task_id);
    so.on_event = [&](const api::StreamEvent& ev) {
        if (ev.event == "progress") {
            _emit(task_id, GENERATE, 8.0, RUNNING,
                QStringLiteral("Нейромодуль анализирует дело")
                    + (deep ? QStringLiteral(" (глубокий анализ)") : QString()));
        } else if (ev.event == "delta") {
            // Counted in code points, so a character that takes two UTF-16 units counts once.
            received += util::code_points(text_of(ev.data, "text"));
            // The length of the answer is not known in advance, so 9000 characters count as full.
            // 4500 received gives 15 + 80 * 0.5 = 55, and 9000 or more stays at 95, which keeps
            // the bar short of the end while text is still arriving.
            const double pct = 15.0 + 80.0 * std::min(1.0, static_cast<double>(received) / 9000.0);
            _emit(task_id, GENERATE, pct, RUNNING, QStringLiteral("Формирование текста документа"));
        }
    };
    const api::MessageResult reply = analysis._send_llm(task_type, payload.at("request"), so);

    // The answer is stored raw and is not parsed here, so a reply that is no valid JSON is still
    // kept and shows up as a failure in the docx step. A usage that is no object becomes an empty
    // one.
    Json next = payload;
    next["response"] = Json { { "text", reply.text.toStdString() }, { "engine", opt_json(reply.engine) },
        { "prompt_version", opt_json(reply.prompt_version) },
        { "usage", reply.usage.is_object() ? reply.usage : Json::object() },
        { "stop_reason", opt_json(reply.stop_reason) } };
    next.erase("request");
    queue.update(task_id, tasks::TaskFields().payload(next));
    return DOCX;
}

std::filesystem::path ProceduralTasks::_out_dir(std::int64_t case_id, const storage::DbRow& case_row) const
{
    // The case's own folder is used only if it exists at this moment. With the error_code overload
    // a path that cannot be examined counts as missing instead of throwing, and the document goes
    // to the data folder: case 12 gets results/case_12.
    const QString folder = col_or_empty(case_row, "folder_path");
    std::error_code ec;
    if (!folder.isEmpty()) {
        const auto p = util::path_from_qstring(folder);
        if (std::filesystem::is_directory(p, ec))
            return docx::results_dir(p);
    }
    const auto dir = data_root / "results" / util::path_from_utf8("case_" + std::to_string(case_id));
    // The long form of the path serves to create the directories; the caller gets the plain one.
    platform::create_private_directories(platform::long_path(dir));
    return dir;
}

std::pair<std::filesystem::path, Json> ProceduralTasks::_build_docx(
    const Json& data, const Json&, anon::AnonStore& store, const std::filesystem::path& out_dir)
{
    docx::ProceduralOptions o;
    // The lambda borrows the store, which the caller keeps alive for the whole call. The payload
    // parameter is unused here and exists for overrides, as does the second half of the result,
    // empty in this version.
    o.restore = [&store](const QString& t) { return store.restore(t); };
    o.out_dir = out_dir;
    o.party_details = docx::party_lookup_from_db(db);
    o.representative = docx::representative_from_profile(db);
    return { docx::build_procedural_docx(data, o), Json::object() };
}

QString ProceduralTasks::_step_docx(std::int64_t task_id, const Json& payload)
{
    const std::int64_t case_id = payload.at("case_id").get<std::int64_t>();
    const std::int64_t generation_id = payload.at("generation_id").get<std::int64_t>();
    // A run stopped after the commit below and before the task was marked
    // done: the document, its row and its history entry already exist.
    if (payload.contains("result") && !payload.contains("response"))
        return tasks::DONE;
    // Throws on an unusable answer, before the output folder is chosen or a file is written.
    const StoredReply stored = read_stored_reply(db, payload, generation_id);
    const Json* data = &stored.data;

    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const auto ca = analysis._anonymizer(case_id);
    anon::AnonStore& store = ca->store();
    const auto [path, extra] = _build_docx(*data, payload, store, _out_dir(case_id, case_row));

    // The model answered with placeholders, so the three lists need the real data put back as the
    // document does. They are kept in the result because the raw answer is dropped from the
    // payload below.
    const Json lists = tasks::restore_deep(
        Json { { "missing_info", list_of(*data, "missing_info") }, { "warnings", list_of(*data, "warnings") },
            { "citations", list_of(*data, "citations") } },
        [&store](const QString& t) { return store.restore(t); });
    Json result = Json { { "path", util::path_to_utf8(path) } };
    for (const auto& [k, v] : lists.items())
        result[k] = v;
    // Fields from _build_docx are written last and replace path or a list if they use the same
    // name.
    if (extra.is_object())
        for (const auto& [k, v] : extra.items())
            result[k] = v;
    Json next = payload;
    next["result"] = std::move(result);
    // A payload with a result and no response is what the check at the top of this step recognises
    // as finished. Keeping the response would make a repeated run build the document again.
    next.erase("response");
    QString module = text_of(payload, "module");
    if (module.isEmpty())
        module = MODULE;

    // Called after the file is written, since the row and the history entry refer to it.
    finish_generation(db, queue, task_id, stored, path, generation_id, module, text_of(payload, "doc_type"), next);
    return tasks::DONE;
}

StoredReply read_stored_reply(storage::Database& db, const Json& payload, std::int64_t generation_id)
{
    StoredReply r;
    // A missing response, or one that is no object, is read as an empty object. Its text is then
    // empty and goes down the same path as any other answer that cannot be parsed.
    const auto rit = payload.find("response");
    if (rit != payload.end() && rit->is_object())
        r.reply = *rit;
    r.text = text_of(r.reply, "text");
    r.engine = opt_text_of(r.reply, "engine");
    r.prompt_version = opt_text_of(r.reply, "prompt_version");
    std::optional<Json> data = tasks::parse_model_json(r.text);
    if (!data || !data->is_object()) {
        // Written before the throw and outside any transaction opened here, so the raw answer
        // remains on the row for inspection after the task has failed.
        db.run("UPDATE generation SET output_json=?, engine=?, prompt_version=?, status='error' WHERE id=?",
            { r.text, r.engine, r.prompt_version, generation_id });
        throw tasks::TaskFailure(QStringLiteral("bad_response"));
    }
    r.data = std::move(*data);
    return r;
}

void finish_generation(storage::Database& db, tasks::TaskQueue& queue, std::int64_t task_id,
    const StoredReply& reply, const std::filesystem::path& docx, std::int64_t generation_id, const QString& module,
    const QString& title, const Json& next)
{
    // Usage may be absent or of another type; the counts are then taken from an empty object, so
    // the update needs no special case.
    const auto uit = reply.reply.find("usage");
    const Json usage = uit != reply.reply.end() && uit->is_object() ? *uit : Json::object();
    const auto count = [&](const char* key) { return usage_count(usage, key); };
    db.transaction([&](storage::DbConnection&) {
        // Setting "done" also ends the mirroring, because _on_status skips such rows.
        db.run("UPDATE generation SET output_json=?, docx_path=?, engine=?, prompt_version=?, tokens_in=?, "
               "tokens_out=?, cache_read=?, status='done' WHERE id=?",
            { reply.text, util::path_to_qstring(docx), reply.engine, reply.prompt_version, count("input_tokens"),
                count("output_tokens"), count("cache_read_tokens"), generation_id });
        db.insert("INSERT INTO request_history(module, title, generation_id) VALUES(?,?,?)",
            { module, title, generation_id });
        // Belongs in this transaction: the new payload is what tells a repeated docx step that the
        // history entry exists, and without it a second one would be inserted.
        queue.update(task_id, tasks::TaskFields().payload(next));
    });
}

void ProceduralTasks::_on_status(std::int64_t task_id, const QString& status)
{
    const auto mapped = gen_status(status);
    if (!mapped)
        return;
    const Json payload = queue.get(task_id).payload;
    // A payload without a usable id, 0 included, has no row to mirror to.
    const auto it = payload.find("generation_id");
    if (it == payload.end() || !it->is_number_integer() || it->get<std::int64_t>() == 0)
        return;
    // "done" is final, so a cancellation that arrives after the document was committed does not
    // change the row. COALESCE is needed because NULL <> 'done' is not true in SQL, and a row
    // without a status would never be updated.
    db.run("UPDATE generation SET status=? WHERE id=? AND COALESCE(status, '')<>'done'",
        { *mapped, it->get<std::int64_t>() });
}

tasks::Task ProceduralTasks::_on_leak(std::int64_t task_id, const QString& leak_text)
{
    const tasks::Task t = queue.get(task_id);
    // A task with no step recorded is reported at the first step.
    const QString step = t.step && !t.step->isEmpty() ? *t.step : traits().first_step;
    // Nothing was sent: the generation fails instead of waiting at a preview
    // it does not have.
    if (!queue.update_unless_cancelled(task_id, tasks::TaskFields().status(FAILED).error(QStringLiteral("leak"))))
        return settle_cancelled(task_id, step);
    // The queue was updated directly above, so the row is brought into line by an explicit call.
    // The task keeps the short code "leak", while the full text goes out just with the progress
    // message.
    _on_status(task_id, FAILED);
    _emit(task_id, step, 0.0, FAILED, leak_text);
    return queue.get(task_id);
}

GenResult ProceduralTasks::result(std::int64_t task_id)
{
    const tasks::Task t = queue.get(task_id);
    const auto rit = t.payload.find("result");
    // The presence of a stored result decides, not the task's status.
    if (rit == t.payload.end() || !rit->is_object() || !rit->contains("path"))
        throw Error(QStringLiteral("Задача не завершена: документа нет."));
    const Json& res = *rit;
    GenResult r;
    r.path = util::path_from_utf8(res.at("path").get<std::string>());
    const auto gid = t.payload.find("generation_id");
    r.generation_id = gid != t.payload.end() && gid->is_number_integer() ? gid->get<std::int64_t>() : 0;
    r.missing_info = list_of(res, "missing_info");
    r.warnings = list_of(res, "warnings");
    r.citations = list_of(res, "citations");
    r.task_id = task_id;
    r.doc_type = text_of(t.payload, "doc_type");
    // Worked out afresh from the stored warnings on each call; it is not part of the stored
    // result.
    r.missed_deadline = mentions_missed_deadline(r.warnings);
    // Must exclude the same four names that _step_docx writes itself; a further fixed field added
    // there would otherwise turn up in extra as well.
    for (const auto& [k, v] : res.items())
        if (k != "path" && k != "missing_info" && k != "warnings" && k != "citations")
            r.extra[k] = v;
    return r;
}

std::vector<tasks::Task> ProceduralTasks::tasks_for_case(
    std::int64_t case_id, const std::optional<QStringList>& statuses) const
{
    // An empty selection of statuses selects nothing (the queue reads it as all).
    if (statuses && statuses->isEmpty())
        return {};
    std::vector<tasks::Task> out;
    // The case id lives inside the JSON payload, so all tasks of this kind with the wanted
    // statuses are read and filtered here. No statuses given becomes an empty list, which the
    // queue takes as all.
    for (tasks::Task& t : queue.list(statuses.value_or(QStringList {}), kind())) {
        const auto it = t.payload.find("case_id");
        if (it != t.payload.end() && it->is_number_integer() && it->get<std::int64_t>() == case_id)
            out.push_back(std::move(t));
    }
    return out;
}

GenResult generate(core::Core& core, std::int64_t case_id, const QString& doc_type, const GenerateOptions& o)
{
    ProceduralTasks* runner = nullptr;
    // A runner registered under this kind but of another type makes the cast give null, and a
    // temporary one is built below. The today option reaches only that new runner; a registered
    // one keeps its own date.
    for (const auto& [kind, r] : core.runners())
        if (kind == KIND)
            runner = dynamic_cast<ProceduralTasks*>(r);
    // Owns the temporary runner until the result has been read, as the raw pointer above is used
    // to the end of the function.
    std::unique_ptr<ProceduralTasks> own;
    if (!runner) {
        own = std::make_unique<ProceduralTasks>(core, o.today);
        runner = own.get();
    }
    StartOptions so;
    so.goal = o.goal;
    so.events = o.events;
    so.mode = o.mode;
    so.task_type = o.task_type;
    so.instruction = o.instruction;
    so.module = o.module;
    const std::int64_t id = runner->start(case_id, doc_type, so);
    // Runs the steps before returning, so the status can be tested at once. A task stopped by a
    // leak ends here with the error "leak", and an answer that could not be parsed with
    // "bad_response".
    const tasks::Task t = runner->run(id);
    if (t.status != tasks::TaskStatus::DONE)
        throw tasks::TaskFailure(t.error && !t.error->isEmpty() ? *t.error : QStringLiteral("internal"));
    return runner->result(id);
}

} // namespace verdolina::procedural
