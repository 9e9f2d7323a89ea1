#include "tasks/contract_review.h"

#include "anon/party_names.h"
#include "docx/contract.h"
#include "docx/procedural.h"
#include "logs/log.h"
#include "platform/long_path.h"
#include "platform/private_files.h"
#include "tasks/batch_copy.h"
#include "tasks/context.h"
#include "tasks/jsonparse.h"
#include "tasks/review.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <system_error>

namespace verdolina::tasks {

using util::Json;
namespace cr = contract_review;
namespace fs = std::filesystem;

namespace {

const QString kRequest = QStringLiteral("request");
const QString kReview = QStringLiteral("review");
const QString kHistoryPrefix = QStringLiteral("task:");
const QString kGoal = QStringLiteral("Проверка договора: риски, нормы, рекомендуемые редакции");
const QString kTruncatedNotice = QStringLiteral(
    "Ответ нейромодуля оказался неполным (превышен объём): показаны разобранные пункты. Для полного разбора повторите "
    "проверку в режиме «Глубокий анализ» или разделите договор.");
const QString kPendingNotice = QStringLiteral("Не распознаны (нет согласия или нет сети) и не проверялись: ");
const QString kFailedNotice = QStringLiteral("Не распознан и не проверялся: ");
// The clause key as the reply writes it, quotes included.
const QString kClauseKey = QStringLiteral("\"clause\"");
constexpr qsizetype kTailChars = 12;

QString text_at(const Json& payload, const char* key)
{
    return util::get_string(payload, key);
}

std::optional<std::int64_t> int_at(const Json& payload, const char* key)
{
    const auto it = payload.is_object() ? payload.find(key) : payload.end();
    if (!payload.is_object() || it == payload.end() || !it->is_number())
        return std::nullopt;
    return it->get<std::int64_t>();
}

QString field(const Json& obj, const char* key)
{
    const auto it = obj.is_object() ? obj.find(key) : obj.end();
    return obj.is_object() && it != obj.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                 : QString();
}

const Json& list_at(const Json& obj, const char* key)
{
    static const Json empty = Json::array();
    const auto it = obj.is_object() ? obj.find(key) : obj.end();
    return obj.is_object() && it != obj.end() && it->is_array() ? *it : empty;
}

const cr::Side* side_of(const QString& key)
{
    for (const cr::Side& s : cr::SIDES)
        if (s.key == key)
            return &s;
    return nullptr;
}

QString side_context(const QString& side)
{
    if (side == QLatin1String("side1"))
        return QStringLiteral("Сторона 1 — первая сторона, указанная в преамбуле договора");
    if (side == QLatin1String("side2"))
        return QStringLiteral("Сторона 2 — вторая сторона, указанная в преамбуле договора");
    return {};
}

// The mode of a payload, else the settings'.
QString mode_of(const Json& payload, const SettingsAccess& settings)
{
    const QString mode = text_at(payload, "mode");
    return mode.isEmpty() ? settings.snapshot()->mode : mode;
}

// The stem of a chosen file: its last component without the last extension.
QString stem_of(const QString& path)
{
    QString name = path;
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// A Windows device stem ("CON", "nul ") opens the device, not a file.
QString safe_name(const QString& name)
{
    if (!platform::is_device_name(name.toStdWString()))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) + QStringLiteral("_") + name.mid(dot) : name + QStringLiteral("_");
}

bool is_dir(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(platform::long_path(p), ec);
}

bool is_file(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(platform::long_path(p), ec);
}

} // namespace

RunnerTraits contract_review_traits()
{
    RunnerTraits t;
    t.kind = cr::KIND;
    t.stages = { QStringLiteral("scan"), QStringLiteral("prepare"), QStringLiteral("consent"), QStringLiteral("ocr"),
        QStringLiteral("anonymize"), QStringLiteral("preview"), kRequest, kReview, QStringLiteral("done") };
    t.stage_labels = {
        { QStringLiteral("scan"), QStringLiteral("Загрузка документов") },
        { QStringLiteral("prepare"), QStringLiteral("Извлечение текста") },
        { QStringLiteral("consent"), QStringLiteral("Согласие на распознавание") },
        { QStringLiteral("ocr"), QStringLiteral("Извлечение текста: распознавание нейросетью") },
        { QStringLiteral("anonymize"), QStringLiteral("Обезличивание") },
        { QStringLiteral("preview"), QStringLiteral("Предпросмотр данных") },
        { kRequest, QStringLiteral("Формирование запроса") },
        { kReview, QStringLiteral("Работа нейромодуля") },
        { QStringLiteral("done"), QStringLiteral("Готово") },
    };
    t.weights = { { QStringLiteral("scan"), 2 }, { QStringLiteral("prepare"), 6 }, { QStringLiteral("consent"), 0 },
        { QStringLiteral("ocr"), 14 }, { QStringLiteral("anonymize"), 4 }, { QStringLiteral("preview"), 0 },
        { kRequest, 2 }, { kReview, 72 } };
    t.first_step = QStringLiteral("scan");
    // A review that loses the network waits for it rather than failing.
    t.network_max_attempts = 10000;
    return t;
}

QString review_instruction(const QString& side, const QString& mode)
{
    QString who;
    if (side == QLatin1String("side1"))
        who = QStringLiteral("в интересах стороны 1 (первая сторона в преамбуле договора, см. <represent>)");
    else if (side == QLatin1String("side2"))
        who = QStringLiteral("в интересах стороны 2 (вторая сторона в преамбуле договора, см. <represent>)");
    else
        who = QStringLiteral("нейтрально: оцени риски для обеих сторон");
    const QString deep = mode == QLatin1String("deep")
        ? QStringLiteral(
            " Режим глубокого анализа: сверь каждый пункт с императивными нормами и сложившимся толкованием.")
        : QString();
    return QStringLiteral("Проверь договор ") + who
        + QStringLiteral(". Документы в <events> — текст договора и приложений к нему. current_text переписывай "
                         "дословно из договора (с заглушками как есть), proposed_text давай полной новой редакцией "
                         "пункта.")
        + deep + QStringLiteral(" Верни JSON по схеме contract_review.");
}

std::vector<fs::path> ExportResult::paths() const
{
    std::vector<fs::path> out { report };
    for (const ExportedCopy& c : redlines)
        out.push_back(c.path);
    return out;
}

// --- construction and start -------------------------------------------------

ContractReview::ContractReview(storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_,
    Options options, std::optional<fs::path> results_root_)
    : FolderAnalysis(
        db_, client_, cipher_, std::move(options), contract_review_traits(), kRequest, QStringLiteral("contract"))
{
    if (results_root_ && !results_root_->empty())
        results_root = std::move(results_root_);
    register_step(kRequest, &ContractReview::_step_request);
    register_step(kReview, &ContractReview::_step_review);
}

fs::path ContractReview::data_tmp() const
{
    // The page cache is <data>/cache/pages, so its grandparent's tmp is the
    // data folder's own.
    return tmp_dir ? *tmp_dir : pages.root().parent_path().parent_path() / "tmp";
}

std::int64_t ContractReview::start_files(const QStringList& files, const ReviewStart& start)
{
    if (files.isEmpty())
        throw InvalidTaskInput(cr::NO_FILES_TEXT);
    if (!side_of(start.side))
        throw InvalidTaskInput(cr::UNKNOWN_SIDE_TEXT);
    const auto batch = copy_files_to_batch(files, data_tmp());
    const QString& folder = batch.first;
    const std::map<QString, QString>& sources = batch.second;
    QString title = util::strip(start.title.value_or(QString()));
    if (title.isEmpty())
        title = QFileInfo(files.first()).completeBaseName();
    const QString side_name = util::strip(start.side_name.value_or(QString()));
    const QString mode = start.mode && !start.mode->isEmpty() ? *start.mode : settings.snapshot()->mode;
    try {
        // Case, task and history row together: a hidden case with copies and
        // no task would never be run nor shown.
        return db.transaction([&](storage::DbConnection&) {
            const std::int64_t case_id = db.insert("INSERT INTO cases(title, folder_path, in_list) VALUES(?, ?, 0)",
                { cr::CASE_TITLE_PREFIX + title, folder });
            Json src = Json::object();
            for (const auto& [name, path] : sources)
                src[name.toStdString()] = path.toStdString();
            Json payload = Json::object();
            payload["case_id"] = case_id;
            payload["folder"] = folder.toStdString();
            payload["include"] = nullptr;
            payload["had_documents"] = false;
            payload["sources"] = std::move(src);
            payload["side"] = start.side.toStdString();
            payload["side_name"] = side_name.isEmpty() ? Json() : Json(side_name.toStdString());
            payload["mode"] = mode.toStdString();
            payload["title"] = title.toStdString();
            const std::int64_t task_id = queue.enqueue(kind(), payload, traits().first_step);
            db.insert("INSERT INTO request_history(module, title) VALUES(?, ?)",
                { HISTORY_MODULE(), kHistoryPrefix + QString::number(task_id) });
            return task_id;
        });
    } catch (...) {
        std::error_code ec;
        fs::remove_all(util::path_from_qstring(folder), ec);
        throw;
    }
}

QString ContractReview::side_label(const Json& payload)
{
    QString key = text_at(payload, "side");
    if (key.isEmpty())
        key = QStringLiteral("neutral");
    const cr::Side* side = side_of(key);
    QString label = side ? side->label : cr::SIDES.back().label;
    const QString name = text_at(payload, "side_name");
    if (!name.isEmpty() && key != QLatin1String("neutral"))
        label += QStringLiteral(" (") + name + QLatin1Char(')');
    return label;
}

// --- steps ------------------------------------------------------------------

QString ContractReview::_step_request(std::int64_t task_id, const Json& payload_in)
{
    Json payload = payload_in;
    const auto anon = _anonymizer(int_at(payload, "case_id").value_or(0));
    struct Row {
        QString name, text, path;
        std::optional<int> pages;
    };
    std::vector<Row> rows;
    for (std::int64_t id : _task_doc_ids(payload)) {
        const auto r = db.query_one("SELECT a.name, a.text, d.pages, d.path FROM document_anon a JOIN document d "
                                    "ON d.id=a.document_id WHERE a.document_id=?",
            { id });
        if (!r || util::strip(r->to_text("text")).isEmpty())
            continue;
        std::optional<int> pages_count;
        if (const auto p = r->opt_int("pages"))
            pages_count = static_cast<int>(*p);
        rows.push_back(
            { r->opt_text("name").value_or(QString()), r->to_text("text"), r->to_text("path"), pages_count });
    }
    if (rows.empty())
        throw TaskFailure(QStringLiteral("no_text"));
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.path < b.path; });

    QString side = text_at(payload, "side");
    if (side.isEmpty())
        side = QStringLiteral("neutral");
    QString represent = side_context(side);
    const QString side_name = text_at(payload, "side_name");
    if (!represent.isEmpty() && !side_name.isEmpty())
        represent += QStringLiteral(" (") + anon::mask_name(anon->anon(), side_name) + QLatin1Char(')');
    // A placeholder made for the side name must outlive this request.
    anon->store().save();

    CaseCtx ctx;
    ctx.represent = represent;
    ctx.goal = kGoal;
    EventCtx ev;
    for (const Row& r : rows)
        ev.documents.push_back(DocumentCtx { r.name, r.text, r.pages });
    const QString context = build_case_xml(ctx, { ev });
    const QString task = build_task_xml(cr::KIND, review_instruction(side, mode_of(payload, settings)), _today());
    payload["request"] = build_messages(context, task, false);
    payload["request_chars"] = util::code_points(context);
    queue.update(task_id, TaskFields().payload(payload));
    _emit(task_id, kRequest, 100.0, TaskStatus::RUNNING);
    return kReview;
}

