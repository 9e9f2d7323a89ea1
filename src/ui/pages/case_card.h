#pragma once
// The case card: one case (or a new one being entered) with all its work
// areas as tabs. The case list page makes one card and reuses it for every
// case. The card picks the tab set by the case's procedure, asks about
// unsaved edits of the general tab before it is left, refreshes a tab when
// the user switches to it, and the events tab when cases change elsewhere.
#include "tasks/queue.h"

#include <QMap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::ui {

class AppContext;
class Banner;
class CurrentPageTabs;
class ElidedLabel;
class EventsTab;
class GeneralTab;

// What the card and its tabs ask of a tab. The tabs of other subsystems
// implement it as they land; a placeholder page does not, and is skipped.
class CaseTab {
public:
    virtual ~CaseTab() = default;
    virtual void reload() { }
    virtual void reset_form() { }
    // The tab's notice banner, hidden by the card when a case opens.
    virtual Banner* notice() { return nullptr; }
};

// The folder-analysis controller as the general tab uses it: starts the
// analysis of `folder` for the stored case `case_id` and returns the task
// id. Empty while the controller is not part of the build.
using FolderAnalysisStart = std::function<qint64(const QString& folder, qint64 case_id)>;

// Generation status -> the label of the "Статус" column of generation
// history tables; a status not listed is shown as stored.
// A row waiting for a repeat after the service's refusal says so when
// `stored_code`, the code on the task that fills the row, is the service's.
const std::vector<std::pair<QString, QString>>& GEN_STATUS();
QString gen_status_label(const QString& status, const std::optional<QString>& stored_code = std::nullopt);
// The codes stored on the tasks waiting for a repeat, by the generation row
// each fills (the generation_id of its payload).
QMap<std::int64_t, QString> generation_wait_codes(const tasks::TaskQueue& queue);

class CaseCard : public QWidget {
    Q_OBJECT
public:
    // Indexes of the tabs only civil cases show, and the one only criminal
    // cases show.
    static constexpr int CIVIL_TABS[] = { 2, 3 };
    static constexpr int CRIMINAL_TABS[] = { 4 };

    CaseCard(AppContext& ctx, FolderAnalysisStart flow, QWidget* parent = nullptr);

    // Shows the stored case, or a new empty one when `case_id` is none.
    // Asks nothing: callers ask confirm_leave() first when the card is shown.
    void open_case(std::optional<qint64> case_id, const std::optional<QString>& description = std::nullopt);
    // True when the card may be left: nothing unsaved, or saved or dropped.
    bool confirm_leave();
    void go_back();
    void apply_procedure();
    // The tab widget of an attribute name ("general", "events", ...,
    // "deadlines"); none for another name.
    QWidget* tab_named(const QString& name) const;

    void _update_heading();
    void _tab_changed(int index);
    void _external_change(const QString& kind);

    AppContext& ctx;
    FolderAnalysisStart flow;
    std::optional<qint64> case_id;
    bool auto_open_docs = true;
    ElidedLabel* heading;
    CurrentPageTabs* tabs;
    GeneralTab* general;
    EventsTab* events;
    QWidget* procedural;
    QWidget* motions;
    QWidget* criminal;
    QWidget* analytics;
    QWidget* chat;
    QWidget* practice;
    QWidget* crm;
    QWidget* deadlines;

signals:
    void back();
};

} // namespace verdolina::ui
