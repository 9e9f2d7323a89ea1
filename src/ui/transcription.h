#pragma once
// Transcription for the screens: the manager that runs every transcription
// task as a background job of its own (a recognition may last for hours, so
// it stays out of the common resume pass), and the three functions behind
// the page's case features: the roles offered for a case, the head of a
// protocol, and the addition of a transcript to a case as an event with an
// anonymised protocol document.
#include "core/core.h"
#include "storage/database.h"
#include "tasks/queue.h"
#include "transcribe/export.h"
#include "transcribe/task.h"
#include "ui/file_errors.h"
#include "util/error.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

namespace verdolina::ui {

class AppContext;

inline const QString DOCX_MIME
    = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

class TranscriptionManager : public QObject {
    Q_OBJECT
public:
    // `extra` replaces the engine and the download sources (tests); its
    // progress and resume callbacks are the manager's own.
    explicit TranscriptionManager(AppContext& ctx, transcribe::TranscriptionOptions extra = {});
    ~TranscriptionManager() override;

    // Enqueues the task and runs it; std::invalid_argument for an unknown
    // preset, with nothing enqueued.
    std::int64_t start(const QString& path, const QString& preset, std::optional<std::int64_t> case_id,
        const std::optional<QString>& session_date, bool allow_thirdparty);
    // Runs or resumes the task unless it runs already or the context is closed.
    void run(qint64 task_id);
    void cancel(qint64 task_id);

    AppContext& ctx;
    std::unique_ptr<transcribe::TranscriptionRunner> runner;
    // Ids whose run was submitted and has not reported back.
    QSet<std::int64_t> running;

signals:
    void resume_requested(qint64 task_id);
    void settled(const verdolina::tasks::Task& task);
    void failed(qint64 task_id, std::exception_ptr error);
};

// A file that could not be written; the message is the user's reason.
class FileWriteError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "OSError"; }
};

// Inside the handler of a failed write: why it failed, from the error code
// of the exception being handled (ui/file_errors.h). The target's state is
// not looked at; it tells nothing of the cause.
QString write_failure_reason(const std::filesystem::path& target);

// The twelve standard roles, then "role (name)" of each participant of the
// case, duplicates left out.
QStringList case_roles(storage::Database& db, std::optional<std::int64_t> case_id);
transcribe::ProtocolInfo protocol_info(
    storage::Database& db, std::optional<std::int64_t> case_id, const std::optional<QString>& session_date);

struct AddedTranscript {
    std::int64_t event_id = 0;
    std::int64_t document_id = 0;
    std::filesystem::path path;
};

// Writes the DOCX protocol into the case's results folder (or the data
// folder's results/transcripts/<case id>), stores it as a document with its
// plain and anonymised text and adds the hearing's event, rows and event in
// one transaction; a failure after the file was written removes the file.
// ValueError "дело не найдено" for a missing case, FileWriteError when the
// protocol cannot be written. Blocking: run off the GUI thread.
AddedTranscript add_to_case(core::Core& core, std::int64_t case_id, const transcribe::Transcript& tr,
    const std::optional<QString>& session_date = std::nullopt);

} // namespace verdolina::ui
