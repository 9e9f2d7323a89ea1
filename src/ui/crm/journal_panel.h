#pragma once
// The interaction journal of one client (the client card's tab «Журнал»):
// calls, meetings, letters, documents, payments. Loads when its owner calls
// reload and after its own saves and deletions; listens to nothing.
#include "storage/db_value.h"
#include "ui/crm/forms.h"

#include <QPointer>
#include <vector>

class QTableWidget;

namespace verdolina::ui {

class InteractionDialog;

class JournalPanel : public CrmPanel {
    Q_OBJECT
public:
    // Comments are cut to this many code points in the table.
    static constexpr int COMMENT_CHARS = 160;

    JournalPanel(AppContext& ctx, qint64 party_id, QWidget* parent = nullptr);

    void reload();
    void add();
    void edit();
    void remove();
    void _open(const std::optional<storage::DbRow>& row);

    qint64 party_id;
    QPointer<InteractionDialog> dialog;
    QTableWidget* table;
    std::vector<storage::DbRow> rows;
};

} // namespace verdolina::ui
