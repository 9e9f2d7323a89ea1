/*
 * Runs transcription tasks in the background and files a finished transcript into a case. The
 * manager submits each task through the bridge, keeps its id in `running` meanwhile, and drops the
 * id in whichever callback comes, success or failure. Filing is a separate step: it writes the
 * protocol document, anonymizes its text and name, then records everything in one transaction. If
 * a step fails after the file's name is chosen, the file is removed again.
 */
#include "ui/transcription.h"

#include "anon/case_anonymizer.h"
#include "docx/procedural.h"
#include "logs/log.h"
#include "platform/file_info.h"
#include "tasks/folder_analysis.h"
#include "transcribe/diarize.h"
#include "transcribe/download.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/repo.h"
#include "util/path.h"
#include "util/text.h"

#include <QDate>
#include <QFileInfo>
#include <cerrno>

namespace verdolina::ui {

namespace fs = std::filesystem;

// Any on_progress or on_resume the caller put into `extra` is replaced here; the other options
// reach the runner as given. Both must be set before `extra` is moved into it.
TranscriptionManager::TranscriptionManager(AppContext& context, transcribe::TranscriptionOptions extra)
    : QObject(&context)
    , ctx(context)
{
    extra.on_progress = [c = &context](const tasks::ProgressEvent& ev) { emit c->progress(ev); };
    // Reported from the I/O thread during a resume pass; run() takes it up
    // on the GUI thread.
    extra.on_resume = [this](std::int64_t id) { emit resume_requested(id); };
    runner
        = std::make_unique<transcribe::TranscriptionRunner>(ctx.db(), ctx.core->paths.models_dir(), std::move(extra));
    ctx.core->register_runner(*runner);
    // `running` is changed without a lock, so run() must not execute on the thread that emits.
    connect(this, &TranscriptionManager::resume_requested, this, &TranscriptionManager::run, Qt::QueuedConnection);
}

TranscriptionManager::~TranscriptionManager() = default;

// The returned id does not mean the task is done: the outcome comes later by signal. Once shutdown
// has begun, run() declines and the id is still returned.
std::int64_t TranscriptionManager::start(const QString& path, const QString& preset,
    std::optional<std::int64_t> case_id, const std::optional<QString>& session_date, bool allow_thirdparty)
{
    const std::int64_t id = runner->start(path, preset, case_id, session_date, allow_thirdparty);
    run(id);
    return id;
}

void TranscriptionManager::run(qint64 task_id)
{
    if (running.contains(task_id) || ctx.closed)
        return;
    // Entered before the job is submitted, so that a start and a resume pass asking for the same
    // task cannot run it twice.
    running.insert(task_id);
    transcribe::TranscriptionRunner* r = runner.get();
    ctx.bridge->submit_to(
        this, io_job([r, task_id] { return r->run(task_id); }),
        [this, task_id](tasks::Task t) {
            // Removed before the signals, so that a slot which runs the same task again is not
            // turned away.
            running.remove(task_id);
            emit ctx.task_settled(t);
            emit settled(t);
        },
        [this, task_id](std::exception_ptr e) {
            running.remove(task_id);
            // The type alone: a message may carry a file name or recognised text.
            logs::get_logger("ui")->warn("transcription task failed: {}", exception_class_name(e).toStdString());
            emit failed(task_id, e);
        });
}

// `running` is left alone: the id goes when the job comes back through one of the callbacks in
// run().
void TranscriptionManager::cancel(qint64 task_id)
{
    runner->cancel(task_id);
}

// Meant to be called inside a catch block: it rethrows the exception being handled to learn its
// type. With none, or one not derived from std::exception, the reason is that of a general I/O
// error (EIO). The path plays no part.
QString write_failure_reason(const fs::path&)
{
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception& e) {
        return write_failure_reason(e);
    } catch (...) {
    }
    return write_failure_reason(std::error_code(EIO, std::generic_category()));
}

// The base roles come first, then an entry "role (name)" for each participant, with equal entries
// listed once. No case id, or 0, gives the base roles alone.
QStringList case_roles(storage::Database& db, std::optional<std::int64_t> case_id)
{
    QStringList roles = transcribe::base_roles();
    if (!case_id || *case_id == 0)
        return roles;
    for (const auto& p : repo::case_participants(db, *case_id)) {
        const QString entry = p.role + QStringLiteral(" (") + p.name + QLatin1Char(')');
        if (!roles.contains(entry))
            roles << entry;
    }
    return roles;
}

// Without a case id only the date is filled in. An id that finds no case leaves the title unset.
transcribe::ProtocolInfo protocol_info(
    storage::Database& db, std::optional<std::int64_t> case_id, const std::optional<QString>& session_date)
{
    transcribe::ProtocolInfo info;
    info.session_date = session_date;
    if (!case_id)
        return info;
    if (auto c = repo::get_case(db, *case_id))
        info.case_title = c->opt_text("title");
    for (const auto& p : repo::case_participants(db, *case_id))
        info.participants.emplace_back(p.role, p.name);
    return info;
}

