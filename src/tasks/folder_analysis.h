#pragma once
// The folder analysis: one persistent task that turns a case folder into
// stored pages, recognised and anonymised texts, a summary per document and
// one overall summary of the case. Steps: scan, prepare, consent, ocr,
// anonymize, preview, map, reduce; the task stops for the user at consent
// (recognition of page images) and at the pre-send preview. A refresh that
// brings no new text to a case with its overall summary ends at the
// preview and sends nothing.
//
// The runner also owns the one function through which any text reaches the
// language model (_send_llm), and the case anonymiser that other runners and
// screens reuse (_anonymizer).
//
// Steps are blocking calls made on the I/O executor. preview_folder,
// consent_request, give_consent, preview, update_preview, confirm_preview
// and result are plain calls for a worker thread (AppContext::call);
// add_stopword may run on the GUI thread.
#include "anon/case_anonymizer.h"
#include "api/worker_client.h"
#include "config/settings.h"
#include "ocr/consent.h"
#include "ocr/pipeline.h"
#include "pages/prepare.h"
#include "scanner/scanner.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "storage/page_store.h"
#include "tasks/expert_send.h"
#include "tasks/runner.h"
#include "util/error.h"
#include "util/json.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <tuple>
#include <utility>
#include <vector>

namespace verdolina::tasks {

namespace folder_analysis {
inline const QString KIND = QStringLiteral("folder_analysis");
inline constexpr double CHARS_PER_TOKEN = 3.5;
inline const QString SUMMARIZE_DOC_INSTRUCTION = QStringLiteral("Составь реферат документа.");
inline const QString SUMMARIZE_CASE_INSTRUCTION = QStringLiteral(
    "Составь сводный реферат дела: хронология событий от ранних к поздним; кто кому, что и сколько должен; предмет "
    "спора; применимые нормы; пропущенные или истекающие сроки; противоречия между документами; каких документов не "
    "хватает для достижения цели.");
inline const QString DOC_TASK = QStringLiteral("summarize_document");
inline const QString CASE_TASK = QStringLiteral("summarize_case");
inline const QString HISTORY_PREFIX = QStringLiteral("task:");
inline const QString DEFAULT_CASE_TITLE = QStringLiteral("Анализ папки дела");
// Runs of the recognition step in which the service may refuse one page with
// a repeatable code before the page counts as failed; the counts live in
// payload "ocr_refusals" under "<document id>/<page>".
inline constexpr int OCR_REFUSAL_LIMIT = 3;
// A failed page keeps no text: its task goes on without it (payload
// "ocr_failed" lists it by the same key) and the next analysis of the folder
// recognises it again. Its document stays "pending_ocr" and carries this
// error until the page has its text.
QString page_failure_text(int page, const QString& code);
bool is_page_failure(const QString& stored_error);
// The reason of a document whose pages are not all recognised when none of
// them failed (the recognition was refused).
inline const QString REASON_NOT_RECOGNIZED = QStringLiteral("не распознан");
// confirm_preview of a task that no longer waits at the preview.
inline const QString NOT_WAITING_TEXT
    = QStringLiteral("Задача больше не ждёт подтверждения предпросмотра: данные не отправлены.");

// Why a file of the folder was not analysed, as the lawyer reads it beside
// its name.
inline const QString REASON_EMPTY = QStringLiteral("пустой файл");
inline const QString REASON_UNSUPPORTED = QStringLiteral("формат не поддерживается");
inline const QString REASON_DAMAGED = QStringLiteral("файл повреждён");
// The reason for a document's stored preparation error.
QString reason_of_error(const QString& stored_error);
} // namespace folder_analysis

// The runner's traits of a folder analysis: kind, stages, labels, weights.
RunnerTraits folder_analysis_traits();

struct PreviewDocument {
    std::int64_t document_id = 0;
    QString file;
    QString name;
    QString text;
    util::Json replacements = util::Json::array();
    std::vector<std::tuple<qsizetype, qsizetype, QString>> placeholders;
    util::Json leaks = util::Json::array(); // {start, end, category, blocking}
    bool edited = false;
    // A document of an earlier analysis of the case: not summarised again,
    // but its text goes into the overall summary with the task's own.
    bool earlier = false;
};

// Recounts the document's placeholders and leaks from its text.
void mark_preview_text(PreviewDocument& doc);

struct AnalysisResult {
    std::int64_t case_id = 0;
    util::Json overview; // object, list, text or null
    std::optional<QString> overview_anonymized;
    util::Json documents = util::Json::array();
    QStringList pending_ocr;
    util::Json suggested_events = util::Json::array();
    QStringList warnings;
    // Files of the folder that never became documents, each {file, reason};
    // documents that were not analysed carry their own "reason".
    util::Json skipped = util::Json::array();
    // The task found no new text in a case that has its overall summary and
    // ended at the preview: nothing was sent.
    bool nothing_new = false;
};

// A document of a task whose text is missing in whole or in part, with why.
struct UnreadDocument {
    QString file;
    QString reason;
    bool operator==(const UnreadDocument&) const = default;
};

// One correction of one document in the preview; absent members do nothing.
struct PreviewEdit {
    std::optional<std::vector<anon::Hide>> hide;
    std::optional<QStringList> reveal;
    std::optional<QString> text;
    std::optional<QStringList> unreveal;
};

// The settings record the runner reads and changes: the core's own shared
// record, so a change made here is the core's change too.
struct SettingsAccess {
    std::function<std::shared_ptr<const config::Settings>()> snapshot;
    std::function<void(const std::function<void(config::Settings&)>&)> update;