QString ContractReview::_step_review(std::int64_t task_id, const Json& payload_in)
{
    Json payload = payload_in;
    const double expected = static_cast<double>(std::max<std::int64_t>(
        8000, static_cast<std::int64_t>(0.9 * static_cast<double>(int_at(payload, "request_chars").value_or(0)))));
    // The stream's state belongs to this run of the step alone.
    qsizetype chars = 0;
    qsizetype clauses = 0;
    QString tail;
    const auto expert = for_case(*this, payload, cr::KIND);
    SendOptions so;
    so.stream = true;
    so.mode = mode_of(payload, settings);
    so.expert = expert ? &*expert : nullptr;
    so.stop = stop_token(task_id);
    so.on_event = [&](const api::StreamEvent& e) {
        if (e.event == "delta") {
            const QString text = field(e.data, "text");
            chars += util::code_points(text);
            // Only the delta and a short tail are searched: a key cut between
            // two deltas counts once, a key inside the tail not again.
            const QString window = tail + text;
            clauses += window.count(kClauseKey) - tail.count(kClauseKey);
            tail = window.right(kTailChars);
            const double percent = std::min(97.0, 3.0 + 94.0 * static_cast<double>(chars) / expected);
            _emit(task_id, kReview, percent, TaskStatus::RUNNING,
                clauses != 0 ? QStringLiteral("Разобрано пунктов: ") + QString::number(clauses)
                             : QStringLiteral("Формирование результата"));
        } else if (e.event == "progress") {
            _emit(task_id, kReview, 2.0, TaskStatus::RUNNING, QStringLiteral("Нейромодуль сверяет пункты с законом"));
        }
    };
    const api::MessageResult r = _send_llm(cr::KIND, payload.value("request", Json::array()), so);

    const auto parsed = parse_review(r.text);
    const std::optional<Json>& review = parsed.first;
    const bool repaired = parsed.second;
    auto usage = [&](const char* key) { return int_at(r.usage, key); };
    std::optional<QString> doc_type;
    if (review)
        if (const QString t = field(*review, "contract_type"); !t.isEmpty())
            doc_type = t;
    // The reply, its task's link to it and the history's, together: a stop
    // in between would send the request again and leave a row behind.
    db.transaction([&](storage::DbConnection&) {
        const std::int64_t gen = db.insert(
            "INSERT INTO generation(case_id, task_type, doc_type, goal, output_json, engine, prompt_version, "
            "tokens_in, tokens_out, cache_read, status) VALUES(?,?,?,?,?,?,?,?,?,?,?)",
            { int_at(payload, "case_id"), cr::KIND, doc_type, side_label(payload), r.text, r.engine, r.prompt_version,
                usage("input_tokens"), usage("output_tokens"), usage("cache_read_tokens"),
                review ? QStringLiteral("done") : QStringLiteral("error") });
        if (!review)
            return;
        payload["generation_id"] = gen;
        payload["truncated"] = repaired || r.stop_reason == QStringLiteral("max_tokens");
        payload.erase("request");
        queue.update(task_id, TaskFields().payload(payload));
        db.run("UPDATE request_history SET generation_id=? WHERE module=? AND title=?",
            { gen, HISTORY_MODULE(), kHistoryPrefix + QString::number(task_id) });
    });
    if (!review) {
        logs::get_logger("tasks")->warn("contract_review: unparsable response, task={} stop={}", task_id,
            r.stop_reason.value_or(QStringLiteral("None")).toStdString());
        throw TaskFailure(QStringLiteral("bad_response"));
    }
    return DONE;
}

