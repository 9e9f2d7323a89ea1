#pragma once
// The window of one finished case analysis: heading, hint line, the
// warning notice, the view of the analysis kind (tabs of HTML pages and
// coloured tables, with a badge or a draft banner above them), and the row
// of actions: copy as plain text, open the analysis DOCX in Word, open the
// motion DOCX of an expert review, and rebuild a missing DOCX in the
// background from the stored answer.
//
// The result arrives restored; the window anonymises and restores nothing.
// Every text taken from the answer is HTML-escaped before it enters a page.
#include "ui/analytics/analytics.h"
#include "util/error.h"
#include "util/json.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTextBrowser;
class QVBoxLayout;

namespace verdolina::ui {

class AppContext;
class Banner;

namespace analytics_result {

// Background colour first, then text colour ("#rrggbb").
using Colors = std::pair<QString, QString>;
// Lower-case label → colour pair.
using Palette = std::map<QString, Colors>;

extern const Palette STRENGTH;
extern const Palette ASSESSMENT;
extern const Palette WEIGHT;
extern const Palette STATUS;
extern const Palette OVERALL;

inline const QString NO_DATA_HTML = QStringLiteral("<p><i>Нет данных.</i></p>");

// The text form of an answer value: a text as it is, a number in decimal,
// the empty text for null.
QString text_of(const util::Json& value);

// HTML fragments; the empty text means nothing to show.
QString _ul(const util::Json& items);
QString _ol(const util::Json& items);
QString _paras(const util::Json& text);
QString _section(const QString& title, const QString& body);
QString badge_css(const Colors& colors);

// A read-only rich-text page that follows no link.
QTextBrowser* _browser(const QString& html);
// An empty read-only table whose cells wrap.
QTableWidget* _table(const QStringList& headers);
QTableWidgetItem* _item(const QString& text, const std::optional<Colors>& colors = std::nullopt, bool bold = false);

using Rows = std::vector<std::vector<util::Json>>;
// Fills `t`, colours the cells of the columns in `colored` by their palette
// (trimmed, lower-case lookup), sets the column widths and keeps the row
// heights following the column widths. Returns `t`.
QTableWidget* _fill(QTableWidget* t, const Rows& rows, const std::map<int, const Palette*>& colored = {},
    const std::vector<int>& stretch = {}, const std::map<int, int>& fixed = {});

// The draft court decision laid out as a court act.
QString decision_html(const util::Json& d);

} // namespace analytics_result

// The result's key has no view.
class UnknownAnalysisView : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "UnknownAnalysisView"; }
};

class AnalyticsResultDialog : public QDialog {
    Q_OBJECT
public:
    using View = void (AnalyticsResultDialog::*)(const util::Json& d, QVBoxLayout* lay);
    // Analysis key → view method.
    static const std::map<QString, View>& VIEWS();

    // Builds the whole window without showing it; UnknownAnalysisView for a
    // key without a view. `runner` none: ctx.analytics.
    AnalyticsResultDialog(AppContext& ctx, analytics::AnalyticsResult result, QWidget* parent = nullptr,
        analytics::AnalyticsTasks* runner = nullptr);

    // "&Копировать": the whole result as plain text on the clipboard.
    void copy();
    // "Выгрузить в &Word": opens the analysis DOCX, or rebuilds it first.
    void export_docx();
    // "&Ходатайство в Word": the same for the motion DOCX.
    void export_motion();
    // Rebuilds the documents in the background, then opens what `pick`
    // takes of the rebuilt result.
    using Pick = std::function<std::optional<std::filesystem::path>(const analytics::AnalyticsResult&)>;
    void _rebuild(Pick pick);
    // Records the path and opens it unless auto_open is off; a failure of
    // the system to open it is swallowed (the banner shows the path).
    void _open(const QString& path);

    // A rebuild's callback has not run yet.
    bool rebuilding() const { return rebuilding_; }
    // Deletes the window now (later in the event loop), or once the running
    // rebuild's callback has run, so that callback still finds the window.
    void release();

    void _badge(QVBoxLayout* lay, const QString& text, const analytics_result::Colors& colors,
        const QString& hint = {});

    void _build_opponent_view(const util::Json& d, QVBoxLayout* lay);
    void _build_court_decision_draft(const util::Json& d, QVBoxLayout* lay);
    void _build_outcome_estimate(const util::Json& d, QVBoxLayout* lay);
    void _build_expert_review(const util::Json& d, QVBoxLayout* lay);

    AppContext& ctx;
    analytics::AnalyticsResult result;
    analytics::AnalyticsTasks* runner;
    bool auto_open = true;
    QStringList opened;

    QLabel* hint = nullptr; // none when the hint line has no item
    QLabel* badge = nullptr;
    Banner* draft_mark = nullptr;
    Banner* notice = nullptr;
    QTabWidget* tabs = nullptr;
    Banner* export_banner = nullptr;
    QPushButton* btn_copy = nullptr;
    QPushButton* btn_export = nullptr;
    QPushButton* btn_motion = nullptr;
    QPushButton* btn_close = nullptr;

    // Pages of the views; each view sets its own.
    QTextBrowser* overview = nullptr;
    QTableWidget* objections = nullptr;
    QTextBrowser* summary = nullptr;
    QTableWidget* factors_for = nullptr;
    QTableWidget* factors_against = nullptr;
    QTextBrowser* decision = nullptr;
    QTextBrowser* weak = nullptr;
    QTableWidget* formal = nullptr;
    QTextBrowser* methodology = nullptr;
    QTableWidget* completeness = nullptr;
    QTextBrowser* questions = nullptr;

signals:
    // A rebuild's callback has run (after the paths and the banner changed).
    void rebuild_finished();

private:
    void set_rebuilding(bool on);
    bool rebuilding_ = false;
    bool release_pending_ = false;
};

} // namespace verdolina::ui
