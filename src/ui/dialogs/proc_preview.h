#pragma once
// The generation preview: exactly what the language model will receive,
// grouped as the request carries it, before any generation starts. The
// dialog owns no data: it shows the caller's shared group and item objects
// and writes every edit straight into them, so the caller builds its request
// from the very objects the user reviewed. It queries nothing and starts
// nothing; only the expert send reaches the database, through expert mode.
//
// Callers may change the window title and btn_go's text, connect finished
// and show it window-modally with open().
#include "ui/procedural/preview_items.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace verdolina::storage {
class Database;
}

namespace verdolina::ui {

class Banner;

// What replaces a hidden fragment.
inline const QString HIDDEN = QStringLiteral("[СКРЫТО]");

// What a caller may give besides the groups and the document name.
struct ProcPreviewOptions {
    QString hint = {}; // empty: the default hint
    QString empty_text = {}; // empty: the default notice
    storage::Database* db = nullptr; // none: no expert send
    QString task = {}; // empty: doc_type
    std::optional<std::int64_t> case_id = std::nullopt;
};

class ProcPreviewDialog : public QDialog {
    Q_OBJECT
public:
    using Options = ProcPreviewOptions;

    // One list row: a group's comment, an item's text, or a caption only.
    struct Row {
        procedural::PreviewGroupPtr group;
        procedural::PreviewItemPtr item;
        bool has_object() const { return group || item; }
        bool is_text() const { return bool(item); }
    };

    ProcPreviewDialog(procedural::PreviewItems events, const QString& doc_type, QWidget* parent = nullptr,
        const Options& options = {});

    procedural::PreviewItems events;
    storage::Database* db;
    QString task;
    std::optional<std::int64_t> case_id;
    std::optional<std::int64_t> expert_consent;
    std::vector<Row> items; // one per list row, in row order
    int current = -1;

    Banner* empty;
    QListWidget* list;
    QPlainTextEdit* editor;
    QPushButton* btn_expert;
    QPushButton* btn_go;
    // The highlight after edits, on the next turn of the event loop: a burst
    // of changes (typing ahead, a paste) costs one pass over a long text,
    // while every change itself is written back at once.
    QTimer* _hl_timer;

    void _select(int row);
    void _changed();
    void _highlight();
    void hide_selection();
    // Texts that count as documents (case documents, expert opinions).
    int documents_count() const;
    void send_expert();
};

} // namespace verdolina::ui