    // A record of the runner's own (tests, tools).
    static SettingsAccess own(config::Settings initial = {});
};

// How a request leaves: plain or streamed, the mode (none or empty: the
// settings' mode), the expert send of the task, the stop of the task's run.
struct SendOptions {
    bool stream = false;
    api::EventSink on_event;
    std::optional<QString> mode;
    const ExpertSend* expert = nullptr;
    std::stop_token stop;
};

struct FolderAnalysisOptions {
    std::filesystem::path page_cache_dir; // required
    std::optional<SettingsAccess> settings; // none: a default record of its own
    std::optional<std::filesystem::path> tmp_dir;
    StepRunner::ProgressFn on_progress;
    anon::NerFunc ner; // empty: the default recogniser
    std::optional<QString> today; // a fixed date for _today
    std::shared_ptr<scanner::FolderScanner> scanner; // none: one built from the settings
    std::optional<pages::PoolOptions> pool; // none: pages::default_pool()
    TaskQueue::Clock clock;
};

// A page waiting for recognition: its document and the page rebuilt from
// the page cache.
using PendingPage = std::pair<std::int64_t, pages::PreparedPage>;

class FolderAnalysis : public StepRunner {
public:
    using Options = FolderAnalysisOptions;

    FolderAnalysis(
        storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher, Options options);

    api::WorkerClient& client;
    const storage::FieldCipher& cipher;
    SettingsAccess settings;
    storage::PageStore pages;
    std::optional<std::filesystem::path> tmp_dir;
    anon::NerFunc ner;
    std::optional<QString> today;
    std::shared_ptr<scanner::FolderScanner> scanner;
    pages::PoolOptions pool;

    const QString& AFTER_PREVIEW() const { return after_preview_; }
    const QString& HISTORY_MODULE() const { return history_module_; }

    // --- start ---
    // What the folder holds, against the case's documents when a case is
    // given; nothing is stored. FolderNotFound for a missing folder.
    scanner::ScanResult preview_folder(const QString& folder, std::optional<std::int64_t> case_id = std::nullopt);
    // A new task (and a new case when none is given) with its history row.
    std::int64_t start(const QString& folder, std::optional<std::int64_t> case_id = std::nullopt,
        const std::optional<QString>& title = std::nullopt, const std::optional<QStringList>& include = std::nullopt);

    // --- steps ---
    QString _step_scan(std::int64_t task_id, const util::Json& payload);
    QString _step_prepare(std::int64_t task_id, const util::Json& payload);
    QString _step_consent(std::int64_t task_id, const util::Json& payload);
    QString _step_ocr(std::int64_t task_id, const util::Json& payload);
    virtual QString _step_anonymize(std::int64_t task_id, const util::Json& payload);
    QString _step_preview(std::int64_t task_id, const util::Json& payload);
    QString _step_map(std::int64_t task_id, const util::Json& payload);
    QString _step_reduce(std::int64_t task_id, const util::Json& payload);

    // --- shared helpers ---
    QString _today() const;
    std::vector<std::int64_t> _task_doc_ids(
        const util::Json& payload, const std::optional<QStringList>& statuses = std::nullopt) const;
    QString _doc_text(std::int64_t document_id) const;
    // The documents whose texts the task sends, in the order the preview
    // lists them: the task's own, then the case's other anonymised
    // documents, which the overall summary reads with them.
    std::vector<std::int64_t> _sent_doc_ids(const util::Json& payload) const;

