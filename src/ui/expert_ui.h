#pragma once
// The on-screen side of expert mode: the button that offers a send without
// anonymisation, the window in which one such send is confirmed by typing
// the confirmation word, the operation that asks and writes the journal
// row, the question before the mode is switched on, and the journal.
#include "storage/database.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace verdolina::ui {
class Banner;
}

namespace verdolina::ui::expert_ui {

inline const QString BUTTON_TEXT = QStringLiteral("Отправить без обезличивания (режим эксперта)");
inline const QString BUTTON_TIP
    = QStringLiteral("Отправить текст в нейромодуль в исходном виде — с повторным подтверждением и записью в журнал "
                     "согласий. Режим включается в «Мой профиль».");

// The danger button BUTTON_TEXT with `slot` on its click; visible only when
// `db` is given and expert mode is on at the moment it is made.
QPushButton* expert_button(storage::Database* db, std::function<void()> slot);

// Asks for the typed confirmation word and writes one journal row; its id,
// or none when the mode is off (nothing shown) or the user did not confirm.
// `case_id` none or 0: a request outside any case.
std::optional<std::int64_t> confirm_and_record(QWidget* parent, storage::Database& db, const QString& task,
    std::optional<std::int64_t> case_id, std::int64_t documents);

// The confirmation window run modally; true only when it was accepted.
bool ask_confirm(QWidget* parent, const QString& task, std::int64_t documents,
    const std::optional<QString>& case_title, bool advocate);

// The warning (and the advocate's warning for an advocate's profile) and the
// question; true only for "Да". Stores nothing.
bool ask_enable(QWidget* parent, storage::Database& db);

// A banner tall enough for its whole wrapped text at `width`.
void fit_banner(Banner* b, int width);

class ExpertConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ExpertConfirmDialog(const QString& task, std::int64_t documents, const std::optional<QString>& case_title,
        bool advocate, QWidget* parent = nullptr);

    Banner* warning;
    Banner* advocate_banner = nullptr;
    QLabel* info;
    QLineEdit* word;
    QPushButton* btn_cancel;
    QPushButton* btn_send;

    // Closes with Accepted only while the typed word is the confirmation word.
    void accept() override;
    void _changed(const QString& text);
};

// Every confirmed send without anonymisation; reads only.
class JournalDialog : public QDialog {
    Q_OBJECT
public:
    explicit JournalDialog(storage::Database& db, QWidget* parent = nullptr);
    QTableWidget* table;
    QLabel* empty;
};

} // namespace verdolina::ui::expert_ui
