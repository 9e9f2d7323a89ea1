#pragma once
// The case chat without window code: named dialogs and their messages, the
// pre-send preview of one question and the request with its streamed answer.
//
//   auto d = create_dialog(db, case_id);
//   auto items = build_preview(env, case_id, question, history(db, d.id));   // worker thread
//   ... the lawyer confirms the items ...
//   auto parts = split_preview(items);
//   auto msgs = prepare_request(env, case_id, parts.events,
//       turns_for(past, parts.past, parts.question), { .fragments = parts.fragments });
//   auto answer = ask(env, case_id, msgs, { .on_text = show, .stop = token });   // I/O thread
//
// Every message is kept twice: `text` with the case's real data (shown and
// saved to Word), `text_anon` with the dictionary's placeholders (what was
// sent or received); the history always goes out as `text_anon`.
#include "api/worker_client.h"
#include "retrieval/fragments.h"
#include "ui/procedural/preview_items.h"
#include "util/error.h"
#include "util/json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace verdolina::core {
class Core;
}
namespace verdolina::storage {
class Database;
class FieldCipher;
} // namespace verdolina::storage
namespace verdolina::anon {
class AnonStore;
}
namespace verdolina::tasks {
class FolderAnalysis;
}

namespace verdolina::chat {

inline const QString TASK_TYPE = QStringLiteral("chat");
inline const QString TITLE = QStringLiteral("Вопрос по делу");
inline const QString NEW_DIALOG_TITLE = QStringLiteral("Новый диалог");
inline constexpr int TITLE_LIMIT = 60;
inline const QString STOPPED_MARK = QStringLiteral("[Ответ остановлен]");
inline const QStringList QUICK_PROMPTS { QStringLiteral("Кратко: в чём суть спора?"),
    QStringLiteral("Какие доказательства есть и чего не хватает?"), QStringLiteral("Составь письмо контрагенту") };

inline const QString FRAGMENTS_GROUP = QStringLiteral("Фрагменты документов");
inline const QString HISTORY_GROUP = QStringLiteral("Предыдущие сообщения диалога");
inline const QString QUESTION_GROUP = QStringLiteral("Ваш вопрос");

inline const QString INSTRUCTION = QStringLiteral(
    "Ответь на последний вопрос юриста по материалам этого дела (<case>, <events>, документы — в <document> или "
    "отрывками в <fragments>). Если юрист просит составить документ — верни только текст документа.");

// ---- dialogs and messages ----

struct ChatMessage {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    QString role;
    QString text;
    QString text_anon;
    QString created_at;
    std::optional<QString> mode;
    bool stopped = false;
    std::optional<std::int64_t> dialog_id;
    bool operator==(const ChatMessage&) const = default;
};

struct Dialog {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    QString title;
    QString created_at;
    QString updated_at;
    // The title (or "Новый диалог") and " · " with the local time of the last message.
    QString display() const;
    bool operator==(const Dialog&) const = default;
};

ChatMessage _row(const storage::DbRow& r);
Dialog _dialog(const storage::DbRow& r);

std::vector<Dialog> list_dialogs(storage::Database& db, std::int64_t case_id);
std::optional<Dialog> get_dialog(storage::Database& db, std::int64_t dialog_id);
Dialog create_dialog(storage::Database& db, std::int64_t case_id, const QString& title = {});
void rename_dialog(storage::Database& db, std::int64_t dialog_id, const QString& title);
// The messages and the dialog in one transaction.
void delete_dialog(storage::Database& db, std::int64_t dialog_id);
std::vector<ChatMessage> history(storage::Database& db, std::int64_t dialog_id);
std::vector<ChatMessage> case_messages(storage::Database& db, std::int64_t case_id);

struct MessageOptions {
    std::optional<QString> mode;
    std::optional<QString> engine;
    std::optional<QString> prompt_version;
    bool stopped = false;
};
// Stores the message and touches its dialog in one transaction; ValueError
// "Диалог не найден." when the dialog is gone, nothing written.
ChatMessage add_message(storage::Database& db, std::int64_t dialog_id, const QString& role, const QString& text,
    const QString& text_anon, const MessageOptions& options = {});
void delete_message(storage::Database& db, std::int64_t message_id);

QString make_title(const std::optional<QString>& text, int limit = TITLE_LIMIT);
// "Вы" / "Нейромодуль", with ", " and the local time when known.
QString history_label(const ChatMessage& m);

// ---- the pre-send preview ----

// What the chat works with: the database, the folder-analysis runner (the
// anonymiser and the send point) and the field cipher of the dictionary.
struct ChatEnv {
    storage::Database& db;
    tasks::FolderAnalysis& analysis;
    const storage::FieldCipher& cipher;
};
ChatEnv env_of(core::Core& core);

struct FragmentItem : procedural::FieldItem {
    QString document;
    std::optional<int> page;