    // --- consent and recognition ---
    std::vector<PendingPage> _pending_pages(const util::Json& payload) const;
    std::unique_ptr<ocr::OcrPipeline> _ocr(ocr::OcrProgress progress = {}) const;
    // The counts of what recognition would send now (its page list empty:
    // the pages live only for the call).
    ocr::OcrPlan consent_request(std::int64_t task_id) const;
    // Records the answer (nothing is journalled when nothing needs sending)
    // and queues the task at "ocr".
    ocr::OcrConsent give_consent(std::int64_t task_id, bool accepted);
    void _refresh_doc_statuses(const util::Json& payload) const;

    // --- anonymisation ---
    std::shared_ptr<anon::CaseAnonymizer> _anonymizer(std::int64_t case_id) const;
    // The anonymiser's settings of the moment and the runner's recogniser.
    anon::AnonymizerOptions _anon_options() const;
    std::vector<std::pair<std::optional<QString>, QString>> _register_parties(
        anon::Anonymizer& anon, std::int64_t case_id) const;
    std::optional<QString> _represent_role(std::int64_t case_id, std::int64_t party_id) const;
    anon::AnonResult _analyze_doc(anon::Anonymizer& anon, std::int64_t doc_id, const util::Json& payload) const;

    // --- pre-send preview ---
    std::vector<PreviewDocument> preview(std::int64_t task_id);
    // The task's documents that give the preview no text, or only a part of
    // it, in the task's order.
    std::vector<UnreadDocument> unread_documents(std::int64_t task_id) const;
    PreviewDocument update_preview(std::int64_t task_id, std::int64_t document_id, const PreviewEdit& edit = {});
    // The same correction, answered with the whole list: a fragment hidden
    // in one document is hidden in the others as well.
    std::vector<PreviewDocument> update_preview_list(
        std::int64_t task_id, std::int64_t document_id, const PreviewEdit& edit = {});
    void add_stopword(const QString& word);
    // LeakDetected, ExpertConsentRequired, or PreviewNotWaiting when the
    // task no longer waits at the preview (cancelled meanwhile).
    void confirm_preview(std::int64_t task_id, std::optional<std::int64_t> expert_consent = std::nullopt);

    // --- result ---
    AnalysisResult result(std::int64_t task_id);

    // The one road of text to the language model. Blocks on unmasked data
    // (LeakDetected) unless `expert` covers the send.
    api::MessageResult _send_llm(const QString& task_type, const util::Json& messages, const SendOptions& options = {});

protected:
    FolderAnalysis(storage::Database& db, api::WorkerClient& client, const storage::FieldCipher& cipher,
        Options options, RunnerTraits traits, QString after_preview, QString history_module);

    // A task that settles lets go of its scan (archive copies).
    void _on_status(std::int64_t task_id, const QString& status) override;
    // Called once the task is done, failed or cancelled.
    virtual void _on_settled(std::int64_t task_id);

private:
    void register_steps();
    // The scan of a task, kept while the task lives in this process.
    void keep_scan(std::int64_t task_id, std::shared_ptr<scanner::ArchiveCopies> copies);

    QString after_preview_;
    QString history_module_;
    std::mutex scans_mutex_;
    std::map<std::int64_t, std::shared_ptr<scanner::ArchiveCopies>> scans_;
    std::set<std::int64_t> in_step_; // tasks whose step is running now
};

// A request the runner refuses: a document outside the task's preview, no
// file chosen. The text is the user's.
class InvalidTaskInput : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

class PreviewNotWaiting : public Error {
public:
    PreviewNotWaiting()
        : Error(folder_analysis::NOT_WAITING_TEXT)
    {
    }
    const char* type_name() const noexcept override { return "PreviewNotWaiting"; }
};

// The text cut into chunks of at most `max_chars` characters at line feeds;
// std::invalid_argument for a budget below 1.
QStringList split_text(const QString& text, qsizetype max_chars);
// The summaries of a document's chunks merged into one object.
util::Json merge_chunk_summaries(const std::vector<util::Json>& parts);
// The current UTC time as "YYYY-MM-DDTHH:MM:SS.ffffffZ".
QString _now_iso();

} // namespace verdolina::tasks
