#pragma once
// The card of a client: the party's name and the cases in which it is the
// client, from which a case can be opened. It deletes itself when closed.
#include <QDialog>

class QTableWidget;

namespace verdolina::ui {

class AppContext;

class ClientCardDialog : public QDialog {
    Q_OBJECT
public:
    ClientCardDialog(AppContext& ctx, qint64 party_id, QWidget* parent = nullptr);

    qint64 party_id;
    QTableWidget* cases;

signals:
    void open_case(qint64 case_id);

private:
    void open_selected();
};

} // namespace verdolina::ui
