#pragma once
// The directory «Стороны и участники» of persons, entrepreneurs and
// organisations with their requisites, and the dialog that creates or edits
// one party. Both read and write through the case register's store and
// announce "parties" after every change.
#include "storage/db_value.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace verdolina::ui {

class AppContext;
class Banner;
class ClientCardDialog;

class PartyDialog : public QDialog {
    Q_OBJECT
public:
    // A new party when `party_id` is none. Callers show it with open() and
    // read party_id once it has finished accepted.
    explicit PartyDialog(AppContext& ctx, std::optional<qint64> party_id = std::nullopt, QWidget* parent = nullptr);

    void _kind_changed();
    void _save();
    // Shows or hides the check-digit warning of one requisite; `typing`
    // spares a number that is still too short to judge. True when the
    // warning is shown.
    bool _check_requisite(const QString& key, bool typing);

    AppContext& ctx;
    std::optional<qint64> party_id;
    QComboBox* kind;
    std::map<QString, QLineEdit*> f; // by field key
    // The check-digit warning under each requisite that has check digits.
    std::map<QString, QLabel*> digit_warn;
    QCheckBox* is_client;
    Banner* err;
    QPushButton* btn_ok;
};

class PartiesPage : public QWidget {
    Q_OBJECT
public:
    explicit PartiesPage(AppContext& ctx, QWidget* parent = nullptr);

    void reload();
    void add();
    void edit();
    void delete_();
    void open_card(std::optional<qint64> party_id = std::nullopt);
    std::optional<storage::DbRow> _current() const;
    void _selection_changed();
    void _activated();

    AppContext& ctx;
    QPointer<ClientCardDialog> card_dialog;
    QLineEdit* search;
    QCheckBox* clients_only;
    QPushButton* btn_add;
    QPushButton* btn_edit;
    QPushButton* btn_card;
    QPushButton* btn_del;
    QTableWidget* table;
    std::vector<storage::DbRow> rows;

signals:
    void open_case(qint64 case_id);

private:
    void open_dialog(std::optional<qint64> party_id);
};

} // namespace verdolina::ui
