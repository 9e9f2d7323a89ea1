#pragma once
// Billable time of one case (the case card's tab) or of one client (the
// client card): the one work timer of the program with its live clock, the
// entries of a period with their total, manual entries and the report for
// an invoice (XLSX or CSV).
//
// A panel owns the timer when it runs for the panel's case, or, on a client
// panel, for the client without a case; only the owner stops it. A timer
// whose case or client is gone belongs to nobody, and every panel then
// offers to reset it.
#include "crm/timer.h"
#include "storage/db_value.h"
#include "ui/crm/forms.h"

#include <QPointer>
#include <optional>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class TimeEntryDialog;

class TimePanel : public CrmPanel {
    Q_OBJECT
public:
    static constexpr int TICK_MS = 1000;

    TimePanel(AppContext& ctx, CaseIdFn case_id_fn = {}, std::optional<qint64> party_id = std::nullopt,
        QWidget* parent = nullptr, CrmClocks clocks = {});

    struct Owner {
        std::optional<qint64> case_id;
        std::optional<qint64> party_id;
    };

    void reload();
    void toggle_timer();
    // Drops a timer that belongs to nobody, after asking; records nothing.
    void reset_timer();
    void add();
    void edit();
    void remove();
    // The written path, or none when nothing was written; `path` skips the
    // file dialog.
    std::optional<QString> export_report(const std::optional<QString>& path = std::nullopt);

    void _data_changed(const QString& what);
    Owner _owner() const;
    bool _mine(const std::optional<crm::Timer>& t) const;
    // A running timer whose case or client no longer exists.
    bool _orphan(const crm::Timer& t) const;
    void _update_timer();
    std::pair<QString, QString> _period() const;
    void _open(const std::optional<storage::DbRow>& row);

    CaseIdFn case_id_fn;
    std::optional<qint64> party_id;
    std::function<crm::Moment()> now_fn;
    QPointer<TimeEntryDialog> dialog;
    QLabel* timer_label;
    QPushButton* btn_timer;
    QPushButton* btn_reset;
    QDateEdit* date_from;
    QDateEdit* date_to;
    QLabel* total;
    QTableWidget* table;
    std::vector<storage::DbRow> entries;
    Timer* _tick;
};

// "Итого за период: 1:30 (1,5 ч)".
QString total_text(std::int64_t minutes);

} // namespace verdolina::ui
