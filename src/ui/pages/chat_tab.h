#pragma once
// The «Вопрос по делу» tab of the case card: named dialogs with the language
// model about the open case, the message feed with its answer actions (copy,
// save to Word), and the road of one question: the anonymised preview built
// on a worker thread and shown for editing, the question stored, the request
// job on the I/O executor streaming into a growing bubble, the answer (or a
// stopped partial answer) stored in the question's dialog.
//
// Stale work is told by value, not by locks: every request carries a run
// number, and the case and dialog of preview data and of a running answer
// are compared with those on screen before the screen is touched. The
// growing answer is applied at most every STREAM_INTERVAL_MS, the latest
// text only, restored once per applied update.
#include "api/worker_client.h"
#include "ui/async_bridge.h"
#include "ui/chat/chat.h"
#include "ui/pages/case_card.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace verdolina::ui {

class ProcPreviewDialog;

inline const QString AI_HINT = QStringLiteral("Ответы готовит ИИ по материалам дела — проверьте их перед "
                                              "использованием. Ссылки на нормы и практику проверьте по официальным "
                                              "источникам.");
inline const QString FULL_HINT
    = QStringLiteral("Отправлять тексты всех обработанных документов дела, а не только фрагменты, подобранные под "
                     "вопрос: точнее для вопросов по всему делу, но расходует больше лимита.");
inline const QString PREVIEW_HINT
    = QStringLiteral("Так данные уйдут в нейромодуль: события дела, фрагменты документов, подобранные под вопрос, "
                     "предыдущие сообщения диалога и ваш вопрос. Персональные данные заменены ключами. Если что-то "
                     "пропущено, выделите и нажмите «Скрыть выделенное».");
inline const QString PREVIEW_HINT_FULL
    = QStringLiteral("Так данные уйдут в нейромодуль: события и полные тексты документов дела, предыдущие сообщения "
                     "диалога и ваш вопрос. Персональные данные заменены ключами. Если что-то пропущено, выделите и "
                     "нажмите «Скрыть выделенное».");

// The text of the answer being received, in plain text with word wrap. It
// grows at its end on every update, so it is laid out paragraph by paragraph
// and only where a paragraph changed; a label lays the whole text out several
// times per update, which for a long answer costs far more than a frame.
class GrowingText : public QWidget {
    Q_OBJECT
public:
    explicit GrowingText(QWidget* parent = nullptr);
    ~GrowingText() override;
    void setText(const QString& text);
    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Paragraph;
    // The height of `p` at `width`; laid out again only for a width not
    // measured yet, or, `for_paint`, when its lines are of another width.
    qreal layout(const Paragraph& p, int width, bool for_paint = false) const;
    int preferred_width() const;

    QString text_;
    std::vector<std::unique_ptr<Paragraph>> paragraphs_;
};

class ChatTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    // The growing answer is redrawn at most this often.
    static constexpr int STREAM_INTERVAL_MS = 50;

    // One bubble of the feed; the buttons only on a stored answer.
    struct Bubble {
        std::optional<chat::ChatMessage> msg;
        QFrame* frame = nullptr;
        // The text of a stored message; the growing answer has `growing` instead.
        QLabel* label = nullptr;
        GrowingText* growing = nullptr;
        QString role;
        QPushButton* btn_copy = nullptr;
        QPushButton* btn_save = nullptr;
        QWidget* wrap = nullptr;
    };

    // What a request remembers of where its question went.
    struct RequestState {
        std::optional<std::int64_t> expert;
        std::optional<std::int64_t> dialog;
        bool created = false;
    };

    explicit ChatTab(CaseCard& card);
    ~ChatTab() override;

    bool busy() const { return future.has_value(); }

    // ---- layout and dialogs ----
    void reload() override { reload(false); }
    void reload(bool pick_latest);
    Banner* notice() override { return notice_; }
    void _fill_dialogs();
    void _dialog_chosen(int index);
    void select_dialog(std::optional<std::int64_t> dialog_id);
    void new_dialog();
    void rename_dialog();
    void delete_dialog();

    // ---- feed and answer actions ----
    QString restore(const QString& text, std::optional<std::int64_t> cid = std::nullopt);
    void render();
    // `growing`: the text goes into a GrowingText (the answer being received).
    Bubble _add_bubble(
        const QString& role, const QString& text, const chat::ChatMessage* m = nullptr, bool growing = false);
    void _add_stream_bubble();
    void _scroll_down();
    static QString answer_text(const chat::ChatMessage* m);
    QString copy(const chat::ChatMessage& m);
    std::optional<std::filesystem::path> save_docx(const chat::ChatMessage& m);

    // ---- sending ----
    void refresh_gating();
    void quick(const QString& text);
    void send();
    void _preview_failed(const std::exception_ptr& exc);
    void _show_preview(std::int64_t cid, const QString& question, const std::vector<chat::ChatMessage>& past,
        const procedural::PreviewItems& items, bool full, std::optional<std::int64_t> did);
    void _start(std::int64_t cid, const QString& question, const std::vector<chat::ChatMessage>& past,
        const procedural::PreviewItems& items, std::optional<std::int64_t> expert_consent);
    void _streamed(int run, const QString& text);
    // Puts the latest streamed text into the growing bubble.
    void _show_partial();
    void _finish();
    void _answered(
        int run, std::int64_t cid, const QString& mode, const api::MessageResult& r, const RequestState& state);
    void _failed(
        int run, std::int64_t cid, const QString& mode, const std::exception_ptr& exc, const RequestState& state);
    static QString error_message(const std::exception_ptr& exc);
    void stop();
    bool eventFilter(QObject* obj, QEvent* ev) override;

    CaseCard& card;
    AppContext& ctx;
    QPointer<ProcPreviewDialog> dialog;
    std::vector<chat::ChatMessage> messages;
    std::vector<Bubble> bubbles;
    // An empty handle is the placeholder between the start of a request and
    // the bridge's handle; it cannot be cancelled.
    std::optional<JobHandle<api::MessageResult>> future;
    std::optional<std::int64_t> busy_case;
    int run_id = 0;
    QString partial;
    std::optional<chat::ChatMessage> pending_user;
    QString pending_question;
    GrowingText* stream_label = nullptr;
    std::optional<std::filesystem::path> last_saved;
    std::optional<chat::Restorer> _restore;
    std::optional<std::int64_t> _restore_case;
    std::optional<std::int64_t> dialog_id;
    std::vector<chat::Dialog> dialogs;
    std::optional<std::int64_t> busy_dialog;
    // The case `dialogs` was loaded for; `_loaded_valid` false before the first load.
    std::optional<std::int64_t> _loaded_case;
    bool _loaded_valid = false;
    bool preparing = false;

    QComboBox* dialog_box;
    QPushButton* btn_new;
    QPushButton* btn_rename;
    QPushButton* btn_delete;
    QScrollArea* scroll;
    QWidget* feed;
    QVBoxLayout* feed_lay;
    QLabel* empty;
    std::vector<QPushButton*> chips;
    QPlainTextEdit* input;
    QCheckBox* full;
    QCheckBox* deep;
    QPushButton* btn_stop;
    QPushButton* btn_send;
    Banner* notice_;
    // Fires when the growing bubble is due for the text kept in `partial`.
    QTimer* _stream_timer;
    QElapsedTimer _last_shown;

    // Carries streamed text from the I/O thread while the tab exists; the
    // tab's destructor cuts it, so a running job never emits on a dead tab.
    struct Relay;
    std::shared_ptr<Relay> _relay;

signals:
    // The run number and the whole answer text so far; emitted on the I/O thread.
    void streamed(int run, const QString& text);
};

} // namespace verdolina::ui
