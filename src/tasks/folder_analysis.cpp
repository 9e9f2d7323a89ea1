/*
 * Takes a folder of documents through resumable steps to a written summary of the case. Each step
 * receives the payload, leaves its results there or in the document tables, and returns the next
 * step's name, PAUSE or DONE. The task pauses for the user twice: give_consent and confirm_preview
 * put it back in the queue. The two model steps read the anonymised text stored in document_anon
 * and send it through _send_llm, which checks it for leaks or takes the expert route. Scan copies
 * and the set of running steps are shared between threads under scans_mutex_.
 */
#include "tasks/folder_analysis.h"

#include "anon/leaks.h"
#include "anon/party_names.h"
#include "api/errors.h"
#include "expert_mode/expert_mode.h"
#include "logs/log.h"
#include "tasks/context.h"
#include "tasks/jsonparse.h"
#include "util/path.h"
#include "util/text.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace verdolina::tasks {

using util::Json;
namespace fa = folder_analysis;

namespace {

// Both fragments are written into document.error and parsed back out of it. Changing either one
// would stop is_page_failure from recognising errors already stored.
const QString kPageFailureHead = QStringLiteral("Страница ");
const QString kPageFailureMark = QStringLiteral(" не распознана: ");

} // namespace

QString folder_analysis::page_failure_text(int page, const QString& code)
{
    return kPageFailureHead + QString::number(page) + kPageFailureMark + api::error_cause(code);
}

// The text between the two fragments has to be a whole number. In "Страница 12 не распознана: ..."
// the head is 9 characters long and the mark starts at 11, so "12" is read. With no mark indexOf
// gives -1, which the same comparison turns down.
bool folder_analysis::is_page_failure(const QString& stored_error)
{
    if (!stored_error.startsWith(kPageFailureHead))
        return false;
    const qsizetype mark = stored_error.indexOf(kPageFailureMark, kPageFailureHead.size());
    if (mark <= kPageFailureHead.size())
        return false;
    bool number = false;
    stored_error.mid(kPageFailureHead.size(), mark - kPageFailureHead.size()).toInt(&number);
    return number;
}

// Turns a stored error into words for the user. Text that carries neither the page-failure form
// nor the preparation prefix comes back unchanged. After the prefix three failure names have their
// own wording, so "MemoryError" reads "не хватило памяти", and whatever else follows it counts as
// a damaged file.
QString folder_analysis::reason_of_error(const QString& stored_error)
{
    static const QString prepare = QStringLiteral("Ошибка подготовки: ");
    if (stored_error == QStringLiteral("Формат не поддерживается"))
        return REASON_UNSUPPORTED;
    if (is_page_failure(stored_error)) {
        // Earlier versions stored the service's bare code: it reads in words.
        const qsizetype tail = stored_error.indexOf(kPageFailureMark) + kPageFailureMark.size();
        const QString code = stored_error.mid(tail);
        if (api::code_texts().contains(code))
            return stored_error.left(tail) + api::error_cause(code);
        return stored_error;
    }
    if (!stored_error.startsWith(prepare))
        return stored_error; // a reader's own words
    const QString failure = stored_error.mid(prepare.size());
    if (failure == QLatin1String("PermissionError"))
        return QStringLiteral("файл защищён паролем");
    if (failure == QLatin1String("MemoryError"))
        return QStringLiteral("не хватило памяти");
    if (failure == QLatin1String("OSError"))
        return QStringLiteral("файл не удалось прочитать");
    return REASON_DAMAGED;
}

namespace {

const QString kScan = QStringLiteral("scan");
const QString kPrepare = QStringLiteral("prepare");
const QString kConsent = QStringLiteral("consent");
const QString kOcr = QStringLiteral("ocr");
const QString kAnonymize = QStringLiteral("anonymize");
const QString kPreview = QStringLiteral("preview");
const QString kMap = QStringLiteral("map");
const QString kReduce = QStringLiteral("reduce");

// A payload that is no object, a missing key and a value that is no number all give the fallback.
// A fractional number loses its fraction.
std::int64_t int_of(const Json& payload, const char* key, std::int64_t fallback = 0)
{
    if (!payload.is_object())
        return fallback;
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_number())
        return fallback;
    return it->get<std::int64_t>();
}

// Returns a copy, so a caller that changes it has to write it back into the payload, as
// give_consent and update_preview_list do with their objects.
Json object_of(const Json& payload, const char* key)
{
    if (!payload.is_object())
        return Json::object();
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_object())
        return Json::object();
    return *it;
}

QString text_of(const Json& value)
{
    return value.is_string() ? util::qs(value.get<std::string>()) : QString();
}

