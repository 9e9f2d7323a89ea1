#pragma once
// The «События» tab of the case card: the events of the open case with
// their document kinds and linked documents, added, edited and deleted
// through the event dialog, and the start of a hearing's transcription.
#include "ui/pages/case_card.h"
#include "ui/repo.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QTableWidget;

namespace verdolina::ui {

class EventDialog;

// The five cells of an event's row: date, the first three document names
// ("…" after them when there are more), the comment on one line with its
// priority mark and cut to 120 characters, the kind's label, the count.
QVariantList event_cells(const repo::EventRow& event);

class EventsTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    explicit EventsTab(CaseCard& card);

    void reload() override;
    bool _need_case();
    void _open(const std::optional<repo::EventRow>& event);
    void add();
    void edit();
    void delete_();
    void transcribe();

    CaseCard& card;
    AppContext& ctx;
    QTableWidget* table;
    std::vector<repo::EventRow> events;
    QPointer<EventDialog> dialog;
};

} // namespace verdolina::ui