// --- reading ----------------------------------------------------------------

std::vector<ReviewHistoryItem> ContractReview::history() const
{
    std::vector<ReviewHistoryItem> out;
    for (const auto& row : db.query("SELECT id, title, created_at, generation_id FROM request_history WHERE module=? "
                                    "ORDER BY id DESC",
             { HISTORY_MODULE() })) {
        const QString title = row.opt_text("title").value_or(QString());
        if (!title.startsWith(kHistoryPrefix))
            continue;
        const QString digits = title.mid(kHistoryPrefix.size());
        bool ok = !digits.isEmpty()
            && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const std::int64_t id = ok ? digits.toLongLong(&ok) : 0;
        if (!ok)
            continue;
        std::optional<Task> t;
        try {
            t = queue.get(id);
        } catch (const TaskNotFound&) {
            continue;
        }
        QString name = text_at(t->payload, "title");
        if (name.isEmpty())
            name = cr::DEFAULT_TITLE;
        out.push_back({ t->id, name, row.opt_text("created_at").value_or(QString()), t->status, t->error,
            side_label(t->payload), row.opt_int("generation_id") });
    }
    return out;
}

std::vector<docx::SourceDoc> ContractReview::_sources(const Json& payload) const
{
    const Json none = Json::object();
    const auto src_it = payload.is_object() ? payload.find("sources") : payload.end();
    const Json& src = payload.is_object() && src_it != payload.end() && src_it->is_object() ? *src_it : none;
    const auto ids_it = payload.is_object() ? payload.find("doc_ids") : payload.end();
    const Json& ids = payload.is_object() && ids_it != payload.end() && ids_it->is_object() ? *ids_it : none;
    // Code-point order of the relative paths: UTF-8 bytes sort that way.
    std::vector<std::pair<std::string, std::int64_t>> docs;
    for (auto it = ids.begin(); it != ids.end(); ++it)
        if (it.value().is_number())
            docs.emplace_back(it.key(), it.value().get<std::int64_t>());
    std::sort(docs.begin(), docs.end());
    std::vector<docx::SourceDoc> out;
    for (const auto& [rel_utf8, id] : docs) {
        const QString rel = QString::fromStdString(rel_utf8);
        const auto row = db.query_one("SELECT status FROM document WHERE id=?", { id });
        const QString name = rel.mid(rel.lastIndexOf(QLatin1Char('/')) + 1);
        QString original = text_at(src, rel_utf8.c_str());
        if (original.isEmpty())
            original = text_at(src, name.toStdString().c_str());
        if (original.isEmpty())
            original = rel;
        // Leading full stops of a name start no extension.
        const qsizetype lead = std::find_if(name.begin(), name.end(), [](QChar c) { return c != u'.'; }) - name.begin();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot >= lead && dot > 0 && lead < name.size() ? util::lower(name.mid(dot)) : QString();
        out.push_back({ id, rel, original, ext, row ? row->to_text("status") : QStringLiteral("error") });
    }
    return out;
}