    FragmentItem(QString field_id_, QString file_, QString text_, QString document_ = {},
        std::optional<int> page_ = std::nullopt)
        : FieldItem(std::move(field_id_), std::move(file_), std::move(text_))
        , document(std::move(document_))
        , page(page_)
    {
    }
};

struct PreviewParts {
    // The goal as the preview's general group left it (none without one).
    std::optional<QString> goal;
    procedural::PreviewItems events;
    std::map<std::int64_t, QString> past;
    QString question;
    std::vector<retrieval::Fragment> fragments;
};

// Placeholders back to the case's real values (persons inflected), then
// "[ПРЕДСТАВИТЕЛЬ]" to the lawyer's full name. The dictionary is read once.
struct Restorer {
    std::shared_ptr<anon::AnonStore> store;
    std::optional<QString> representative;
    QString operator()(const QString& s) const;
};
Restorer restorer(const ChatEnv& env, std::int64_t case_id);

std::vector<retrieval::Fragment> select_fragments(
    const ChatEnv& env, std::int64_t case_id, const QString& question, const std::vector<ChatMessage>& past);

struct PreviewOptions {
    bool full = false;
};
procedural::PreviewItems build_preview(const ChatEnv& env, std::int64_t case_id, const QString& question,
    const std::vector<ChatMessage>& past, PreviewOptions options = {});
PreviewParts split_preview(const procedural::PreviewItems& items);
QString anonymize(const ChatEnv& env, std::int64_t case_id, const QString& text);

// ---- the request ----

struct Turn {
    QString role;
    QString text;
    bool operator==(const Turn&) const = default;
};

QString build_task_xml(const QString& today);
// ValueError "Введите вопрос." when no question is left to answer.
util::Json build_messages(const QString& context_xml, const QString& task_xml, const std::vector<Turn>& turns,
    const std::optional<QString>& fragments_xml = std::nullopt);
std::vector<Turn> turns_for(
    const std::vector<ChatMessage>& past, const std::map<std::int64_t, QString>& edited, const QString& question);

struct RequestOptions {
    std::vector<retrieval::Fragment> fragments;
    std::optional<QString> today;
    // The anonymised goal the preview showed; none: the case's goal anonymised now.
    std::optional<QString> goal;
};
util::Json prepare_request(const ChatEnv& env, std::int64_t case_id, const procedural::PreviewItems& events,
    const std::vector<Turn>& turns, const RequestOptions& options = {});

struct AskOptions {
    QString mode = QStringLiteral("standard");
    std::optional<std::int64_t> expert_consent;
    // The whole answer so far, once per "delta" event, on the calling thread.
    std::function<void(const QString&)> on_text;
    std::stop_token stop;
};
// Blocks on the send point; every error of it reaches the caller unchanged.
api::MessageResult ask(
    const ChatEnv& env, std::int64_t case_id, const util::Json& messages, const AskOptions& options = {});

} // namespace verdolina::chat
