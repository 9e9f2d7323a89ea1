#pragma once
// The windows of expert mode that the profile page uses: the question
// before switching the mode on, and the consent journal.
#include "storage/database.h"

#include <QDialog>
#include <QString>

class QLabel;
class QTableWidget;
class QWidget;

namespace verdolina::ui::expert_ui {

inline const QString BUTTON_TEXT = QStringLiteral("Отправить без обезличивания (режим эксперта)");

// The warning (and the advocate's warning for an advocate's profile) and the
// question; true only for "Да". Stores nothing.
bool ask_enable(QWidget* parent, storage::Database& db);

// Every confirmed send without anonymisation; reads only.
class JournalDialog : public QDialog {
    Q_OBJECT
public:
    explicit JournalDialog(storage::Database& db, QWidget* parent = nullptr);
    QTableWidget* table;
    QLabel* empty;
};

} // namespace verdolina::ui::expert_ui
