#include "storage/database.h"
#include "ui/chat/chat.h"
#include "ui/widgets.h"
#include "util/text.h"

namespace verdolina::chat {

namespace {

QString text_or_empty(const storage::DbRow& r, const char* col)
{
    const auto* v = r.find(col);
    return v && v->is_text() ? v->to_text() : QString();
}

} // namespace

ChatMessage _row(const storage::DbRow& r)
{
    ChatMessage m;
    m.id = r.to_int("id");
    m.case_id = r.to_int("case_id");
    m.role = r.to_text("role");
    m.text = r.opt_text("text").value_or(QString());
    m.text_anon = text_or_empty(r, "text_anon");
    m.created_at = text_or_empty(r, "created_at");
    m.mode = r.opt_text("mode");
    m.stopped = storage::truthy(r["stopped"]);
    m.dialog_id = r.opt_int("dialog_id");
    return m;
}

Dialog _dialog(const storage::DbRow& r)
{
    return { r.to_int("id"), r.to_int("case_id"), text_or_empty(r, "title"), text_or_empty(r, "created_at"),
        text_or_empty(r, "updated_at") };
}

QString Dialog::display() const
{
    const QString name = title.isEmpty() ? NEW_DIALOG_TITLE : title;
    if (updated_at.isEmpty())
        return name;
    return name + QStringLiteral(" · ") + ui::fmt_dt(updated_at);
}

std::vector<Dialog> list_dialogs(storage::Database& db, std::int64_t case_id)
{
    std::vector<Dialog> out;
    for (const auto& r :
        db.query("SELECT * FROM chat_dialog WHERE case_id=? ORDER BY updated_at DESC, id DESC", { case_id }))
        out.push_back(_dialog(r));
    return out;
}

std::optional<Dialog> get_dialog(storage::Database& db, std::int64_t dialog_id)
{
    const auto r = db.query_one("SELECT * FROM chat_dialog WHERE id=?", { dialog_id });
    if (!r)
        return std::nullopt;
    return _dialog(*r);
}

Dialog create_dialog(storage::Database& db, std::int64_t case_id, const QString& title)
{
    const auto id = db.insert("INSERT INTO chat_dialog(case_id, title) VALUES(?, ?)", { case_id, make_title(title) });
    return *get_dialog(db, id);
}

void rename_dialog(storage::Database& db, std::int64_t dialog_id, const QString& title)
{
    db.run("UPDATE chat_dialog SET title=? WHERE id=?", { make_title(title, 200), dialog_id });
}

void delete_dialog(storage::Database& db, std::int64_t dialog_id)
{
    // One transaction: a failure keeps the dialog with all its messages.
    db.transaction([&](storage::DbConnection&) {
        db.run("DELETE FROM chat_message WHERE dialog_id=?", { dialog_id });
        db.run("DELETE FROM chat_dialog WHERE id=?", { dialog_id });
    });
}

std::vector<ChatMessage> history(storage::Database& db, std::int64_t dialog_id)
{
    std::vector<ChatMessage> out;
    for (const auto& r : db.query("SELECT * FROM chat_message WHERE dialog_id=? ORDER BY id", { dialog_id }))
        out.push_back(_row(r));
    return out;
}

std::vector<ChatMessage> case_messages(storage::Database& db, std::int64_t case_id)
{
    std::vector<ChatMessage> out;
    for (const auto& r : db.query("SELECT * FROM chat_message WHERE case_id=? ORDER BY id", { case_id }))
        out.push_back(_row(r));
    return out;
}

ChatMessage add_message(storage::Database& db, std::int64_t dialog_id, const QString& role, const QString& text,
    const QString& text_anon, const MessageOptions& options)
{
    // One transaction: no message is left without its dialog's title and time.
    return db.transaction([&](storage::DbConnection&) {
        const auto dialog = get_dialog(db, dialog_id);
        if (!dialog)
            throw ValueError(QStringLiteral("Диалог не найден."));
        const auto id = db.insert("INSERT INTO chat_message(case_id, dialog_id, role, text, text_anon, mode, engine, "
                                  "prompt_version, stopped) VALUES(?,?,?,?,?,?,?,?,?)",
            { dialog->case_id, dialog_id, role, text, text_anon, options.mode, options.engine, options.prompt_version,
                options.stopped ? 1 : 0 });
        const QString title
            = role == QStringLiteral("user") && dialog->title.isEmpty() ? make_title(text) : dialog->title;
        db.run("UPDATE chat_dialog SET title=?, updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?",
            { title, dialog_id });
        return _row(*db.query_one("SELECT * FROM chat_message WHERE id=?", { id }));
    });
}

void delete_message(storage::Database& db, std::int64_t message_id)
{
    db.run("DELETE FROM chat_message WHERE id=?", { message_id });
}

QString make_title(const std::optional<QString>& text, int limit)
{
    const QString joined = util::split_ws(text.value_or(QString())).join(u' ');
    if (util::code_points(joined) <= limit)
        return joined;
    QString kept = util::left_code_points(joined, limit);
    // Positions count code points, like the limit.
    const qsizetype blank = kept.lastIndexOf(u' ');
    if (blank >= 0 && util::code_points(kept.left(blank)) >= limit / 2)
        kept = kept.left(blank);
    static const QString trailing = QStringLiteral(" ,.;:—-");
    while (!kept.isEmpty() && trailing.contains(kept.back()))
        kept.chop(1);
    return kept + u'…';
}

QString history_label(const ChatMessage& m)
{
    const QString who = m.role == QStringLiteral("user") ? QStringLiteral("Вы") : QStringLiteral("Нейромодуль");
    if (m.created_at.isEmpty())
        return who;
    return who + QStringLiteral(", ") + ui::fmt_dt(m.created_at);
}

} // namespace verdolina::chat