docx::ReviewResult ContractReview::result(std::int64_t task_id) const
{
    const Task t = queue.get(task_id);
    const Json& p = t.payload;
    const std::optional<std::int64_t> gid = int_at(p, "generation_id");
    const auto row = gid && *gid != 0
        ? db.query_one("SELECT output_json, created_at FROM generation WHERE id=?", { *gid })
        : std::nullopt;
    if (!row)
        throw ReviewNotFound(task_id);
    auto [data_anon, repaired] = parse_review(row->opt_text("output_json").value_or(QString()));
    if (!data_anon)
        throw TaskFailure(QStringLiteral("bad_response"));

    docx::ReviewResult res;
    res.task_id = task_id;
    res.case_id = int_at(p, "case_id").value_or(0);
    const anon::AnonStore store(res.case_id, &db, &cipher);
    res.data = restore_deep(*data_anon, [&](const QString& s) { return store.restore(s); });
    res.data_anon = std::move(*data_anon);
    res.title = text_at(p, "title");
    if (res.title.isEmpty())
        res.title = cr::DEFAULT_TITLE;
    res.side = text_at(p, "side");
    if (res.side.isEmpty())
        res.side = QStringLiteral("neutral");
    res.side_label = side_label(p);
    res.mode = text_at(p, "mode");
    if (res.mode.isEmpty())
        res.mode = QStringLiteral("standard");
    res.sources = _sources(p);
    // A source whose page the service refused says so, not that recognition
    // was refused or the network lost.
    QStringList unasked, failed;
    for (const docx::SourceDoc& s : res.sources) {
        if (s.status != QLatin1String("pending_ocr"))
            continue;
        res.pending_ocr << s.rel;
        const auto row = db.query_one("SELECT error FROM document WHERE id=?", { s.document_id });
        const QString error = row ? row->opt_text("error").value_or(QString()) : QString();
        if (folder_analysis::is_page_failure(error))
            failed << kFailedNotice + s.rel + QStringLiteral(" (") + folder_analysis::reason_of_error(error) + u')';
        else
            unasked << s.rel;
    }
    for (const Json& w : list_at(p, "scan_warnings"))
        res.warnings << (w.is_string() ? QString::fromStdString(w.get<std::string>()) : util::text_form(w));
    if (!unasked.isEmpty())
        res.warnings << kPendingNotice + unasked.join(QStringLiteral(", "));
    res.warnings << failed;
    if (repaired)
        res.warnings << kTruncatedNotice;
    const auto tr = p.is_object() ? p.find("truncated") : p.end();
    res.truncated = repaired || (p.is_object() && tr != p.end() && util::truthy(*tr));
    res.generation_id = gid;
    res.created_at = row->opt_text("created_at");
    res.folder = text_at(p, "folder");
    return res;
}

