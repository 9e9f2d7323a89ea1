#pragma once
// The pre-send preview: every anonymised document a task sends (its own
// and the case's earlier ones, which the overall summary carries too)
// exactly as it will reach the language model, with placeholders, revealed
// values, unclear marks and unmasked data highlighted. The user reveals and
// hides values, hides fragments, stop-lists words and edits the text; the
// window changes what will be sent only through the task's runner, and
// ends with finished_ok (the runner took the confirmation) or cancelled
// (nothing is sent).
//
// The highlight spans (Span, compute_spans, COLORS, UNCLEAR_RE) are also
// used by the other preview windows.
#include "tasks/folder_analysis.h"
#include "util/regex.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QTimer;

namespace verdolina::anon {
class LeakDetected;
}

namespace verdolina::ui {

class AppContext;
class Banner;

// A mapping that keeps the order in which its keys were first set.
class KeyValues {
public:
    using Item = std::pair<QString, QString>;
    KeyValues() = default;
    KeyValues(std::initializer_list<Item> items);
    bool contains(const QString& key) const;
    std::optional<QString> value(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

// One highlighted passage of a preview text: [start, end) in QString
// positions, as the editor counts them.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    QString kind; // "placeholder", "revealed", "unclear", "leak"
    std::optional<QString> key; // placeholder key for the first two kinds
    std::optional<QString> tip;
    bool operator==(const Span&) const = default;
};

// Kind -> background colour.
const QMap<QString, QString>& COLORS();
// "\[НЕРАЗБОРЧИВО[^\]\n]*\]": a place where the source is unreadable.
const util::Regex& UNCLEAR_RE();

// The hidden parts of placeholders (anon::hidden_parts) in text order, then
// the revealed values by key in the mapping's order, then unclear marks,
// then blocking leaks; never merged.
std::vector<Span> compute_spans(const QString& text, const KeyValues& revealed, const KeyValues& originals);

// Leak category -> the word of the block message.
const QMap<QString, QString>& LEAK_NAMES();

// "Не удалось прочитать: a — why; b — why." or an empty text.
QString unread_text(const std::vector<tasks::UnreadDocument>& unread);

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `fa` none: the core's folder-analysis runner.
    PreviewDialog(AppContext& ctx, std::int64_t task_id, std::vector<tasks::PreviewDocument> docs,
        QWidget* parent = nullptr, tasks::FolderAnalysis* fa = nullptr);
    ~PreviewDialog() override;

    AppContext& ctx;
    tasks::FolderAnalysis* fa;
    std::int64_t task_id;
    std::vector<tasks::PreviewDocument> docs;
    QMap<std::int64_t, KeyValues> revealed;
    QMap<std::int64_t, KeyValues> originals;
    QSet<std::int64_t> dirty;
    int current = -1;
    std::vector<Span> spans;
    bool _loading = false;

    Banner* leak_banner;
    // The task's documents that give no text, or only a part of it, and why.
    Banner* unread_banner;
    // Documents of earlier analyses that the overall summary sends too.
    Banner* earlier_banner;
    QListWidget* list;
    QLabel* name_label;
    QPlainTextEdit* editor;
    Banner* doc_info;
    QPushButton* btn_hide;
    QPushButton* btn_stop;
    QPushButton* btn_toggle;
    QLabel* status;
    QPushButton* btn_cancel;
    QPushButton* btn_continue;
    QPushButton* btn_expert;
    QTimer* _hl_timer;

    bool eventFilter(QObject* obj, QEvent* ev) override;
    QLabel* _legend();
    void _show_unread();
    void _fill_list(std::optional<int> keep = std::nullopt);
    const tasks::PreviewDocument* _doc() const;
    void _select(int row);
    void _text_changed();
    void _highlight();
    std::vector<Span> leak_spans() const;
    void _update_status();

    // The user's actions.
    void toggle_at_cursor();
    std::optional<Span> span_at(qsizetype pos) const;
    bool _toggle_at(qsizetype pos);
    void hide_selection();
    void add_to_stoplist();
    void _update(const tasks::PreviewEdit& edit);
    void _updated(const std::vector<tasks::PreviewDocument>& new_docs);
    void _commit_current();
    void confirm();
    void send_expert();
    void _confirmed();
    void _confirm_failed(std::exception_ptr e);
    void show_leaks(const anon::LeakDetected& e);
    void _reload_after_leak(const std::vector<tasks::PreviewDocument>& new_docs);
    void _failed(std::exception_ptr e);
    void _busy(bool on);
    void _cancel();

    // True from the moment the window has ended (either signal, or closed):
    // late results are then dropped.
    bool ended() const { return ended_; }

signals:
    void finished_ok(qint64 task_id);
    void cancelled(qint64 task_id);

protected:
    void done(int result) override;

private:
    // Runs `job` in the worker pool; the outcome reaches this window only
    // while it is open and not ended, and is held while the cancel question
    // is on screen.
    template<class R>
    void background(std::function<R()> job, std::function<void(R)> ok, std::function<void(std::exception_ptr)> err);
    void deliver(std::function<void()> outcome);

    bool ended_ = false;
    bool busy_ = false;
    bool asking_cancel_ = false;
    std::vector<QShortcut*> shortcuts_;
    std::vector<std::function<void()>> held_;
};

} // namespace verdolina::ui
