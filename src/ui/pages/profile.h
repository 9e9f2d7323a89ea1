#pragma once
// The page «Мой профиль»: the lawyer's own data for document headers and the
// default mode of the language model (stored by the save button), then the
// settings that apply at once: reminders and work in the background,
// backups, and expert mode.
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QHideEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace verdolina::ui {

class AppContext;
class Banner;
class BackupCard;
class Card;
class ConnectionCard;

namespace expert_ui {
class JournalDialog;
}

// The reminder days typed by the user: parts separated by ",", ";" or a
// space, each 1..60 in decimal digits; descending without repetition.
// None when any part is refused.
std::optional<std::vector<int>> parse_days(const QString& text);

class ProfilePage : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePage(AppContext& ctx, QWidget* parent = nullptr);

    void load();
    void save();
    void _toggle_advocate(bool on);
    void _data_changed(const QString& what);

    // The background card.
    Card* _background_card();
    void load_background();
    void save_background();
    // The expert-mode card.
    Card* _expert_card();
    void load_expert();
    void _expert_banner(bool on);
    void _toggle_expert(bool on);
    void open_journal();

    AppContext& ctx;
    std::map<QString, QLineEdit*> fields; // by profile key
    QCheckBox* advocate;
    QComboBox* mode;
    Banner* status;
    QPushButton* btn_save;
    Banner* first_run;
    BackupCard* backup;
    // The service address and the sign-in.
    ConnectionCard* connection;

    QCheckBox* remind;
    QLineEdit* remind_days;
    QCheckBox* remind_today;
    QSpinBox* claim_days;
    QCheckBox* close_to_tray;
    QCheckBox* autostart;
    Banner* bg_status;

    QCheckBox* expert;
    Banner* expert_status;
    QPushButton* btn_journal;
    QPointer<expert_ui::JournalDialog> journal_dialog;

signals:
    void background_changed();

protected:
    // A success message belongs to the visit it was given in.
    void hideEvent(QHideEvent* event) override;

private:
    // What keeps the personal data from being saved, or none.
    std::optional<QString> _profile_problem() const;
    // Takes the save message away once an edit makes it untrue.
    void _recheck_status();
    // The order the fields are collected and shown in.
    std::vector<QString> field_order_;
};

} // namespace verdolina::ui