namespace {

// Removes the freshly written protocol unless the addition completes.
struct WrittenFile {
    fs::path path;
    bool keep = false;
    ~WrittenFile()
    {
        // The error_code form keeps remove() from throwing, which in a destructor would end the
        // program.
        std::error_code ec;
        if (!keep && !path.empty())
            fs::remove(path, ec);
    }
};

} // namespace

// Throws ValueError for an unknown case before anything is written, and FileWriteError when the
// document cannot be written.
AddedTranscript add_to_case(core::Core& core, std::int64_t case_id, const transcribe::Transcript& tr,
    const std::optional<QString>& session_date)
{
    storage::Database& db = *core.db;
    const auto case_row = repo::get_case(db, case_id);
    if (!case_row)
        throw ValueError(QStringLiteral("дело не найдено"));
    // An absent or empty date becomes today's, and this one value then serves the title, the
    // protocol and the event.
    const QString date
        = session_date && !session_date->isEmpty() ? *session_date : QDate::currentDate().toString(Qt::ISODate);
    const transcribe::ProtocolInfo info = protocol_info(db, case_id, date);

    const QString folder_text = case_row->opt_text("folder_path").value_or(QString());
    std::error_code ec;
    const fs::path case_folder = util::path_from_qstring(folder_text);
    // A case with no folder, or one whose folder cannot be found now, gets its protocol under the
    // program's own results instead.
    const bool in_case = !folder_text.isEmpty() && fs::is_directory(case_folder, ec);
    // Only the last suffix is cut: "a.b.mp3" gives "a.b".
    const QString stem = QFileInfo(tr.source).completeBaseName();
    const QString title = QStringLiteral("Протокол аудиозаписи ") + transcribe::ru_date(date) + QLatin1Char(' ') + stem;

    const fs::path planned_dir = in_case ? case_folder / "_ИИ_результаты"
                                         : core.paths.root / "results" / "transcripts" / std::to_string(case_id);
    WrittenFile written;
    fs::path path;
    try {
        const fs::path out_dir = in_case ? docx::results_dir(case_folder) : planned_dir;
        path = docx::unique_docx_path(out_dir, title);
        // Set before the writing starts, so that a half-written file is removed as well.
        written.path = path;
        transcribe::to_docx(tr, path, info);
    } catch (const std::exception& e) {
        logs::get_logger("ui")->warn("transcript protocol not written: {}", exception_type_name(e));
        throw FileWriteError(write_failure_reason(e));
    }

    const QString text = util::strip(transcribe::to_txt(tr, info));
    // Relative to the case folder and with forward slashes, so x.docx in its subfolder sub is
    // stored as "sub/x.docx"; outside the case folder the path is stored whole.
    const QString stored = in_case ? util::path_to_qstring(fs::relative(path, case_folder)).replace(u'\\', u'/')
                                   : util::path_to_qstring(path);
    const platform::FileInfo fi = platform::file_info(path, true);
    const QString sha = QString::fromStdString(transcribe::sha256_file(path));

    auto anonymizer = core.folder_analysis->_anonymizer(case_id);
    anon::Anonymizer& anon = anonymizer->anon();
    // The parties are registered before the text and the file name are analysed with the same
    // anonymizer.
    core.folder_analysis->_register_parties(anon, case_id);
    const anon::AnalyzeCall no_save { .hide = {}, .reveal = {}, .save = false };
    const QString anon_text = anon.analyze(text, no_save).text;
    const QString anon_name = anon.analyze(util::path_to_qstring(path.filename()), no_save).text;
    anonymizer->store().save();

    const QString comment = QStringLiteral("Аудиозапись судебного заседания «") + tr.source + QStringLiteral("» (")
        + transcribe::fmt_duration(tr.duration) + QStringLiteral("): стенограмма с разметкой участников приложена.");
    AddedTranscript out;
    out.path = path;
    // The document, its text and the event land together or not at all.
    db.transaction([&](storage::DbConnection& conn) {
        // The whole protocol counts as one page, so the page row below has number 1. The new row's
        // id ties the page, the anonymized text and the event to the document.
        out.document_id = conn.execute("INSERT INTO document(case_id, path, sha256, mime, pages, size, mtime, status) "
                                       "VALUES(?,?,?,?,?,?,?,?)",
                                  { case_id, stored, sha, DOCX_MIME, 1, static_cast<std::int64_t>(fi.size), fi.mtime,
                                      QStringLiteral("anonymized") })
                              .lastrowid();
        conn.execute("INSERT INTO document_page(document_id, page, image_sha256, source, text) VALUES(?,?,?,?,?)",
            { out.document_id, 1, storage::DbValue(), QStringLiteral("direct"), text });
        conn.execute("INSERT INTO document_anon(document_id, name, text, edited) VALUES(?,?,?,0)",
            { out.document_id, anon_name, anon_text });
        repo::EventData ev;
        ev.date = date;
        ev.comment = comment;
        // Takes the transaction's own connection, so a failure here also undoes the three inserts
        // above.
        out.event_id = repo::save_event(conn, case_id, ev, { out.document_id });
    });
    // Reached only when the transaction has not thrown, so no file stays behind without its
    // document row.
    written.keep = true;
    return out;
}

} // namespace verdolina::ui