// The media type of a file name; none for an extension not listed.
std::optional<QString> mime_of(const QString& rel)
{
    static const std::map<QString, QString> table = {
        { QStringLiteral(".pdf"), QStringLiteral("application/pdf") },
        { QStringLiteral(".jpg"), QStringLiteral("image/jpeg") },
        { QStringLiteral(".jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral(".png"), QStringLiteral("image/png") },
        { QStringLiteral(".webp"), QStringLiteral("image/webp") },
        { QStringLiteral(".tif"), QStringLiteral("image/tiff") },
        { QStringLiteral(".tiff"), QStringLiteral("image/tiff") },
        { QStringLiteral(".bmp"), QStringLiteral("image/bmp") },
        { QStringLiteral(".heic"), QStringLiteral("image/heic") },
        { QStringLiteral(".txt"), QStringLiteral("text/plain") },
        { QStringLiteral(".rtf"), QStringLiteral("application/rtf") },
        { QStringLiteral(".doc"), QStringLiteral("application/msword") },
        { QStringLiteral(".docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") },
        { QStringLiteral(".odt"), QStringLiteral("application/vnd.oasis.opendocument.text") },
        { QStringLiteral(".zip"), QStringLiteral("application/zip") },
    };
    // The last path component alone is looked at, so a dot in a folder name such as "v1.2/readme"
    // is not taken for an extension. Keys are lower case with the dot, and a suffix has to come in
    // that form to match.
    auto it = table.find(scanner::file_suffix(rel.section(u'/', -1)));
    return it == table.end() ? std::nullopt : std::optional<QString>(it->second);
}

QString last_component(const QString& rel)
{
    return rel.section(u'/', -1);
}

bool blank(const QString& s)
{
    return util::strip(s).isEmpty();
}

} // namespace

RunnerTraits folder_analysis_traits()
{
    RunnerTraits t;
    t.kind = fa::KIND;
    t.stages = { kScan, kPrepare, kConsent, kOcr, kAnonymize, kPreview, kMap, kReduce, QStringLiteral("done") };
    t.stage_labels = {
        { kScan, QStringLiteral("Сканирование папки") },
        { kPrepare, QStringLiteral("Подготовка страниц") },
        { kConsent, QStringLiteral("Согласие на распознавание") },
        { kOcr, QStringLiteral("Распознавание нейросетью") },
        { kAnonymize, QStringLiteral("Обезличивание ПД") },
        { kPreview, QStringLiteral("Предпросмотр данных") },
        { kMap, QStringLiteral("Отправка данных в НМ: анализ документов") },
        { kReduce, QStringLiteral("Сводный анализ папки дела") },
        { QStringLiteral("done"), QStringLiteral("Готово") },
    };
    // The shares add up to 100: 5 + 15 + 30 + 10 + 25 + 15, with nothing for consent and preview,
    // where the task waits for the user.
    t.weights = { { kScan, 5 }, { kPrepare, 15 }, { kConsent, 0 }, { kOcr, 30 }, { kAnonymize, 10 }, { kPreview, 0 },
        { kMap, 25 }, { kReduce, 15 } };
    t.first_step = kScan;
    return t;
}

// Settings kept in memory for a runner that was given none. Both functions hold the same Holder
// through a shared pointer, so it lives as long as either of them.
SettingsAccess SettingsAccess::own(config::Settings initial)
{
    struct Holder {
        std::mutex mutex;
        std::shared_ptr<const config::Settings> current;
    };
    auto h = std::make_shared<Holder>();
    h->current = std::make_shared<const config::Settings>(std::move(initial));
    SettingsAccess a;
    a.snapshot = [h] {
        std::lock_guard lock(h->mutex);
        return h->current;
    };
    // The change is made on a copy that then replaces the current settings, so a snapshot taken
    // earlier keeps its values, and a change that throws leaves the settings as they were. The
    // callback runs with the mutex held and must not call snapshot or update itself, or it would
    // deadlock.
    a.update = [h](const std::function<void(config::Settings&)>& change) {
        std::lock_guard lock(h->mutex);
        auto next = std::make_shared<config::Settings>(*h->current);
        change(*next);
        h->current = std::move(next);
    };
    return a;
}

QString _now_iso()
{
    return iso_time(std::chrono::system_clock::now());
}

// --- construction -----------------------------------------------------------

FolderAnalysis::FolderAnalysis(
    storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_, Options options)
    : FolderAnalysis(
        db_, client_, cipher_, std::move(options), folder_analysis_traits(), kMap, QStringLiteral("summarize"))
{
}

// The constructor derived runners use: they bring their own traits, the step that follows a
// confirmed preview and the module name for history rows. Steps are registered last, once the
// members they rely on have been set.
FolderAnalysis::FolderAnalysis(storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_,
    Options options, RunnerTraits traits, QString after_preview, QString history_module)
    : StepRunner(db_, std::move(options.on_progress), std::move(traits), std::move(options.clock))
    , client(client_)
    , cipher(cipher_)
    , settings(options.settings ? std::move(*options.settings) : SettingsAccess::own())
    , pages(options.page_cache_dir, cipher_)
    , tmp_dir(std::move(options.tmp_dir))
    , ner(std::move(options.ner))
    , today(std::move(options.today))
    , scanner(std::move(options.scanner))
    , pool(options.pool ? std::move(*options.pool) : pages::default_pool())
    , after_preview_(std::move(after_preview))
    , history_module_(std::move(history_module))
{
    // A scanner passed in the options is used as it is. The default one takes the member tmp_dir,
    // since the option it came from has been moved away by now.
    if (!scanner) {
        scanner::ScanOptions so;
        so.tmp_dir = tmp_dir;
        scanner = std::make_shared<scanner::FolderScanner>(*settings.snapshot(), std::move(so));
    }
    register_steps();
}

// Ties each step name to a method through a member pointer. Calling through the pointer still
// honours virtual overrides, and since the calls come after construction a derived runner's
// version is the one that runs.
void FolderAnalysis::register_steps()
{
    using Step = QString (FolderAnalysis::*)(std::int64_t, const Json&);
    const std::pair<QString, Step> steps[] = {
        { kScan, &FolderAnalysis::_step_scan },
        { kPrepare, &FolderAnalysis::_step_prepare },
        { kConsent, &FolderAnalysis::_step_consent },
        { kOcr, &FolderAnalysis::_step_ocr },
        // Virtual: derived runners end their task here.
        { kAnonymize, &FolderAnalysis::_step_anonymize },
        { kPreview, &FolderAnalysis::_step_preview },
        { kMap, &FolderAnalysis::_step_map },
        { kReduce, &FolderAnalysis::_step_reduce },
    };
    for (const auto& [name, step] : steps)
        register_step(name, [this, step = step](std::int64_t id, const Json& p) {
            // A cancel made while the step runs must not take the files it reads.
            {
                std::lock_guard lock(scans_mutex_);
                in_step_.insert(id);
            }
            // The destructor clears the mark even when the step throws. A mark left behind would
            // make _on_status hold back the settling of this task for good.
            struct Leave {
                FolderAnalysis* self;
                std::int64_t id;
                ~Leave()
                {
                    std::lock_guard lock(self->scans_mutex_);
                    self->in_step_.erase(id);
                }
            } leave { this, id };
            return (this->*step)(id, p);
        });
}

// Lets only the three final statuses through. A task that is queued, waiting for the user or
// waiting for the network still needs the copies of its archive members.
void FolderAnalysis::_on_status(std::int64_t task_id, const QString& status)
{
    if (status != TaskStatus::DONE && status != TaskStatus::FAILED && status != TaskStatus::CANCELLED)
        return;
    // A cancel reported while a step runs is reported again when the run
    // settles; the files go then.
    {
        std::lock_guard lock(scans_mutex_);
        if (in_step_.count(task_id))
            return;
    }
    _on_settled(task_id);
}

// Gives up the archive copies held for the task. A second call finds no entry and returns, so a
// repeated report does no harm.
void FolderAnalysis::_on_settled(std::int64_t task_id)
{
    std::shared_ptr<scanner::ArchiveCopies> gone;
    {
        std::lock_guard lock(scans_mutex_);
        auto it = scans_.find(task_id);
        if (it == scans_.end())
            return;
        gone = std::move(it->second);
        scans_.erase(it);
    }
    // The copies go here, outside the lock, when this was the last holder.
}

void FolderAnalysis::keep_scan(std::int64_t task_id, std::shared_ptr<scanner::ArchiveCopies> copies)
{
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the replaced
    // copies are released after the mutex is free and no file work happens under it.
    std::shared_ptr<scanner::ArchiveCopies> old;
    std::lock_guard lock(scans_mutex_);
    auto& slot = scans_[task_id];
    old = std::move(slot);
    slot = std::move(copies);
}

// --- start, scan and shared helpers ----------------------------------------

scanner::ScanResult FolderAnalysis::preview_folder(const QString& folder, std::optional<std::int64_t> case_id)
{
    if (case_id)
        return scanner->scan(folder, scanner::db_known_lookup(db, case_id));
    return scanner->scan(folder);
}

// Without a case id a new case is made. An existing case keeps the folder it already has, because
// COALESCE fills folder_path in only when it is null. The task is stored before its history row,
// whose title carries the task's number, so the payload is written a second time to add
// history_id.
std::int64_t FolderAnalysis::start(const QString& folder_in, std::optional<std::int64_t> case_id,
    const std::optional<QString>& title, const std::optional<QStringList>& include)
{
    const QString folder = QDir::cleanPath(QFileInfo(folder_in).absoluteFilePath());
    bool had_documents = false;
    if (!case_id) {
        const QString t = title && !title->isEmpty() ? *title : fa::DEFAULT_CASE_TITLE;
        case_id = db.insert("INSERT INTO cases(title, folder_path) VALUES(?, ?)", { t, folder });
    } else {
        // Asked before this run adds documents of its own. The answer decides whether the scan
        // lists new files, from which result() later suggests events.
        had_documents = db.query_one("SELECT 1 AS x FROM document WHERE case_id=? LIMIT 1", { *case_id }).has_value();
        db.run("UPDATE cases SET folder_path=COALESCE(folder_path, ?) WHERE id=?", { folder, *case_id });
    }
    Json payload = Json::object();
    payload["case_id"] = *case_id;
    payload["folder"] = folder.toStdString();
    if (include) {
        Json list = Json::array();
        for (const QString& p : *include)
            list.push_back(p.toStdString());
        payload["include"] = list;
    } else {
        // Null and an empty list differ: null lets the scan take every file it can process, an
        // empty list takes none.
        payload["include"] = nullptr;
    }
    payload["had_documents"] = had_documents;
    const std::int64_t task_id = queue.enqueue(kind(), payload, traits().first_step);
    const std::int64_t history_id = db.insert("INSERT INTO request_history(module, title) VALUES(?, ?)",
        { history_module_, fa::HISTORY_PREFIX + QString::number(task_id) });
    // The overall summary finds its history row by id: a case titled like
    // the marker must not be mistaken for it.
    payload["history_id"] = history_id;
    queue.update(task_id, TaskFields().payload(payload));
    return task_id;
}

// Also called by _step_prepare when files have gone missing. The lists it writes are built from
// nothing each time, so a second scan replaces the entries instead of doubling them.
QString FolderAnalysis::_step_scan(std::int64_t task_id, const Json& payload_in)
{
    Json payload = payload_in;
    const std::int64_t case_id = int_of(payload, "case_id");
    const auto lookup = scanner::db_known_lookup(db, case_id);
    scanner::ScanResult res = scanner->scan(text_of(payload.value("folder", Json())), lookup);
    // Paths of archive members point into these copies. Without a holder they could vanish before
    // the prepare step opens them.
    keep_scan(task_id, res.archive_copies);

    std::optional<QSet<QString>> include;
    if (auto it = payload.find("include"); it != payload.end() && it->is_array()) {
        include.emplace();
        for (const Json& v : *it)
            include->insert(text_of(v));
    }
    Json entries = Json::array();
    Json new_files = Json::array();
    // What the folder holds but no document will be made of, with why.
    Json skipped = Json::array();
    for (const scanner::ScanEntry& e : res.entries)
        if (e.status == scanner::FileStatus::Unsupported)
            skipped.push_back(Json { { "file", e.rel_path.toStdString() },
                { "reason", (e.note && !e.note->isEmpty() ? *e.note : fa::REASON_UNSUPPORTED).toStdString() } });
    const bool had = payload.value("had_documents", false);
    for (const scanner::ScanEntry& e : res.to_process()) {
        if (include && !include->contains(e.rel_path))
            continue;
        // An empty file gets no document row. It goes to the skipped list with its reason so that
        // the result can still name it.
        if (e.size == 0) {
            skipped.push_back(
                Json { { "file", e.rel_path.toStdString() }, { "reason", fa::REASON_EMPTY.toStdString() } });
            continue;
        }
        Json entry = Json::object();
        entry["path"] = e.path.toStdString();
        entry["rel"] = e.rel_path.toStdString();
        entry["sha256"] = e.sha256.value_or(QString()).toStdString();
        entry["size"] = e.size;
        entry["mtime"] = e.mtime;
        entry["ext"] = e.ext.toStdString();
        entries.push_back(std::move(entry));
        // Filled only for a case that had documents before. In a case made for this analysis every
        // file would be new and the list would tell nothing.
        if (had)
            new_files.push_back(e.rel_path.toStdString());
    }
    Json warnings = Json::array();
    for (const QString& w : res.warnings)
        warnings.push_back(w.toStdString());
    payload["entries"] = std::move(entries);
    payload["skipped"] = std::move(skipped);
    payload["scan_warnings"] = std::move(warnings);
    payload["new_files"] = std::move(new_files);
    queue.update(task_id, TaskFields().payload(payload));
    _emit(task_id, kScan, 100.0, TaskStatus::RUNNING);
    return kPrepare;
}

QString FolderAnalysis::_today() const
{
    if (today && !today->isEmpty())
        return *today;
    return QDate::currentDate().toString(Qt::ISODate);
}

// Without a status filter the ids come straight from the payload and may name rows that no longer
// exist. With one, each row is looked up and missing documents drop out.
std::vector<std::int64_t> FolderAnalysis::_task_doc_ids(
    const Json& payload, const std::optional<QStringList>& statuses) const
{
    std::vector<std::int64_t> ids;
    const Json doc_ids = object_of(payload, "doc_ids");
    for (const auto& [rel, id] : doc_ids.items())
        if (id.is_number_integer())
            ids.push_back(id.get<std::int64_t>());
    if (!statuses)
        return ids;
    std::vector<std::int64_t> out;
    for (std::int64_t id : ids) {
        const auto row = db.query_one("SELECT status FROM document WHERE id=?", { id });
        if (row && statuses->contains(row->to_text("status")))
            out.push_back(id);
    }
    return out;
}

// The task's own documents come first, then the rest of the case that has anonymised text, in path
// order: own ids 7 and 8 with case rows 3 and 7 give 7, 8, 3. The overall summary sends the whole
// case, so the preview has to show the earlier documents too.
std::vector<std::int64_t> FolderAnalysis::_sent_doc_ids(const Json& payload) const
{
    std::vector<std::int64_t> ids = _task_doc_ids(payload);
    const std::set<std::int64_t> own(ids.begin(), ids.end());
    for (const auto& row : db.query("SELECT d.id FROM document d JOIN document_anon a ON a.document_id=d.id "
                                    "WHERE d.case_id=? ORDER BY d.path",
             { int_of(payload, "case_id") }))
        if (!own.count(row.to_int("id")))
            ids.push_back(row.to_int("id"));
    return ids;
}

QString FolderAnalysis::_doc_text(std::int64_t document_id) const
{
    const auto rows = db.query(
        "SELECT page, text FROM document_page WHERE document_id=? AND text IS NOT NULL ORDER BY page", { document_id });
    // A single page with text is returned bare; several are joined under marks such as "[стр. 2]",
    // and empty pages get no mark. Ranges the user hid are applied to exactly this text, so
    // another layout here would shift them.
    if (rows.size() == 1)
        return rows[0].opt_text("text").value_or(QString());
    QStringList parts;
    for (const auto& r : rows) {
        const QString t = r.opt_text("text").value_or(QString());
        if (!t.isEmpty())
            parts << QStringLiteral("[стр. ") + QString::number(r.to_int("page")) + QStringLiteral("]\n") + t;
    }
    return parts.join(QStringLiteral("\n\n"));
}

// --- prepare ----------------------------------------------------------------

QString FolderAnalysis::_step_prepare(std::int64_t task_id, const Json& payload_in)
{
    Json payload = payload_in;
    // Archive members are read from the scan's copies, which live only as
    // long as this process holds the scan: after a restart the folder is
    // scanned again.
    const Json entries_in = payload.value("entries", Json::array());
    const bool missing = std::any_of(entries_in.begin(), entries_in.end(), [](const Json& e) {
        std::error_code ec;
        return !std::filesystem::is_regular_file(util::path_from_qstring(text_of(e.value("path", Json()))), ec);
    });
    if (missing) {
        _step_scan(task_id, payload);
        // The second scan stored new entries and paths in the queue. Going on with the old copy
        // would open the dead paths again and overwrite the new entries at the end of the step.
        payload = queue.get(task_id).payload;
    }

    const std::int64_t case_id = int_of(payload, "case_id");
    Json doc_ids = object_of(payload, "doc_ids");
    std::vector<Json> todo;
    // Sorts each entry into reuse or work. The same path and hash with pages or an error is
    // reused; the same without either is deleted and made again; the same path with another hash
    // loses its old document first. This lets a restarted step pass over what it had already
    // stored.
    for (const Json& e : payload.value("entries", Json::array())) {
        const QString rel = text_of(e.value("rel", Json()));
        const QString sha = text_of(e.value("sha256", Json()));
        if (const auto found
            = db.query_one("SELECT id FROM document WHERE case_id=? AND sha256=? AND path=?", { case_id, sha, rel })) {
            const std::int64_t id = found->to_int("id");
            const bool has_page
                = db.query_one("SELECT 1 AS x FROM document_page WHERE document_id=? LIMIT 1", { id }).has_value();
            const auto st = db.query_one("SELECT status FROM document WHERE id=?", { id });
            // A document that failed to prepare may have no pages, yet it is finished. Without the
            // status test the same unreadable file would be tried again at each run.
            if (has_page || (st && st->to_text("status") == QLatin1String("error"))) {
                doc_ids[rel.toStdString()] = id;
                continue;
            }
            pages.delete_doc(id);
            db.run("DELETE FROM document WHERE id=?", { id });
        }
        for (const auto& old :
            db.query("SELECT id FROM document WHERE case_id=? AND path=? AND sha256<>?", { case_id, rel, sha })) {
            pages.delete_doc(old.to_int("id"));
            db.run("DELETE FROM document WHERE id=?", { old.to_int("id") });
        }
        todo.push_back(e);
    }

    std::vector<pages::Item> items;
    for (const Json& e : todo)
        items.emplace_back(text_of(e.value("path", Json())), text_of(e.value("rel", Json())));
    const int workers = std::max(1, settings.snapshot()->page_workers);
    // Results are matched to entries by counting, so the sink has to be called once per item, in
    // the order of items and not from two threads at once. A skipped or swapped call would store
    // pages under another file's name.
    std::size_t next = 0;
    auto store = [&](pages::PreparedDocument&& doc) {
        const Json& e = todo[next++];
        const QString rel = text_of(e.value("rel", Json()));
        // One page that needs recognition decides for the whole document: nine pages with direct
        // text and one scanned page give pending_ocr. An error outweighs both.
        QString status = QStringLiteral("recognized");
        if (doc.error || doc.unsupported)
            status = QStringLiteral("error");
        else if (std::any_of(doc.pages.begin(), doc.pages.end(),
                     [](const pages::PreparedPage& p) { return p.source == QLatin1String("ocr"); }))
            status = QStringLiteral("pending_ocr");
        // Stays 0 until the insert has given a number, which tells the handler below whether there
        // can be cache entries to remove.
        std::int64_t id = 0;
        // The cache entries are written inside the document's transaction,
        // so a document committed as pending_ocr always has them; a failure
        // before the commit removes what was written.
        try {
            db.transaction([&](storage::DbConnection&) {
                id = db.insert("INSERT INTO document(case_id, path, sha256, mime, pages, size, mtime, status, error) "
                               "VALUES(?,?,?,?,?,?,?,?,?)",
                    { case_id, rel, text_of(e.value("sha256", Json())), mime_of(rel),
                        static_cast<std::int64_t>(doc.pages.size()), e.value("size", Json(0)).get<std::int64_t>(),
                        e.value("mtime", Json(0.0)).get<double>(), status, doc.error ? doc.error : doc.warning });
                for (const pages::PreparedPage& p : doc.pages) {
                    // Direct text is stored at once. For a page to be recognised the column stays
                    // NULL, and NULL is what _pending_pages searches for and _refresh_doc_statuses
                    // counts.
                    const bool direct = p.source == QLatin1String("direct");
                    db.insert("INSERT INTO document_page(document_id, page, image_sha256, source, text) "
                              "VALUES(?,?,?,?,?)",
                        { id, p.page, p.image_sha256(), p.source, direct ? p.text : std::optional<QString>() });
                }
                // A folder left by an earlier document of the same id goes first.
                pages.delete_doc(id);
                for (const pages::PreparedPage& p : doc.pages)
                    if (p.source == QLatin1String("ocr"))
                        pages.put(id, p);
            });
        } catch (...) {
            if (id)
                pages.delete_doc(id);
            throw;
        }
        doc_ids[rel.toStdString()] = id;
    };
    if (!items.empty())
        pages::prepare_documents(
            items, workers,
            [&](int i, int n) { _emit(task_id, kPrepare, 100.0 * i / std::max(1, n), TaskStatus::RUNNING); },
            pages::DocumentSink(store), pool);

    // Stored once, after all documents. If the run breaks off before this, the documents already
    // committed are found again by path and hash at the next attempt.
    payload["doc_ids"] = doc_ids;
    queue.update(task_id, TaskFields().payload(payload));
    return kConsent;
}

// --- consent and recognition -----------------------------------------------

namespace {

// Page 3 of document 12 gives "12/3". These keys are stored in the payload under ocr_failed and
// ocr_refusals, so another format would lose the marks of tasks under way.
std::string page_key(std::int64_t document_id, int page)
{
    return std::to_string(document_id) + '/' + std::to_string(page);
}

// The pages this task's recognition gave up on, by page_key.
std::set<std::string> failed_pages(const Json& payload)
{
    std::set<std::string> out;
    if (!payload.is_object())
        return out;
    if (auto it = payload.find("ocr_failed"); it != payload.end() && it->is_array())
        for (const Json& k : *it)
            if (k.is_string())
                out.insert(k.get<std::string>());
    return out;
}

} // namespace

std::vector<PendingPage> FolderAnalysis::_pending_pages(const Json& payload) const
{
    std::vector<PendingPage> out;
    // A page that failed is not sent again by the same task, which went on
    // without it; the next analysis of the folder tries it again.
    const std::set<std::string> failed = failed_pages(payload);
    for (std::int64_t id : _task_doc_ids(payload)) {
        for (const auto& r : db.query(
                 "SELECT page FROM document_page WHERE document_id=? AND source='ocr' AND text IS NULL ORDER BY page",
                 { id })) {
            if (failed.count(page_key(id, static_cast<int>(r.to_int("page")))))
                continue;
            // A page is offered for recognition only when its image is still in the cache, since
            // the image is what gets sent.
            auto page = pages.get(id, static_cast<int>(r.to_int("page")));
            if (page)
                out.emplace_back(id, std::move(*page));
        }
    }
    return out;
}

// Builds a new pipeline for each call from the current settings, so a change in parallelism or
// escalation applies from the next step on.
std::unique_ptr<ocr::OcrPipeline> FolderAnalysis::_ocr(ocr::OcrProgress progress) const
{
    const auto s = settings.snapshot();
    ocr::OcrOptions o;
    o.max_parallel = s->ocr_parallel;
    o.escalate = s->ocr_escalate;
    o.progress = std::move(progress);
    return std::make_unique<ocr::OcrPipeline>(db, client, std::move(o));
}

namespace {

// The pointers lead into the caller's vector, which must outlive them and must not grow or shrink
// while they are in use.
std::vector<pages::PreparedPage*> page_ptrs(std::vector<PendingPage>& pending)
{
    std::vector<pages::PreparedPage*> out;
    for (auto& [id, p] : pending)
        out.push_back(&p);
    return out;
}

std::optional<ocr::OcrConsent> consent_of(const Json& payload)
{
    const Json c = object_of(payload, "consent");
    // An empty object means the user has not been asked yet. That differs from a stored refusal,
    // which comes back as a consent with accepted false.
    if (c.empty())
        return std::nullopt;
    std::optional<std::int64_t> id;
    if (auto it = c.find("id"); it != c.end() && it->is_number_integer())
        id = it->get<std::int64_t>();
    return ocr::OcrConsent { static_cast<int>(int_of(c, "pages")), static_cast<int>(int_of(c, "files")),
        c.value("accepted", false), id };
}

} // namespace

ocr::OcrPlan FolderAnalysis::consent_request(std::int64_t task_id) const
{
    auto pending = _pending_pages(queue.get(task_id).payload);
    ocr::OcrPlan plan = _ocr()->plan(page_ptrs(pending));
    // The plan's pages point into the local list above, which is gone once the function returns.
    // They are cleared and the counts stay valid.
    plan.pages.clear();
    return plan;
}

// Records the answer and sends the task on to recognition. That holds for a refusal as well: the
// recognition step then leaves out the pages that would have to be sent. Answer, status and step
// go into one update, so the task is not queued without its consent.
ocr::OcrConsent FolderAnalysis::give_consent(std::int64_t task_id, bool accepted)
{
    const Task t = queue.get(task_id);
    const ocr::OcrPlan plan = consent_request(task_id);
    // Nothing to send: nothing to journal; the task goes on from the cache.
    const ocr::OcrConsent consent = plan.needs_consent()
        ? ocr::record_consent(db, plan, accepted)
        : ocr::OcrConsent { plan.pages_count, plan.files_count, accepted, std::nullopt };
    Json payload = t.payload.is_object() ? t.payload : Json::object();
    Json c = Json::object();
    c["id"] = consent.consent_id ? Json(*consent.consent_id) : Json();
    c["accepted"] = accepted;
    c["pages"] = consent.pages_count;
    c["files"] = consent.files_count;
    payload["consent"] = c;
    queue.update(task_id, TaskFields().payload(payload).status(TaskStatus::QUEUED).step(kOcr));
    return consent;
}

QString FolderAnalysis::_step_consent(std::int64_t task_id, const Json& payload_in)
{
    auto pending = _pending_pages(payload_in);
    const ocr::OcrPlan plan = _ocr()->plan(page_ptrs(pending));
    if (!plan.needs_consent())
        return kOcr;
    // A consent covers as many pages as it was given for: 10 agreed pages cover a plan of 8, but a
    // plan of 12 makes the task ask again. A refusal stands whatever the number of pages.
    if (const auto c = consent_of(payload_in); c && (!c->accepted || c->pages_count >= plan.pages_count))
        return kOcr;
    Json payload = payload_in;
    payload["waiting"] = "consent";
    payload["plan"]
        = Json { { "pages", plan.pages_count }, { "files", plan.files_count }, { "cached", plan.cached_count } };
    queue.update(task_id, TaskFields().payload(payload));
    return PAUSE;
}

QString FolderAnalysis::_step_ocr(std::int64_t task_id, const Json& payload_in)
{
    auto pending = _pending_pages(payload_in);
    auto pipe = _ocr(
        [this, task_id](int i, int n) { _emit(task_id, kOcr, 100.0 * i / std::max(1, n), TaskStatus::RUNNING); });
    std::optional<ocr::OcrConsent> consent = consent_of(payload_in);
    std::vector<pages::PreparedPage*> todo = page_ptrs(pending);
    // After a refusal the pages the plan would send are taken out and the others, which need no
    // sending, still go through the pipeline. The consent is then dropped because nothing left
    // depends on it.
    if (consent && !consent->accepted) {
        const ocr::OcrPlan plan = pipe->plan(todo);
        const std::set<pages::PreparedPage*> send(plan.pages.begin(), plan.pages.end());
        std::erase_if(todo, [&](pages::PreparedPage* p) { return send.count(p) > 0; });
        consent.reset();
    }
    ocr::OcrRunResult res;
    try {
        res = pipe->run(todo, consent, stop_token(task_id));
    } catch (const ocr::ConsentRequired&) {
        Json payload = payload_in;
        // The stored consent did not suffice for this run. It is removed so that the consent step
        // asks anew and does not take the old answer as enough and return here.
        payload.erase("consent");
        queue.update(task_id, TaskFields().payload(payload));
        return kConsent;
    }
    // Results come back as page pointers, so the document id is found by address. This works
    // because the pending list is not changed after the pointers were taken.
    std::map<const pages::PreparedPage*, std::int64_t> doc_of;
    for (const auto& [id, p] : pending)
        doc_of[&p] = id;
    auto key_of = [&](const pages::PreparedPage* p) { return page_key(doc_of.at(p), p->page); };
    // A page refused again and again is no passing trouble of the service:
    // at the limit it fails like a page refused for good, and the analysis
    // goes on without it.
    const Json refusals_before = object_of(payload_in, "ocr_refusals");
    auto refusals_of = [&](const std::string& key) {
        auto it = refusals_before.find(key);
        return it != refusals_before.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
    };
    // Counters are rebuilt, not edited. A page left pending keeps its earlier count, a refused one
    // goes up below, and a page that was recognised or given up on drops out.
    Json refusals = Json::object();
    for (const pages::PreparedPage* p : res.pending)
        if (const std::int64_t n = refusals_of(key_of(p)); n > 0)
            refusals[key_of(p)] = n;
    std::vector<std::pair<pages::PreparedPage*, QString>> failed = res.failed;
    std::optional<ocr::OcrRefusal> again;
    for (const ocr::OcrRefusal& r : res.refused) {
        // With two refusals stored, n becomes 3. At a limit of 3 the page joins the failed ones;
        // at a limit of 4 it is stored with 3 and tried again.
        const std::int64_t n = refusals_of(key_of(r.page)) + 1;
        if (n >= fa::OCR_REFUSAL_LIMIT) {
            failed.emplace_back(r.page, r.code);
            continue;
        }
        refusals[key_of(r.page)] = n;
        if (!again)
            again = r;
    }
    // A failed page is no result: it keeps no text, so its document stays
    // unrecognised and the next analysis of the folder sends it again.
    Json failed_keys
        = payload_in.is_object() && payload_in.contains("ocr_failed") && payload_in["ocr_failed"].is_array()
        ? payload_in["ocr_failed"]
        : Json::array();
    // Added to the keys of earlier runs. Starting a new list would make pages given up on before
    // pending once more.
    for (const auto& [p, code] : failed)
        failed_keys.push_back(key_of(p));
    Json patch = Json::object();
    // Compared with the stored object so that a cleared counter is written too: when the last
    // refused page succeeds, the empty object replaces the old counts.
    if (refusals != refusals_before)
        patch["ocr_refusals"] = refusals;
    if (!failed.empty())
        patch["ocr_failed"] = failed_keys;
    // Page texts, dropped summaries and failure marks are committed together. A crash in between
    // cannot leave a recognised page beside a summary made without it.
    db.transaction([&](storage::DbConnection&) {
        for (pages::PreparedPage* p : res.done) {
            db.run("UPDATE document_page SET text=?, ocr_engine=?, unclear_count=? WHERE document_id=? AND page=?",
                { p->text.value_or(QString()), p->ocr_engine, p->unclear_count, doc_of.at(p), p->page });
            // A summary made while this page had no text no longer tells the
            // document: the map step makes it anew.
            db.run("DELETE FROM document_summary WHERE document_id=?", { doc_of.at(p) });
        }
        // Passes on just the keys that changed, not the whole payload as it was when the step
        // began.
        if (!patch.empty())
            queue.patch_payload(task_id, kind(), patch);
        // A document has one error field, so when several of its pages fail the text of the one
        // handled last remains.
        for (const auto& [p, code] : failed)
            db.run("UPDATE document SET error=? WHERE id=?", { fa::page_failure_text(p->page, code), doc_of.at(p) });
    });
    // Comes before the exceptions below, so documents completed in this run get their new status
    // even when the step has to be repeated for others.
    _refresh_doc_statuses(payload_in);
    // Checked ahead of the refusals: pages that were not reached make the task wait for the
    // network, and the counts of refused pages are stored by then.
    if (!res.pending.empty())
        throw api::NetworkUnavailable();
    // The service's own refusal, not the network: the task waits under that
    // code and runs the step again for the pages refused.
    if (again)
        throw api::ApiError(again->code, {}, again->retry_after);
    return kAnonymize;
}

// Promotes a document to recognized once none of its pages has a NULL text. With 4 of 5 pages done
// it stays pending_ocr and keeps its cached images for a later attempt.
void FolderAnalysis::_refresh_doc_statuses(const Json& payload) const
{
    for (std::int64_t id : _task_doc_ids(payload)) {
        const auto row = db.query_one("SELECT status FROM document WHERE id=?", { id });
        if (!row)
            continue;
        const QString st = row->to_text("status");
        if (st != QLatin1String("pending_ocr") && st != QLatin1String("new"))
            continue;
        const auto n
            = db.query_one("SELECT count(*) AS n FROM document_page WHERE document_id=? AND text IS NULL", { id });
        if (n && n->to_int("n") == 0) {
            // Every page has its text now: a failure of an earlier analysis
            // no longer holds.
            const auto error = db.query_one("SELECT error FROM document WHERE id=?", { id });
            if (error && fa::is_page_failure(error->opt_text("error").value_or(QString())))
                db.run("UPDATE document SET status='recognized', error=NULL WHERE id=?", { id });
            else
                db.run("UPDATE document SET status='recognized' WHERE id=?", { id });
            // With all texts stored the images have served their purpose, so the cache gives up
            // this document's folder.
            pages.delete_doc(id);
        }
    }
}

// --- anonymisation ----------------------------------------------------------

anon::AnonymizerOptions FolderAnalysis::_anon_options() const
{
    const auto s = settings.snapshot();
    anon::AnonymizerOptions o;
    o.hide_case_numbers = s->hide_case_numbers;
    o.stoplist = s->stoplist;
    o.allowlist = s->allowlist;
    o.ner = ner;
    return o;
}

std::shared_ptr<anon::CaseAnonymizer> FolderAnalysis::_anonymizer(std::int64_t case_id) const
{
    return std::make_shared<anon::CaseAnonymizer>(case_id, db, cipher, _anon_options());
}

std::vector<std::pair<std::optional<QString>, QString>> FolderAnalysis::_register_parties(
    anon::Anonymizer& anon, std::int64_t case_id) const
{
    std::vector<std::pair<std::optional<QString>, QString>> out;
    // Ordered by rowid so that each run registers the parties in the same sequence. A party for
    // which register_party returns nothing is left out of the list.
    for (const auto& r : db.query("SELECT p.name, p.kind, cp.role FROM case_party cp JOIN party p ON p.id=cp.party_id "
                                  "WHERE cp.case_id=? ORDER BY cp.rowid",
             { case_id })) {
        const auto role = r.opt_text("role");
        if (auto ent = anon::register_party(anon, r.opt_text("name"), role, r.opt_text("kind")))
            out.emplace_back(role, ent->placeholder({}, false));
    }
    return out;
}

std::optional<QString> FolderAnalysis::_represent_role(std::int64_t case_id, std::int64_t party_id) const
{
    // A party may stand in a case more than once; the row added first gives the role.
    const auto row = db.query_one(
        "SELECT role FROM case_party WHERE case_id=? AND party_id=? ORDER BY rowid LIMIT 1", { case_id, party_id });
    return row ? row->opt_text("role") : std::nullopt;
}

anon::AnonResult FolderAnalysis::_analyze_doc(anon::Anonymizer& anon, std::int64_t doc_id, const Json& payload) const
{
    // Overrides are kept by document id as text, for example "12": {"hide": [[10, 18], "word"],
    // "reveal": ["term"]}. A pair is a range in the document's text, a string is a phrase to hide,
    // and entries of another shape are passed over. Saving is off, so the caller has to save the
    // dictionary.
    const Json ov = object_of(object_of(payload, "overrides"), std::to_string(doc_id).c_str());
    anon::AnalyzeCall call;
    call.save = false;
    for (const Json& h : ov.value("hide", Json::array())) {
        if (h.is_array() && h.size() == 2 && h[0].is_number_integer() && h[1].is_number_integer())
            call.hide.emplace_back(std::pair<qsizetype, qsizetype>(h[0].get<qsizetype>(), h[1].get<qsizetype>()));
        else if (h.is_string())
            call.hide.emplace_back(text_of(h));
    }
    for (const Json& r : ov.value("reveal", Json::array()))
        if (r.is_string())
            call.reveal << text_of(r);
    return anon.analyze(_doc_text(doc_id), call);
}

QString FolderAnalysis::_step_anonymize(std::int64_t task_id, const Json& payload)
{
    const std::int64_t case_id = int_of(payload, "case_id");
    auto ca = _anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    _register_parties(anon, case_id);
    // Documents still in pending_ocr take part with the pages they have. Those already summarised
    // are not listed here; the last loop of this step brings their text up to date.
    const auto ids = _task_doc_ids(payload,
        QStringList { QStringLiteral("recognized"), QStringLiteral("pending_ocr"), QStringLiteral("anonymized") });
    std::vector<std::pair<std::int64_t, QString>> work;
    std::set<std::int64_t> in_work;
    for (std::int64_t id : ids) {
        if (blank(_doc_text(id)))
            continue;
        const auto ed = db.query_one("SELECT edited FROM document_anon WHERE document_id=?", { id });
        // Text the user edited by hand is kept and not overwritten by a new pass.
        if (ed && ed->opt_int("edited").value_or(0) != 0)
            continue;
        const auto p = db.query_one("SELECT path FROM document WHERE id=?", { id });
        work.emplace_back(id, p ? p->to_text("path") : QString());
        in_work.insert(id);
    }
    // Each document is visited twice, so three documents make six steps and the first loop ends at
    // 50 percent. The floor of 1 keeps the divisor from being zero.
    const double steps = std::max<std::size_t>(1, 2 * work.size());
    const anon::AnalyzeCall no_save { .hide = {}, .reveal = {}, .save = false };
    std::size_t i = 0;
    // The first pass throws its texts away and serves to fill the dictionary. A name first found
    // in the last document is then known when the second pass writes the first one, so one person
    // gets the same placeholder throughout. File names go through it as well.
    for (const auto& [id, path] : work) {
        _analyze_doc(anon, id, payload);
        anon.analyze(last_component(path), no_save);
        _emit(task_id, kAnonymize, 100.0 * static_cast<double>(++i) / steps, TaskStatus::RUNNING);
    }
    ca->store().save();
    for (const auto& [id, path] : work) {
        const anon::AnonResult r = _analyze_doc(anon, id, payload);
        const QString name = anon.analyze(last_component(path), no_save).text;
        db.run("INSERT INTO document_anon(document_id, name, text, edited) VALUES(?,?,?,0) ON CONFLICT(document_id) "
               "DO UPDATE SET name=excluded.name, text=excluded.text, edited=0",
            { id, name, r.text });
        // Only recognized moves on. A partly recognised document keeps pending_ocr, which tells
        // the next analysis that pages are still missing.
        db.run("UPDATE document SET status='anonymized' WHERE id=? AND status='recognized'", { id });
        _emit(task_id, kAnonymize, 100.0 * static_cast<double>(++i) / steps, TaskStatus::RUNNING);
    }
    // Now that the dictionary has grown, the case's other unedited documents are masked again. A
    // name learned in this run would otherwise stay readable in a text stored earlier, and the
    // overall summary sends those texts too.
    for (const auto& row : db.query("SELECT a.document_id, a.text FROM document_anon a JOIN document d ON "
                                    "d.id=a.document_id WHERE d.case_id=? AND a.edited=0",
             { case_id })) {
        const std::int64_t id = row.to_int("document_id");
        if (in_work.count(id))
            continue;
        const QString text = _doc_text(id);
        if (blank(text))
            continue;
        const QString fresh = anon.analyze(text, no_save).text;
        if (fresh != row.opt_text("text").value_or(QString()))
            db.run("UPDATE document_anon SET text=? WHERE document_id=? AND edited=0", { fresh, id });
    }
    // Saved a second time because the loops after the first save may have added entries.
    ca->store().save();
    return kPreview;
}

// --- pre-send preview -------------------------------------------------------

void mark_preview_text(PreviewDocument& doc)
{
    // Placeholders and leaks are worked out from the current text, with the old marks cleared
    // first. Their positions hold for that text alone, so this has to run after each change of it.
    doc.placeholders.clear();
    doc.leaks = Json::array();
    for (const auto& m : anon::PLACEHOLDER_RE().find_all(doc.text))
        doc.placeholders.emplace_back(m.start(), m.end(), m.group());
    for (const anon::Leak& l : anon::find_leaks(doc.text))
        doc.leaks.push_back(Json { { "start", l.start }, { "end", l.end }, { "category", l.category.toStdString() },
            { "blocking", l.blocking } });
}

// Reads and also writes: each unedited document is masked again with its overrides, and a changed
// result goes back to document_anon. The map and reduce steps send the stored text, so it has to
// match what the user was shown.
std::vector<PreviewDocument> FolderAnalysis::preview(std::int64_t task_id)
{
    const Task t = queue.get(task_id);
    std::shared_ptr<anon::CaseAnonymizer> ca;
    std::vector<PreviewDocument> out;
    const auto own = _task_doc_ids(t.payload);
    for (std::int64_t id : _sent_doc_ids(t.payload)) {
        const auto row = db.query_one("SELECT a.name, a.text, a.edited, d.path FROM document_anon a JOIN document d ON "
                                      "d.id=a.document_id WHERE a.document_id=?",
            { id });
        if (!row)
            continue;
        PreviewDocument doc;
        doc.document_id = id;
        doc.file = row->to_text("path");
        doc.name = row->opt_text("name").value_or(QString());
        doc.text = row->to_text("text");
        doc.edited = row->opt_int("edited").value_or(0) != 0;
        // Marks a document that belongs to the case but not to this task, and will be sent along
        // with the overall summary.
        doc.earlier = std::find(own.begin(), own.end(), id) == own.end();
        if (!doc.edited) {
            // The dictionary is opened at the first unedited document. A preview made up of
            // hand-edited texts does not need it.
            if (!ca)
                ca = _anonymizer(int_of(t.payload, "case_id"));
            const anon::AnonResult r = _analyze_doc(ca->anon(), id, t.payload);
            doc.replacements = r.preview();
            if (r.text != doc.text) {
                doc.text = r.text;
                db.run("UPDATE document_anon SET text=? WHERE document_id=? AND edited=0", { r.text, id });
            }
        }
        mark_preview_text(doc);
        out.push_back(std::move(doc));
    }
    if (ca)
        ca->store().save();
    return out;
}

PreviewDocument FolderAnalysis::update_preview(std::int64_t task_id, std::int64_t document_id, const PreviewEdit& edit)
{
    for (PreviewDocument& d : update_preview_list(task_id, document_id, edit))
        if (d.document_id == document_id)
            return std::move(d);
    throw InvalidTaskInput(QStringLiteral("Документ не входит в предпросмотр этой задачи."));
}

std::vector<PreviewDocument> FolderAnalysis::update_preview_list(
    std::int64_t task_id, std::int64_t document_id, const PreviewEdit& edit)
{
    const Task t = queue.get(task_id);
    // A document outside the task's preview is refused before anything of
    // it (or of another task's document) is changed.
    const auto ids = _sent_doc_ids(t.payload);
    if (std::find(ids.begin(), ids.end(), document_id) == ids.end()
        || !db.query_one("SELECT 1 AS x FROM document_anon WHERE document_id=?", { document_id }))
        throw InvalidTaskInput(QStringLiteral("Документ не входит в предпросмотр этой задачи."));
    // A whole new text wins over hide and reveal, which are not looked at in that case. Setting
    // edited to 1 keeps later passes from replacing it.
    if (edit.text) {
        db.run("UPDATE document_anon SET text=?, edited=1 WHERE document_id=?", { *edit.text, document_id });
    } else {
        Json payload = t.payload.is_object() ? t.payload : Json::object();
        Json overrides = object_of(payload, "overrides");
        const std::string key = std::to_string(document_id);
        Json entry = object_of(overrides, key.c_str());
        if (entry.empty())
            entry = Json { { "hide", Json::array() }, { "reveal", Json::array() } };
        Json hide = entry.value("hide", Json::array());
        for (const anon::Hide& h : edit.hide.value_or(std::vector<anon::Hide> {})) {
            if (const auto* range = std::get_if<std::pair<qsizetype, qsizetype>>(&h))
                hide.push_back(Json::array({ range->first, range->second }));
            else
                hide.push_back(std::get<QString>(h).toStdString());
        }
        // Words are compared without outer spaces and in lower case, so withdrawing " Банк "
        // removes a stored "банк". The withdrawal also applies to reveals arriving in the same
        // edit.
        QSet<QString> withdrawn;
        for (const QString& u : edit.unreveal.value_or(QStringList {}))
            if (!u.isEmpty())
                withdrawn.insert(util::lower(util::strip(u)));
        Json reveal = Json::array();
        auto keep = [&](const QString& v) {
            if (!withdrawn.contains(util::lower(util::strip(v))))
                reveal.push_back(v.toStdString());
        };
        for (const Json& r : entry.value("reveal", Json::array()))
            keep(text_of(r));
        for (const QString& r : edit.reveal.value_or(QStringList {}))
            keep(r);
        entry["hide"] = hide;
        entry["reveal"] = reveal;
        overrides[key] = entry;
        payload["overrides"] = overrides;
        queue.update(task_id, TaskFields().payload(payload));
        auto ca = _anonymizer(int_of(payload, "case_id"));
        const anon::AnonResult r = _analyze_doc(ca->anon(), document_id, payload);
        ca->store().save();
        // Edited goes back to 0: a hide or reveal replaces an earlier hand-edited text with a
        // freshly masked one.
        db.run("UPDATE document_anon SET text=?, edited=0 WHERE document_id=?", { r.text, document_id });
    }
    // The whole list is made again, because a change to the dictionary can alter the texts of
    // other documents too.
    return preview(task_id);
}

void FolderAnalysis::add_stopword(const QString& word)
{
    if (word.isEmpty())
        return;
    bool added = false;
    // The test and the addition happen inside one update, so two callers adding the same word do
    // not store it twice. Settings are written to the database only when the word was new.
    settings.update([&](config::Settings& s) {
        if (!s.stoplist.contains(word)) {
            s.stoplist << word;
            added = true;
        }
    });
    if (added)
        db.set_setting(QStringLiteral("app"), util::parse(settings.snapshot()->to_json()));
}

// Releases the task from the preview in one of two ways: under an expert consent, or after the
// previewed texts have passed the leak check. Nothing is written to the task until that has
// succeeded, so a refusal leaves it waiting where it was.
void FolderAnalysis::confirm_preview(std::int64_t task_id, std::optional<std::int64_t> expert_consent)
{
    const Task t = queue.get(task_id);
    Json payload = t.payload.is_object() ? t.payload : Json::object();
    payload["preview_confirmed"] = true;
    if (expert_consent && *expert_consent != 0) {
        std::optional<std::int64_t> case_id;
        if (payload.contains("case_id") && payload["case_id"].is_number_integer())
            case_id = payload["case_id"].get<std::int64_t>();
        // Throws before the consent reaches the payload, so a record that does not cover this case
        // and kind of task is not stored with it.
        expert_mode::check(db, *expert_consent, expert_mode::CaseFilter::only(case_id), kind());
        payload["expert_consent"] = *expert_consent;
    } else {
        // A consent left from an earlier confirmation must not carry over. for_case would find it
        // and send real values although this time none was given.
        payload.erase("expert_consent");
        std::vector<anon::Leak> all;
        // Findings of all documents are gathered before deciding, so the user sees them at once
        // and not one document at a time. The confirmation is refused only if at least one is
        // blocking, but the exception carries the others too.
        for (const PreviewDocument& d : preview(task_id)) {
            try {
                anon::ensure_no_leaks(d.text);
            } catch (const anon::LeakDetected& e) {
                all.insert(all.end(), e.leaks().begin(), e.leaks().end());
            }
        }
        if (std::any_of(all.begin(), all.end(), [](const anon::Leak& l) { return l.blocking; }))
            throw anon::LeakDetected(std::move(all));
    }
    // Only a task still waiting at the preview is sent on: one cancelled
    // while the confirmation ran must stay so.
    const auto changed = db.run("UPDATE task_queue SET payload_json=?, status=?, step=?, updated_at=? "
                                "WHERE id=? AND status=? AND step=?",
        { util::dumps_q(payload), TaskStatus::QUEUED, after_preview_, iso_time(queue.now()), task_id,
            TaskStatus::WAITING_INPUT, kPreview });
    // Zero rows changed means the status or step had moved on in the meantime. The caller learns
    // of it and nothing has been queued.
    if (changed != 1)
        throw PreviewNotWaiting();
}

QString FolderAnalysis::_step_preview(std::int64_t task_id, const Json& payload_in)
{
    // A task that comes back to this step after its confirmation goes straight on and does not ask
    // again.
    if (payload_in.is_object() && payload_in.value("preview_confirmed", false))
        return after_preview_;
    Json payload = payload_in;
    // A refresh that found no new text would only send the case's earlier
    // documents again for a summary the case already has: it ends here.
    const auto own = _task_doc_ids(payload);
    const bool own_text = std::any_of(own.begin(), own.end(), [&](std::int64_t id) {
        return db.query_one("SELECT 1 AS x FROM document_anon WHERE document_id=?", { id }).has_value();
    });
    const auto c = db.query_one("SELECT summary FROM cases WHERE id=?", { int_of(payload, "case_id") });
    // All conditions are needed: no anonymised text from this task and a summary that is not
    // blank. A case without a summary still goes to the preview, even with nothing new.
    if (!own_text && c && !blank(c->opt_text("summary").value_or(QString()))) {
        payload["nothing_new"] = true;
        queue.update(task_id, TaskFields().payload(payload));
        return DONE;
    }
    payload["waiting"] = "preview";
    queue.update(task_id, TaskFields().payload(payload));
    return PAUSE;
}

// --- map --------------------------------------------------------------------

QStringList split_text(const QString& text, qsizetype max_chars)
{
    // A chunk of no characters would never move the cut on.
    if (max_chars < 1)
        throw std::invalid_argument("split_text: a chunk must hold at least one character");
    // Length is counted in code points, not in the UTF-16 units of QString, so a cut does not fall
    // inside a surrogate pair. Text that fits comes back as one chunk, and so does an empty text.
    if (util::code_points(text) <= max_chars)
        return { text };
    QStringList chunks;
    QStringList acc;
    qsizetype size = 0;
    auto flush = [&] {
        if (!acc.isEmpty()) {
            chunks << acc.join(u'\n');
            acc.clear();
            size = 0;
        }
    };
    for (QString line : text.split(u'\n')) {
        // A line longer than a chunk is cut by length. With a limit of 10, a line of 25 gives two
        // chunks of 10, and the remaining 5 characters may share a chunk with the lines after it.
        // What had been gathered is flushed first to keep the order.
        while (util::code_points(line) > max_chars) {
            flush();
            const qsizetype cut = util::index_of_code_point(line, max_chars);
            chunks << line.left(cut);
            line = line.mid(cut);
        }
        const qsizetype len = util::code_points(line);
        // The 1 stands for the line feed. With a limit of 10 and three lines of 4, the size goes
        // to 5 and then 10; the third would make 15, so the chunks hold two lines and one. The
        // test for an empty list lets a line of exactly 10 through, though it counts as 11.
        if (size + len + 1 > max_chars && !acc.isEmpty())
            flush();
        acc << line;
        size += len + 1;
    }
    flush();
    return chunks;
}

// Joins the summaries of one document's chunks key by key: lists are appended, differing texts are
// put on separate lines, and a number keeps its first value. Parts {"date": "2020", "facts": [1]}
// and {"date": "2021", "facts": [2]} give parts 2, date "2020\n2021" and facts [1, 2].
Json merge_chunk_summaries(const std::vector<Json>& parts)
{
    Json out = Json::object();
    out["parts"] = parts.size();
    auto append_list = [&](const std::string& key, const Json& items, bool as_one) {
        Json& slot = out[key];
        if (!slot.is_array()) {
            // A list arriving where a single value stands keeps that value
            // as the list's first item.
            Json list = Json::array();
            if (!slot.is_null() && !(slot.is_string() && slot.get_ref<const std::string&>().empty()))
                list.push_back(slot);
            slot = std::move(list);
        }
        // A chunk that is no object goes into raw as one item, even when it is itself a list. The
        // values of an ordinary list are added one by one.
        if (as_one)
            slot.push_back(items);
        else
            for (const Json& v : items)
                slot.push_back(v);
    };
    for (const Json& part : parts) {
        if (!part.is_object()) {
            append_list("raw", part, true);
            continue;
        }
        for (const auto& [key, v] : part.items()) {
            // The key holds the number of chunks set above. A single value of the same name from
            // the model must not take its place.
            if (key == "parts" && !v.is_array())
                continue;
            if (v.is_array()) {
                append_list(key, v, false);
                continue;
            }
            auto it = out.find(key);
            // A missing, null or empty value is filled by the first chunk that has something to
            // say, so a date found in the second part is not lost to an empty one in the first.
            if (it == out.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
                out[key] = v;
                continue;
            }
            if (v.is_string() && !v.get_ref<const std::string&>().empty() && it->is_string() && *it != v)
                *it = it->get<std::string>() + "\n" + v.get<std::string>();
        }
    }
    return out;
}

QString FolderAnalysis::_step_map(std::int64_t task_id, const Json& payload)
{
    std::vector<std::int64_t> ids;
    // Documents with a summary are passed over, so a repeated step sends only what is left. The
    // recognition step deletes the summary of a document that gained text, which brings that
    // document back here.
    for (std::int64_t id : _task_doc_ids(payload)) {
        if (!db.query_one("SELECT 1 AS x FROM document_anon WHERE document_id=?", { id }))
            continue;
        if (db.query_one("SELECT 1 AS x FROM document_summary WHERE document_id=?", { id }))
            continue;
        ids.push_back(id);
    }
    if (ids.empty())
        return kReduce;
    const auto s = settings.snapshot();
    // The limit in the settings is in tokens, while split_text counts characters; the factor
    // converts one into the other.
    const qsizetype max_chars = static_cast<qsizetype>(s->map_chunk_tokens * fa::CHARS_PER_TOKEN);
    const QString day = _today();
    // Made once and shared by the workers. Its copies share one mutex, which keeps the case
    // dictionary to one thread at a time.
    const auto expert = for_case(*this, payload, kind());
    const std::stop_token stop = stop_token(task_id);

    // Each document has a slot of its own and the vector does not change size, so workers store
    // their exceptions without a lock. The slots are read after all threads have ended.
    std::vector<std::exception_ptr> outcomes(ids.size());
    std::mutex progress_mutex;
    std::size_t finished = 0;
    auto one = [&](std::size_t k) {
        const std::int64_t id = ids[k];
        // Leaves without an outcome or a summary. The check after the pool tells a stop from
        // outside apart from a cancel.
        if (queue.is_cancelled(task_id) || stop.stop_requested())
            return;
        const auto a = db.query_one("SELECT name, text FROM document_anon WHERE document_id=?", { id });
        const auto d = db.query_one("SELECT pages FROM document WHERE id=?", { id });
        const QString name = a ? a->opt_text("name").value_or(QString()) : QString();
        const QStringList chunks = split_text(a ? a->to_text("text") : QString(), max_chars);
        std::optional<int> pages_count;
        if (d && d->opt_int("pages"))
            pages_count = static_cast<int>(*d->opt_int("pages"));
        std::vector<Json> results;
        std::optional<QString> engine, prompt_version;
        for (int i = 0; i < chunks.size(); ++i) {
            // The model sees which part it is given, such as "name (часть 2 из 3)". A document
            // that fits into one chunk keeps its plain name.
            const QString chunk_name = chunks.size() == 1 ? name
                                                          : name + QStringLiteral(" (часть ") + QString::number(i + 1)
                    + QStringLiteral(" из ") + QString::number(chunks.size()) + u')';
            EventCtx ev;
            ev.documents.push_back(DocumentCtx { chunk_name, chunks[i], pages_count });
            const Json messages = build_messages(build_case_xml(CaseCtx {}, { ev }),
                build_task_xml(fa::DOC_TASK, fa::SUMMARIZE_DOC_INSTRUCTION, day), false);
            SendOptions so;
            so.expert = expert ? &*expert : nullptr;
            so.stop = stop;
            const api::MessageResult r = _send_llm(fa::DOC_TASK, messages, so);
            auto parsed = parse_model_json(r.text);
            // A reply that does not parse is kept as text under "raw", so the document still has a
            // summary and is not sent again.
            results.push_back(parsed ? std::move(*parsed) : Json { { "raw", r.text.toStdString() } });
            engine = r.engine;
            prompt_version = r.prompt_version;
        }
        const Json summary = results.size() == 1 ? results[0] : merge_chunk_summaries(results);
        // Stored as soon as the document is done. If another document fails, this one is not paid
        // for twice when the step is repeated.
        db.run("INSERT INTO document_summary(document_id, json, engine, prompt_version) VALUES(?,?,?,?) "
               "ON CONFLICT(document_id) DO UPDATE SET json=excluded.json, engine=excluded.engine, "
               "prompt_version=excluded.prompt_version",
            { id, util::dumps_q(summary), engine, prompt_version });
        db.run("UPDATE document SET status='summarized' WHERE id=? AND status='anonymized'", { id });
        // The lock covers the report as well as the counter, so progress values go out in rising
        // order.
        std::lock_guard lock(progress_mutex);
        ++finished;
        _emit(task_id, kMap, 100.0 * static_cast<double>(finished) / static_cast<double>(ids.size()),
            TaskStatus::RUNNING);
    };
    // A pool of the step's own, at most map_parallel documents at a time,
    // taken in selection order.
    const std::size_t width = std::min<std::size_t>(ids.size(), static_cast<std::size_t>(std::max(1, s->map_parallel)));
    std::atomic<std::size_t> next { 0 };
    {
        // The destructor of jthread joins, so the closing brace waits for all workers. The locals
        // they use by reference and the outcomes read below depend on that.
        std::vector<std::jthread> workers;
        for (std::size_t w = 0; w < width; ++w)
            workers.emplace_back([&] {
                // The atomic increment gives each index to one worker. Each of them reads one
                // index past the end before it stops.
                for (std::size_t k = next++; k < ids.size(); k = next++) {
                    try {
                        one(k);
                    } catch (...) {
                        // An exception leaving a thread function would end the whole program, so
                        // it is kept and thrown again on the step's own thread.
                        outcomes[k] = std::current_exception();
                    }
                }
            });
    }
    // Cut short from outside: the documents left undone must not pass as done.
    if (stop.stop_requested() && !queue.is_cancelled(task_id))
        throw api::Cancelled();
    std::exception_ptr first;
    for (const auto& e : outcomes) {
        if (!e)
            continue;
        // Looks for a failure that waiting cannot cure. If document 1 met a passing error and
        // document 3 was refused for good, the refusal is thrown, so the task does not wait and
        // retry in vain. The rethrow inside the handler leaves the function; the catch (...)
        // beside it does not see it. Without such a failure the first one in document order is
        // thrown.
        try {
            std::rethrow_exception(e);
        } catch (const api::ApiError& err) {
            if (!err.retryable())
                std::rethrow_exception(e);
        } catch (...) {
        }
        if (!first)
            first = e;
    }
    if (first)
        std::rethrow_exception(first);
    return kReduce;
}

// --- reduce and result ------------------------------------------------------

QString FolderAnalysis::_step_reduce(std::int64_t task_id, const Json& payload)
{
    const std::int64_t case_id = int_of(payload, "case_id");
    const auto c = db.query_one("SELECT * FROM cases WHERE id=?", { case_id });
    auto ca = _anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    CaseCtx ctx;
    ctx.parties = {};
    // The same registration as in the anonymise step, so the placeholders in the case header agree
    // with those in the documents.
    for (auto& [role, ph] : _register_parties(anon, case_id))
        ctx.parties.emplace_back(role.value_or(QString()), ph);
    if (c) {
        ctx.stage = c->opt_text("stage").value_or(QString());
        ctx.branch = c->opt_text("branch").value_or(QString());
        ctx.procedure = c->opt_text("procedure").value_or(QString());
        if (const auto pid = c->opt_int("represent_party_id")) {
            if (const auto p = db.query_one("SELECT name, kind FROM party WHERE id=?", { *pid })) {
                if (auto ent = anon::register_party(
                        anon, p->opt_text("name"), _represent_role(case_id, *pid), p->opt_text("kind")))
                    ctx.represent = ent->placeholder();
            }
        }
    }
    ca->store().save();
    // The goal is the user's own wording and may contain real names, so it is masked before it
    // enters the request.
    if (c && c->opt_text("goal") && !c->opt_text("goal")->isEmpty())
        ctx.goal = anon.analyze(*c->opt_text("goal")).text;

    // Takes the whole case, not just this task's documents. The left join keeps a document that
    // has no summary.
    const auto docs = db.query("SELECT d.id, d.pages, d.mtime, a.name, a.text, s.json FROM document d JOIN "
                               "document_anon a ON a.document_id=d.id LEFT JOIN document_summary s ON "
                               "s.document_id=d.id WHERE d.case_id=? ORDER BY d.path",
        { case_id });
    double total = 0;
    for (const auto& d : docs)
        total += static_cast<double>(util::code_points(d.to_text("text")));
    // Decides between sending full texts and sending summaries. Counting 4 characters to a token,
    // 200,000 characters would be 50,000 tokens and go in full under any limit from 50,000 up.
    const bool full = total / fa::CHARS_PER_TOKEN <= settings.snapshot()->full_text_reduce_tokens;
    std::vector<EventCtx> events;
    for (const auto& d : docs) {
        std::optional<Json> summary;
        if (const auto j = d.opt_text("json"))
            summary = util::parse_or_none(j->toStdString());
        EventCtx ev;
        if (summary && summary->is_object())
            if (auto it = summary->find("date"); it != summary->end() && it->is_string())
                ev.date = text_of(*it);
        // A document without a usable summary goes in with its full text even when the others are
        // sent as summaries, so it does not drop out of the overview.
        const bool empty_summary = !summary || summary->is_null() || summary->empty();
        const QString body = full || empty_summary ? d.to_text("text") : util::dumps_q(*summary);
        std::optional<int> pages_count;
        if (d.opt_int("pages"))
            pages_count = static_cast<int>(*d.opt_int("pages"));
        ev.documents.push_back(DocumentCtx { d.opt_text("name").value_or(QString()), body, pages_count });
        events.push_back(std::move(ev));
    }
    // Dates are compared as text, which puts ISO dates in calendar order. Undated documents count
    // as "9999" and come last, and the stable sort leaves equal dates in path order.
    std::stable_sort(events.begin(), events.end(), [](const EventCtx& a, const EventCtx& b) {
        return (a.date.isEmpty() ? QStringLiteral("9999") : a.date)
            < (b.date.isEmpty() ? QStringLiteral("9999") : b.date);
    });
    const Json messages = build_messages(
        build_case_xml(ctx, events), build_task_xml(fa::CASE_TASK, fa::SUMMARIZE_CASE_INSTRUCTION, _today()), true);
    qsizetype received = 0;
    const auto expert = for_case(*this, payload, kind());
    SendOptions so;
    so.stream = true;
    so.expert = expert ? &*expert : nullptr;
    so.stop = stop_token(task_id);
    so.on_event = [&](const api::StreamEvent& e) {
        if (e.event == "delta") {
            received += util::code_points(text_of(e.data.value("text", Json())));
            // The length of the reply is not known beforehand, so each 50 characters count as one
            // percent: 1,000 characters show 20, and from 4,750 on the bar stays at 95 until the
            // step is done.
            _emit(task_id, kReduce, std::min(95.0, static_cast<double>(received) / 50.0), TaskStatus::RUNNING);
        } else if (e.event == "progress") {
            const auto st = e.data.find("stage");
            _emit(task_id, kReduce, 1.0, TaskStatus::RUNNING,
                st != e.data.end() && st->is_string() ? std::optional<QString>(text_of(*st)) : std::nullopt);
        }
    };
    const api::MessageResult r = _send_llm(fa::CASE_TASK, messages, so);

    // A count the reply does not carry stays empty in the row and is not recorded as zero.
    auto usage = [&](const char* key) -> std::optional<std::int64_t> {
        auto it = r.usage.is_object() ? r.usage.find(key) : r.usage.end();
        if (!r.usage.is_object() || it == r.usage.end() || !it->is_number())
            return std::nullopt;
        return it->get<std::int64_t>();
    };
    // Summary, generation row and history link are committed together, so the history does not
    // point to a generation that is missing or belongs to an older summary.
    db.transaction([&](storage::DbConnection&) {
        db.run("UPDATE cases SET summary=?, updated_at=? WHERE id=?", { r.text, iso_time(queue.now()), case_id });
        const std::int64_t gen = db.insert(
            "INSERT INTO generation(case_id, task_type, input_hash, output_json, engine, prompt_version, tokens_in, "
            "tokens_out, cache_read, status) VALUES(?,?,?,?,?,?,?,?,?,?)",
            { case_id, fa::CASE_TASK, std::optional<QString>(), r.text, r.engine, r.prompt_version,
                usage("input_tokens"), usage("output_tokens"), usage("cache_read_tokens"),
                r.stop_reason.value_or(QStringLiteral("end")) });
        const QString title = c ? c->to_text("title") : QString();
        // A payload without history_id is matched by the title given at the start, which held the
        // marker and the task's number. Either way the case title then replaces it.
        if (payload.contains("history_id"))
            db.run("UPDATE request_history SET generation_id=?, title=? WHERE id=?",
                { gen, title, int_of(payload, "history_id") });
        else
            db.run("UPDATE request_history SET generation_id=?, title=? WHERE title=?",
                { gen, title, fa::HISTORY_PREFIX + QString::number(task_id) });
    });
    return DONE;
}

namespace {

// Why a document gives what is sent no text, or only a part of it.
QString missing_text_reason(const QString& status, const QString& error, bool has_text)
{
    // The status is tested before the text. A document still in pending_ocr gets a reason even
    // when some of its pages were sent, while one with text and no open pages gets an empty
    // string, which unread_documents takes as nothing to report.
    if (status == QLatin1String("error"))
        return fa::reason_of_error(error.isEmpty() ? fa::REASON_DAMAGED : error);
    if (status == QLatin1String("pending_ocr"))
        return fa::is_page_failure(error) ? fa::reason_of_error(error) : fa::REASON_NOT_RECOGNIZED;
    if (!has_text)
        return error.isEmpty() ? fa::REASON_EMPTY : fa::reason_of_error(error);
    return {};
}

} // namespace

std::vector<UnreadDocument> FolderAnalysis::unread_documents(std::int64_t task_id) const
{
    std::vector<UnreadDocument> out;
    // Looks at this task's documents alone, unlike result(), which lists the whole case.
    for (std::int64_t id : _task_doc_ids(queue.get(task_id).payload)) {
        const auto d = db.query_one("SELECT path, status, error FROM document WHERE id=?", { id });
        if (!d)
            continue;
        // The anonymisation keeps a text for every document that has one.
        const bool has_text = db.query_one("SELECT 1 AS x FROM document_anon WHERE document_id=?", { id }).has_value();
        const QString reason
            = missing_text_reason(d->to_text("status"), d->opt_text("error").value_or(QString()), has_text);
        if (!reason.isEmpty())
            out.push_back({ d->to_text("path"), reason });
    }
    return out;
}

// Builds the view of a finished analysis from the database and the payload. Real values are put
// back in the returned object only; the stored summaries keep their placeholders.
AnalysisResult FolderAnalysis::result(std::int64_t task_id)
{
    const Task t = queue.get(task_id);
    AnalysisResult out;
    out.case_id = int_of(t.payload, "case_id");
    anon::AnonStore store(out.case_id, &db, &cipher);
    auto restore = [&](const QString& s) { return store.restore(s); };
    const auto c = db.query_one("SELECT summary FROM cases WHERE id=?", { out.case_id });
    const std::optional<QString> summary = c ? c->opt_text("summary") : std::nullopt;
    out.overview_anonymized = summary;
    // A reply that parses as JSON is restored string by string and keeps its structure. Any other
    // reply becomes one restored text, so a caller has to expect either form in overview.
    if (summary && !summary->isEmpty()) {
        if (const auto parsed = parse_model_json(*summary))
            out.overview = restore_deep(*parsed, restore);
        else
            out.overview = store.restore(*summary).toStdString();
    }
    QSet<QString> new_files;
    for (const Json& f : t.payload.value("new_files", Json::array()))
        new_files.insert(text_of(f));
    for (const auto& d : db.query("SELECT d.id, d.path, d.status, d.error, d.mtime, s.json FROM document d LEFT JOIN "
                                  "document_summary s ON s.document_id=d.id WHERE d.case_id=? ORDER BY d.path",
             { out.case_id })) {
        Json summary_json;
        // A summary that is missing or does not parse leaves a null here, and the document is
        // still listed.
        if (const auto j = d.opt_text("json"))
            if (auto parsed = util::parse_or_none(j->toStdString()))
                summary_json = restore_deep(*parsed, restore);
        const QString path = d.to_text("path");
        const QString status = d.to_text("status");
        Json doc { { "document_id", d.to_int("id") }, { "file", path.toStdString() },
            { "status", status.toStdString() }, { "summary", summary_json } };
        // A document without a summary that never will get one says why, and
        // so does one whose pages the service refused.
        const QString error = d.opt_text("error").value_or(QString());
        // A refused page is told apart from one still waiting: the document gets a reason and
        // stays out of pending_ocr, since this task will not send that page again.
        const bool failed = status == QLatin1String("pending_ocr") && fa::is_page_failure(error);
        if (status == QLatin1String("error") || failed
            || (status != QLatin1String("pending_ocr") && summary_json.is_null() && blank(_doc_text(d.to_int("id")))))
            doc["reason"] = missing_text_reason(status, error, false).toStdString();
        out.documents.push_back(std::move(doc));
        if (status == QLatin1String("pending_ocr") && !failed)
            out.pending_ocr << path;
        // From here on only files new to a case that had documents before: each is offered as an
        // event.
        if (!new_files.contains(path))
            continue;
        Json date;
        if (summary_json.is_object())
            if (auto it = summary_json.find("date"); it != summary_json.end())
                date = *it;
        const bool empty_date = date.is_null() || (date.is_string() && date.get_ref<const std::string&>().empty());
        // Without a date in the summary the file's modification time stands in. It is in seconds,
        // so 1700000000.5 becomes 1700000000500 ms, which is 2023-11-14 in UTC; the date taken is
        // the local one. A time of 0 counts as unknown and gives no date.
        const double mtime = d["mtime"].is_null() ? 0.0 : d.to_real("mtime");
        if (empty_date && mtime != 0.0)
            date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(mtime * 1000.0))
                       .date()
                       .toString(Qt::ISODate)
                       .toStdString();
        out.suggested_events.push_back(
            Json { { "document_id", d.to_int("id") }, { "file", path.toStdString() }, { "date", date } });
    }
    for (const Json& w : t.payload.value("scan_warnings", Json::array()))
        out.warnings << text_of(w);
    out.nothing_new = t.payload.value("nothing_new", false);
    for (const Json& f : t.payload.value("skipped", Json::array()))
        if (f.is_object())
            out.skipped.push_back(Json { { "file", text_of(f.value("file", Json())).toStdString() },
                { "reason", text_of(f.value("reason", Json())).toStdString() } });
    return out;
}