// --- export -----------------------------------------------------------------

QString clause_comment(const Json& c)
{
    QString head = field(c, "clause");
    QString level = field(c, "risk_level");
    QStringList lines { (head.isEmpty() ? QStringLiteral("Пункт") : head) + QStringLiteral(". Риск: ")
        + (level.isEmpty() ? RISK_LEVELS.last() : level) + QLatin1Char('.') };
    if (const QString risk = field(c, "risk"); !risk.isEmpty())
        lines << risk;
    if (const QString basis = field(c, "legal_basis"); !basis.isEmpty())
        lines << QStringLiteral("Норма: ") + basis;
    if (const QString practice = field(c, "practice_note"); !practice.isEmpty())
        lines << QStringLiteral("Практика: ") + practice;
    return lines.join(QLatin1Char('\n'));
}

QString _file_stem(const std::optional<QString>& title)
{
    const QString in = title.value_or(QString());
    QString out;
    bool in_run = false;
    for (QChar c : in) {
        const bool bad = c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c);
        if (bad) {
            if (!in_run)
                out += QLatin1Char(' ');
            in_run = true;
            continue;
        }
        in_run = false;
        out += c;
    }
    out = util::strip(out);
    while (!out.isEmpty() && (out.back() == u'.' || out.back() == u' '))
        out.chop(1);
    out = util::strip(util::left_code_points(out, 100));
    return out.isEmpty() ? cr::DEFAULT_TITLE : out;
}

