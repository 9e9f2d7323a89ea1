#pragma once
// The window "Результат проверки документа" of one finished contract review:
// the overall level, the clause counts, the notices, and three tabs (general
// risks as rich text, the parties' balance, the clause-by-clause table).
// It copies the review as text and exports it to Word in the background,
// opening the main file afterwards; and the pieces those tabs are made of.
#include "tasks/contract_review.h"
#include "util/json.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTabWidget;
class QTextBrowser;
class QTimer;

Q_DECLARE_METATYPE(verdolina::tasks::ExportResult)

namespace verdolina::ui {

class AppContext;
class Banner;

namespace contract_result {

// Colours by risk level: of a level's own cell, of its text, of a clause row.
extern const QMap<QString, QString> RISK_BG;
extern const QMap<QString, QString> RISK_FG;
extern const QMap<QString, QString> ROW_BG;
extern const QStringList CLAUSE_COLUMNS;

// The general sections of a review record as HTML, every value escaped;
// "<p><i>Нет данных.</i></p>" when it has none.
QString general_html(const util::Json& d);
// "<ul>" with one escaped "<li>" per element.
QString _html_list(const util::Json& items);
// A read-only, word-wrapping table with one column per title and no rows.
QTableWidget* _table(const QStringList& headers);
// A top-left aligned cell whose tooltip is its text; empty colours keep the
// table's own.
QTableWidgetItem* _item(const QString& text, const QString& bg = {}, const QString& fg = {}, bool bold = false);

} // namespace contract_result

class ContractResultDialog : public QDialog {
    Q_OBJECT
public:
    // `runner` none: the context's contract-review runner.
    ContractResultDialog(
        AppContext& ctx, docx::ReviewResult result, QWidget* parent = nullptr, tasks::ContractReview* runner = nullptr);

    void copy();
    void export_word();
    void _exported(const tasks::ExportResult& r);
    void _export_failed(const std::exception_ptr& error);
    bool exporting() const { return exporting_; }
    // Clause rows not yet fitted to the current column widths.
    bool refitting() const { return refit_left_ > 0; }
    // One refit pass: the clause rows on screen, then up to REFIT_CHUNK more.
    void _refit_pass();
    static constexpr int REFIT_CHUNK = 32;

    AppContext& ctx;
    docx::ReviewResult result;
    tasks::ContractReview* runner;
    // The blocking export of a task, on a worker thread; the runner's own
    // unless replaced.
    std::function<tasks::ExportResult(std::int64_t task_id)> export_job;
    std::optional<tasks::ExportResult> export_result;
    bool auto_open = true;
    QLabel* risk;
    Banner* notice;
    QTabWidget* tabs;
    QTextBrowser* general;
    QTableWidget* parties;
    QTableWidget* clauses;
    Banner* export_banner;
    QPushButton* btn_copy;
    QPushButton* btn_export;
    QPushButton* btn_close;

signals:
    void exported(const verdolina::tasks::ExportResult& result);

protected:
    // A close while the export runs must not drop its outcome: the deletion
    // waits for the export's callback.
    bool event(QEvent* e) override;

private:
    void fill_parties(const util::Json& list);
    void fill_clauses(const util::Json& list);
    // Every clause row is due for a refit; one pass per turn of the event
    // loop, however many sections changed width in it.
    void schedule_refit();
    void settle_export();

    bool exporting_ = false;
    bool delete_pending_ = false;
    QTimer* refit_timer_ = nullptr;
    std::vector<bool> fitted_;
    int refit_next_ = 0;
    int refit_left_ = 0;
};

} // namespace verdolina::ui