// --- the single send function ----------------------------------------------

api::MessageResult FolderAnalysis::_send_llm(
    const QString& task_type, const Json& messages_in, const SendOptions& options)
{
    Json prepared;
    // Points at the caller's messages or at the restored copy, so both routes share the sending
    // code below and the caller's own messages stay masked.
    const Json* messages = &messages_in;
    if (options.expert) {
        const ExpertSend& ex = *options.expert;
        // Checked for each request and not once per step, so a consent that stops being valid
        // halfway through the map step blocks the next chunk.
        ex.check(db);
        auto [copy, count] = ex.prepare(messages_in);
        prepared = std::move(copy);
        messages = &prepared;
        // Noted ahead of the call, so an attempt that then fails on the network is on record as
        // well.
        expert_mode::note_send(db, ex.consent_id, count);
        logs::get_logger("tasks")->warn(
            "expert mode: text sent without anonymization, consent={} unmasked={}", ex.consent_id, count);
    } else {
        // Without a consent each text of the request is checked here once more, whatever the
        // preview said. A finding throws before the client is called, so nothing of the request
        // has left.
        for (const Json& m : messages_in) {
            const Json& content = m.at("content");
            if (content.is_string()) {
                anon::ensure_no_leaks(text_of(content));
                continue;
            }
            for (const Json& block : content)
                anon::ensure_no_leaks(block.is_object() ? text_of(block.value("text", Json())) : QString());
        }
    }
    api::LlmOptions lo;
    // An empty mode counts as none given and falls back to the mode in the settings.
    lo.mode = options.mode && !options.mode->isEmpty() ? *options.mode : settings.snapshot()->mode;
    lo.stop = options.stop;
    const api::MessageResult r = options.stream ? client.messages_stream(task_type, *messages, options.on_event, lo)
                                                : client.messages(task_type, *messages, lo);
    // The reply to an expert request may contain real values. It is masked before it is returned,
    // so the steps store placeholders on either route.
    return options.expert ? options.expert->finish(r) : r;
}

} // namespace verdolina::tasks