fs::path ContractReview::default_out_dir(const docx::ReviewResult& res) const
{
    for (const docx::SourceDoc& s : res.sources) {
        const fs::path parent = util::path_from_qstring(s.original).parent_path();
        if (!parent.empty() && is_dir(parent) && platform::can_create_files_in(platform::long_path(parent)))
            return parent / util::path_from_qstring(cr::RESULTS_SUBDIR);
    }
    if (results_root)
        return *results_root;
    return pages.root().parent_path().parent_path() / "results" / "contracts";
}

std::pair<std::vector<docx::Change>, std::vector<docx::Change>> ContractReview::changes(
    const docx::ReviewResult& res) const
{
    std::vector<docx::Change> edits;
    const Json& real = list_at(res.data, "clauses");
    const Json& anon = list_at(res.data_anon, "clauses");
    for (std::size_t i = 0; i < std::min(real.size(), anon.size()); ++i) {
        const Json& c = real[i];
        const QString current = field(c, "current_text");
        const QString proposed = field(c, "proposed_text");
        if (current.isEmpty() || proposed.isEmpty())
            continue;
        const auto pattern_it = anon[i].is_object() ? anon[i].find("current_text") : anon[i].end();
        std::optional<QString> pattern;
        if (anon[i].is_object() && pattern_it != anon[i].end() && pattern_it->is_string())
            pattern = QString::fromStdString(pattern_it->get<std::string>());
        edits.emplace_back(current, proposed, pattern, clause_comment(c), field(c, "clause"));
    }
    std::vector<docx::Change> additions;
    for (const Json& m : list_at(res.data, "missing_essential_terms")) {
        const QString proposed = field(m, "proposed_text");
        if (proposed.isEmpty())
            continue;
        const QString term = field(m, "term");
        QString comment = QStringLiteral("Отсутствует существенное условие: ") + term;
        if (const QString basis = field(m, "basis"); !basis.isEmpty())
            comment += QStringLiteral("\nНорма: ") + basis;
        additions.emplace_back(QString(), proposed, std::nullopt, comment, term);
    }
    return { std::move(edits), std::move(additions) };
}

