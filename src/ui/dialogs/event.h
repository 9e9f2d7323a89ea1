#pragma once
// The dialog «Событие по делу»: one event of a case with its date, the kind
// of court document it concerns (proposed from the ticked documents until
// the lawyer picks one), the final-form date of a decision, the days for
// answering a claim, a comment with its priority mark, and the case
// documents that belong to it. A banner previews the deadlines the event
// starts. Saving writes the event with its document links and announces
// "events" before the dialog closes accepted.
#include "deadlines/rules.h"
#include "ui/date_entry.h"
#include "ui/repo.h"

#include <QDate>
#include <QDialog>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace verdolina::ui {

class AppContext;
class Banner;

// The date of the first ten characters of an ISO date text; invalid when
// they do not read as "yyyy-MM-dd".
QDate _qdate(const std::optional<QString>& iso);

class EventDialog : public QDialog {
    Q_OBJECT
public:
    EventDialog(AppContext& ctx, qint64 case_id, const std::optional<repo::EventRow>& event = std::nullopt,
        QWidget* parent = nullptr);

    repo::EventData data() const;
    std::vector<std::int64_t> checked_documents() const;
    std::vector<deadlines::Deadline> preview_deadlines() const;
    void _auto_kind();
    void _update_kind();
    void _save();

    AppContext& ctx;
    qint64 case_id;
    std::optional<qint64> event_id;
    bool _kind_touched = false;
    QDateEdit* date;
    QComboBox* kind;
    QCheckBox* final_check;
    QDateEdit* final_date;
    QLabel* claim_label;
    QSpinBox* claim_days;
    QPlainTextEdit* comment;
    QCheckBox* priority;
    Banner* deadline_hint;
    QListWidget* docs;
    std::map<std::int64_t, QString> doc_kinds;
    Banner* err;
    DateEntryCheck dates;

private:
    int claim_days_setting() const;
    QFormLayout* form_ = nullptr;
};

} // namespace verdolina::ui
