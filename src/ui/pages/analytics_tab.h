#pragma once
// The «Аналитика» tab of the case card, and the controller that extracts
// the text of an uploaded expert opinion.
//
// The tab: the four analyses of the open case, each on its form page; the
// case checks, the anonymised preview built on a worker thread and shown in
// the pre-send preview, the queued analysis task and the reactions to its
// progress and settlement; the choice and upload of the expert opinion a
// review reads; the case's analysis history and the result window.
//
// ExpertUploadFlow follows every task of its kind through the recognition
// consent and reports a finished extraction through `extracted`; it opens
// no preview and no result window. The extracted text is real and stays on
// this computer: it is anonymised only when a review is started. Flows for
// other uploaded documents derive from it with their own kind and failure
// text.
#include "storage/db_value.h"
#include "ui/analytics/analytics.h"
#include "ui/flow.h"
#include "ui/pages/case_card.h"
#include "ui/procedural/preview_items.h"
#include "ui/widgets.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace verdolina::tasks {
class ExpertExtract;
struct ProgressEvent;
struct Task;
} // namespace verdolina::tasks

namespace verdolina::ui {

// The filter of the file dialog of an expert opinion.
inline const QString EXPERT_FILTER
    = QStringLiteral("Заключение эксперта (*.docx *.pdf *.doc *.rtf *.odt *.txt *.jpg *.jpeg *.png *.webp *.tif "
                     "*.tiff *.heic *.bmp);;Все файлы (*.*)");

class ExpertUploadFlow : public AnalysisFlow {
    Q_OBJECT
public:
    // The runner of "expert_extract" must be registered on the core.
    ExpertUploadFlow(AppContext& ctx, QWidget* parent_widget);

    // A new extraction of `files` for the case `case_id` (none: for no
    // case, reported as 0), run at once; returns the task id. Errors of the
    // runner (no files, a file that cannot be copied) reach the caller and
    // leave the flow as it was.
    std::int64_t start_files(const QStringList& files, std::optional<std::int64_t> case_id);
    // Only the errors of tasks started through this object are shown.
    void on_error(qint64 task_id, const std::exception_ptr& error) override;
    void _finished(const tasks::Task& task) override;

    tasks::ExpertExtract* extract;
    // Started through this object; in memory only, never shrinks.
    std::set<std::int64_t> mine;

signals:
    void extracted(qint64 task_id, qint64 case_id);

protected:
    // For derived flows: the kind of a runner derived from ExpertExtract,
    // and the head of the error box of a failed task.
    ExpertUploadFlow(AppContext& ctx, QWidget* parent_widget, QString kind, QString failed_text);
};

} // namespace verdolina::ui

// The reference of the expert opinion a review reads, kept as item data of
// the choice: ("upload", extraction task id) or ("doc", document id).
Q_DECLARE_METATYPE(verdolina::analytics::ReportChoice)

namespace verdolina::ui {

class AnalyticsResultDialog;
class ProcPreviewDialog;

// The tab. One lives as long as its case card and serves every case the
// card opens; a change of case reaches it only through reload.
//
// Case-switch guard: the case id is taken at the press of a start button;
// before the preview opens and after it is confirmed the road goes on only
// while the card still shows that case.
class AnalyticsTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    // The widgets of one analysis's form page; a field the page does not
    // show is null.
    struct Page {
        QFormLayout* form = nullptr;
        QLineEdit* goal = nullptr;
        QComboBox* procedure = nullptr;
        QComboBox* outcome = nullptr;
        QComboBox* report = nullptr;
        QPushButton* btn_upload = nullptr;
        QPlainTextEdit* questions = nullptr;
        QComboBox* mode = nullptr;
        QPushButton* btn_start = nullptr;
    };

    explicit AnalyticsTab(CaseCard& card);

    void reload() override;
    Banner* notice() override { return notice_; }
    QWidget* _build_page(const analytics::Analysis& a);
    QString current_key() const;

    // Starting and following an analysis.
    void start(const std::optional<QString>& key = std::nullopt);
    void _show_preview(std::int64_t cid, const QString& key, const procedural::PreviewItems& items);
    bool _case_switched(std::int64_t cid, const QString& key);
    util::Json params(const QString& key) const;
    void _run(std::int64_t cid, const QString& key, const procedural::PreviewItems& items,
        std::optional<std::int64_t> expert_consent = std::nullopt);
    void _failed(const QString& key, const std::exception_ptr& error);
    void _progress(const tasks::ProgressEvent& ev);
    void _task_settled(const tasks::Task& task);

    // The expert opinion.
    void reload_reports();
    void pick_expert_file();
    std::optional<std::int64_t> upload_expert(const QStringList& files);
    void _extracted(qint64 task_id, qint64 case_id);

    // History and results.
    void reload_history();
    AnalyticsResultDialog* show_result(const analytics::AnalyticsResult& res);
    void open_selected();

    CaseCard& card;
    AppContext& ctx;
    QPointer<ProcPreviewDialog> dialog;
    QPointer<AnalyticsResultDialog> result_dialog;
    // Analyses started here that have not settled done or failed while
    // their case was open: task id -> analysis key.
    QMap<std::int64_t, QString> tasks;
    TaskStatusSeen status_seen;
    std::vector<storage::DbRow> rows;
    ExpertUploadFlow* upload_flow;
    Banner* role_info;
    QListWidget* list;
    QStackedWidget* stack;
    std::map<QString, Page> pages;
    Banner* notice_;
    QTableWidget* table;
};

} // namespace verdolina::ui