ExportResult ContractReview::export_review(
    std::int64_t task_id, const std::optional<fs::path>& out_dir, const std::optional<QDateTime>& when) const
{
    const docx::ReviewResult res = result(task_id);
    const fs::path out = out_dir && !out_dir->empty() ? *out_dir : default_out_dir(res);
    platform::create_private_directories(platform::long_path(out));
    auto [edits, additions] = changes(res);
    std::vector<bool> placed(edits.size(), false);
    auto open_count = [&] { return std::count(placed.begin(), placed.end(), false); };
    docx::RedlineOptions ro;
    ro.when = when ? *when : QDateTime::currentDateTimeUtc();

    // Every document stays in memory until the last source is read: the
    // additions go to the one that took most edits.
    struct Processed {
        docx::Document doc;
        std::vector<docx::Change> offered; // copies of the edits still open then
        std::vector<std::size_t> index; // offered[i] is edits[index[i]]
        docx::RedlineResult applied;
        std::vector<docx::Change*> inserted;
        QString name;
    };
    std::vector<std::unique_ptr<Processed>> done;
    for (const docx::SourceDoc& s : res.sources) {
        if (s.status == QLatin1String("error") || (open_count() == 0 && additions.empty()))
            continue;
        std::optional<docx::Document> doc;
        QString name;
        if (s.ext == QLatin1String(".docx")) {
            fs::path file = util::path_from_qstring(res.folder) / util::path_from_qstring(s.rel);
            if (!is_file(file))
                file = util::path_from_qstring(s.original);
            if (!is_file(file))
                continue;
            doc = docx::Document::load(platform::long_path(file));
            name = stem_of(s.original) + QStringLiteral(" — с правками (рецензирование).docx");
        } else {
            std::vector<std::optional<QString>> texts;
            bool any = false;
            for (const auto& row : db.query("SELECT text FROM document_page WHERE document_id=? AND text IS NOT "
                                            "NULL ORDER BY page",
                     { s.document_id })) {
                texts.push_back(row.to_text("text"));
                any = any || !util::strip(*texts.back()).isEmpty();
            }
            if (!any)
                continue;
            doc = docx::document_from_text(texts);
            name = stem_of(s.original) + QStringLiteral(" — распознанный текст с правками.docx");
        }
        auto p = std::make_unique<Processed>(Processed { std::move(*doc), {}, {}, {}, {}, safe_name(name) });
        for (std::size_t i = 0; i < edits.size(); ++i)
            if (!placed[i]) {
                p->offered.push_back(edits[i]);
                p->index.push_back(i);
            }
        p->applied = docx::apply_changes(p->doc, p->offered, ro);
        // By identity: the very records offered, never an equal text.
        for (docx::Change* c : p->applied.applied)
            placed[p->index[static_cast<std::size_t>(c - p->offered.data())]] = true;
        done.push_back(std::move(p));
    }
    if (!done.empty() && !additions.empty()) {
        Processed* target = done.front().get();
        for (const auto& p : done)
            if (p->applied.applied.size() > target->applied.applied.size())
                target = p.get();
        docx::RedlineOptions with = ro;
        with.additions = additions;
        with.additions_heading = cr::ADDITIONS_HEADING;
        const docx::RedlineResult second = docx::apply_changes(target->doc, {}, with);
        target->inserted = second.inserted;
    }

    ExportResult er;
    QStringList copy_names;
    for (const auto& p : done) {
        if (p->applied.applied.empty() && p->inserted.empty())
            continue;
        ExportedCopy copy;
        copy.path = docx::save_under_free_name(p->doc, out, p->name);
        for (const docx::Change* c : p->applied.applied)
            copy.applied.push_back(*c);
        for (const docx::Change* c : p->inserted)
            copy.inserted.push_back(*c);
        copy_names << util::path_to_qstring(copy.path.filename());
        er.redlines.push_back(std::move(copy));
    }
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (!placed[i])
            er.not_found << (edits[i].label.isEmpty() ? util::left_code_points(edits[i].current, 60) : edits[i].label);
    docx::ReviewReportOptions ropts;
    ropts.not_found = er.not_found;
    ropts.redlines = copy_names;
    docx::Document report = docx::review_report(res, ropts);
    er.report = docx::save_under_free_name(
        report, out, safe_name(_file_stem(res.title) + QStringLiteral(" — результат проверки.docx")));
    return er;
}

