#pragma once
// «Создать документ»: a document kind and type from the catalogue, the form
// the catalogue prescribes for that type, one party picker per role, the
// language-model mode and the output folder; a creation shows the
// anonymised request in the pre-send preview, has the document generated as
// DOCX and opens it. The second tab lists the created documents.
//
// A creation is no queued task: its progress goes to the context's progress
// signal under PROGRESS_ID, and only its outcome is stored (by generate).
#include "catalog/catalog.h"
#include "catalog/manager.h"
#include "storage/db_value.h"
#include "ui/docgen/docgen.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTabWidget;

namespace verdolina::ui {

class AppContext;
class Banner;

// The task id of every progress event of a creation; queued tasks have
// positive ids.
inline constexpr std::int64_t PROGRESS_ID = -1000000;
// The earliest date a date field takes, and the value meaning no date.
inline const QDate NO_DATE = QDate(1900, 1, 1);
inline const char* const CATALOG_CACHE_FILE = "catalog.json";

// The input of one catalogue field other than a party. Its value is what
// docgen::prepare takes: trimmed text (text, textarea, money, number, the
// option of a select), a flag (bool), or a date or nothing (date).
class FieldInput {
public:
    explicit FieldInput(const catalog::Field& field);

    QVariant value() const;
    void set_value(const QVariant& v);

    catalog::Field field;
    QWidget* widget; // owned by the form body
};

class CreateDocPage : public QWidget {
    Q_OBJECT
public:
    explicit CreateDocPage(AppContext& ctx, QWidget* parent = nullptr);

    // --- the catalogue form ---
    catalog::CatalogPtr catalog() const;
    const catalog::DocType* current_type() const;
    // Selects the type with this id and its kind; an unknown id changes
    // nothing.
    void select_type(const QString& type_id);
    void _fill_kinds();
    void _fill_types();
    void _build_form();

    // --- the page ---
    void _fill_parties();
    void _data_changed(const QString& what);
    void create_party(const QString& role);
    void reload_settings();
    void pick_out_dir();
    QVariantMap values() const;
    docgen::Parties parties() const;

    // --- the creation run and the history ---
    void create();
    void _show_preview(std::shared_ptr<docgen::Prepared> prepared);
    void _generate(
        std::shared_ptr<docgen::Prepared> prepared, std::optional<std::int64_t> expert_consent = std::nullopt);
    void _failed(const std::exception_ptr& error);
    void reload_history();
    void open_history();

    AppContext& ctx;
    std::shared_ptr<catalog::CatalogManager> catalogs;
    // By field id and by party key, in form order.
    std::vector<std::pair<QString, std::unique_ptr<FieldInput>>> inputs;
    std::vector<std::pair<QString, QComboBox*>> party_boxes;
    QPointer<QDialog> dialog;
    std::shared_ptr<docgen::Prepared> prepared;
    std::optional<docgen::DocResult> last_result;
    bool auto_open_docs = true;
    bool _refreshed = false;

    QTabWidget* tabs;
    QComboBox* kind;
    QComboBox* doc_type;
    QLabel* basis;
    QScrollArea* scroll;
    QComboBox* mode;
    QLineEdit* out_dir;
    QPushButton* btn_create;
    Banner* notice;
    QTableWidget* history;
    QPushButton* btn_open;
    std::vector<storage::DbRow> history_rows;

    FieldInput* input(const QString& field_id) const;
    QComboBox* party_box(const QString& key) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The output folder without surrounding blanks and quotes.
    QString out_dir_text() const;
};

} // namespace verdolina::ui