// --- plain text -------------------------------------------------------------

QString review_as_text(const docx::ReviewResult& res)
{
    const Json& d = res.data;
    QStringList lines { QStringLiteral("Результат проверки документа: ") + res.title,
        QStringLiteral("Позиция: ") + res.side_label, QString() };
    auto section = [&](const char* key, const QString& heading) -> const Json& {
        const Json& items = list_at(d, key);
        if (!items.empty())
            lines << QString() << heading;
        return items;
    };
    auto str
        = [](const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : review::text(v); };
    if (const QString t = field(d, "contract_type"); !t.isEmpty())
        lines << QStringLiteral("Вид договора: ") + t;
    const QString overall = field(d, "overall_risk");
    lines << QStringLiteral("Общий уровень риска: ") + (overall.isEmpty() ? RISK_LEVELS.last() : overall);
    if (const QString c = field(d, "overall_comment"); !c.isEmpty())
        lines << c;
    if (const QString s = field(d, "summary"); !s.isEmpty())
        lines << QString() << QStringLiteral("Краткое резюме") << s;
    const QString bullet = QStringLiteral("• ");
    for (const Json& t : section("key_threats", QStringLiteral("Ключевые угрозы")))
        lines << bullet + str(t);
    for (const Json& p : section("parties_risk", QStringLiteral("Баланс рисков сторон"))) {
        QString line = bullet + field(p, "party") + QStringLiteral(": ") + field(p, "risk_level") + QStringLiteral(". ")
            + field(p, "assessment");
        while (!line.isEmpty() && (line.back() == u'.' || line.back() == u' '))
            line.chop(1);
        lines << line;
    }
    for (const Json& m : section("missing_essential_terms", QStringLiteral("Отсутствующие существенные условия"))) {
        QString line = bullet + field(m, "term");
        if (const QString b = field(m, "basis"); !b.isEmpty())
            line += QStringLiteral(" (") + b + QLatin1Char(')');
        lines << line;
        if (const QString pr = field(m, "proposed_text"); !pr.isEmpty())
            lines << QStringLiteral("  Рекомендуемая редакция: ") + pr;
    }
    for (const Json& v :
        section("void_terms", QStringLiteral("Условия, противоречащие императивным нормам (ст. 168 ГК РФ)"))) {
        QString line = bullet + field(v, "clause") + QStringLiteral(": ") + field(v, "explanation");
        if (const QString b = field(v, "basis"); !b.isEmpty())
            line += QStringLiteral(" (") + b + QLatin1Char(')');
        lines << line;
    }
    static const std::pair<const char*, const char*> kClauseLines[] = {
        { "current_text", "Текущая редакция" },
        { "risk", "Правовые риски" },
        { "legal_basis", "Норма" },
        { "practice_note", "Практика" },
        { "proposed_text", "Рекомендуемая редакция" },
    };
    for (const Json& c : section("clauses", QStringLiteral("Постатейный разбор"))) {
        const QString head = field(c, "clause");
        lines << QString()
              << (head.isEmpty() ? QStringLiteral("Пункт") : head) + QStringLiteral(" — риск: ")
                + field(c, "risk_level");
        for (const auto& [key, label] : kClauseLines)
            if (const QString v = field(c, key); !v.isEmpty())
                lines << QString::fromUtf8(label) + QStringLiteral(": ") + v;
    }
    for (const Json& q : section("missing_info", QStringLiteral("Нужно уточнить")))
        lines << bullet + str(q);
    return util::strip(lines.join(QLatin1Char('\n'))) + QLatin1Char('\n');
}

QString review_json_dump(const docx::ReviewResult& res)
{
    return QString::fromStdString(util::dumps_indented(res.data, 2));
}

} // namespace verdolina::tasks
