/*
 * Gates every send without anonymisation that passes through here behind a typed word, and shows
 * the record of such sends. The path runs from the button through confirm_and_record(), which
 * checks the setting, has the dialog ask, and records the consent only after a yes. The value it
 * returns is the proof of consent that a sender needs; none means that no such consent was given.
 * The setting and the journal live in the database, so nothing is kept here between calls.
 */
#include "ui/expert_ui.h"

#include "expert_mode/expert_mode.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui::expert_ui {

// A null database is tested before the setting is read, so a caller without one still gets a valid
// button, merely hidden.
QPushButton* expert_button(storage::Database* db, std::function<void()> slot)
{
    QPushButton* b = button(BUTTON_TEXT, Danger, std::move(slot));
    b->setToolTip(BUTTON_TIP);
    // Decided once: a window made after the setting changes gets the new state.
    b->setVisible(db != nullptr && expert_mode::is_enabled(*db));
    return b;
}

// None stands both for a mode that is off and for a refusal, and the caller cannot tell them
// apart. The setting is read again here because a button made earlier stays visible after the mode
// is switched off.
std::optional<std::int64_t> confirm_and_record(QWidget* parent, storage::Database& db, const QString& task,
    std::optional<std::int64_t> case_id, std::int64_t documents)
{
    if (!expert_mode::is_enabled(db))
        return std::nullopt;
    // A case kept out of the list (an analysis not yet saved) is not named.
    std::optional<QString> case_title;
    // Without a row the title stays empty and the dialog leaves out its "Дело" line; record()
    // still gets case_id unchanged.
    if (case_id && *case_id != 0)
        if (auto row = db.query_one("SELECT title FROM cases WHERE id=? AND in_list=1", { *case_id }))
            case_title = row->opt_text("title");
    // Read once, so that the warning shown and the advocate mark recorded cannot differ.
    const bool advocate = repo::is_advocate(db);
    if (!ask_confirm(parent, task, documents, case_title, advocate))
        return std::nullopt;
    return expert_mode::record(db, task, case_id, documents, advocate);
}

bool ask_confirm(QWidget* parent, const QString& task, std::int64_t documents,
    const std::optional<QString>& case_title, bool advocate)
{
    ExpertConfirmDialog dlg(task, documents, case_title, advocate, parent);
    return msg::run_modal(&dlg) == QDialog::Accepted;
}

// A banner's height depends on how its text wraps, so the caller must pass the width it will
// really have: for 572 the text is measured at 546.
void fit_banner(Banner* b, int width)
{
    // 26: the banner's inner spacing and border on both sides; 4 to spare.
    b->setMinimumHeight(b->heightForWidth(width - 26) + 4);
}

ExpertConfirmDialog::ExpertConfirmDialog(const QString& task, std::int64_t documents,
    const std::optional<QString>& case_title, bool advocate, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Отправка без обезличивания"));
    setFixedWidth(620);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 18);
    lay->setSpacing(12);
    lay->addWidget(section(QStringLiteral("Отправить данные без обезличивания?")));

    warning = new Banner(expert_mode::SEND_WARNING, QStringLiteral("danger"));
    lay->addWidget(warning);

    QStringList lines { QStringLiteral("Задача: ") + task };
    if (case_title && !case_title->isEmpty())
        lines << QStringLiteral("Дело: ") + *case_title;
    lines << QStringLiteral("Документов: ") + QString::number(documents);
    // Plain text also keeps the line breaks that join() puts in; rich text would fold them into
    // spaces.
    info = new QLabel(lines.join(QLatin1Char('\n')));
    info->setObjectName(QStringLiteral("PageHint"));
    info->setTextFormat(Qt::PlainText); // a case title is the user's text
    info->setWordWrap(true);
    lay->addWidget(info);

    if (advocate) {
        advocate_banner = new Banner(expert_mode::ADVOCATE_WARNING, QStringLiteral("warn"));
        lay->addWidget(advocate_banner);
    }

    auto* ask = new QLabel(
        QStringLiteral("Чтобы подтвердить, введите слово «") + expert_mode::CONFIRM_WORD + QStringLiteral("»:"));
    ask->setWordWrap(true);
    lay->addWidget(ask);

    word = new QLineEdit;
    word->setAccessibleName(QStringLiteral("Слово подтверждения"));
    word->setPlaceholderText(expert_mode::CONFIRM_WORD);
    connect(word, &QLineEdit::textChanged, this, &ExpertConfirmDialog::_changed);
    lay->addWidget(word);

    btn_cancel = button(QStringLiteral("Отмена"), [this] { reject(); });
    btn_send = button(QStringLiteral("Отправить без обезличивания"), Danger, [this] { accept(); });
    // textChanged fires only on a change, so the state for the still empty field has to be set by
    // hand.
    btn_send->setEnabled(false);
    lay->addLayout(hrow({ nullptr, btn_cancel, btn_send }));
    // Enter never sends: it answers "Отмена".
    btn_cancel->setDefault(true);

    // 572 is the fixed width of 620 less the side margins of 24 each; change them together.
    // Without an advocate the second banner is null.
    for (Banner* b : { warning, advocate_banner })
        if (b)
            fit_banner(b, 572);
}

void ExpertConfirmDialog::_changed(const QString& text)
{
    btn_send->setEnabled(expert_mode::word_ok(text));
}

// Checks the word again, because accept() can be reached without the button. On a wrong word the
// dialog simply stays open.
void ExpertConfirmDialog::accept()
{
    if (expert_mode::word_ok(word->text()))
        QDialog::accept();
}

// Only asks: the setting is not written here, so the caller must store a yes.
bool ask_enable(QWidget* parent, storage::Database& db)
{
    QString text = expert_mode::WARNING_TEXT;
    if (repo::is_advocate(db))
        text += QStringLiteral("\n\n") + expert_mode::ADVOCATE_WARNING;
    text += QStringLiteral("\n\nПо умолчанию все данные обезличиваются. Включить возможность отправки без "
                           "обезличивания (кнопка «")
        + BUTTON_TEXT + QStringLiteral("» в окне предпросмотра)?");
    return msg::ask(parent, text, QStringLiteral("Режим эксперта"));
}

// The journal is read once, on construction; consents recorded later show up only in a new dialog.
JournalDialog::JournalDialog(storage::Database& db, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Журнал согласий: отправка без обезличивания"));
    resize(860, 460);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 14);
    auto* hint = new QLabel(QStringLiteral(
        "Каждая отправка без обезличивания, подтверждённая словом «JETPNNGJRZT». Тексты документов в журнал не "
        "записываются. «Найдено ПД» — незамаскированные ИНН, паспорта и телефоны, найденные контролем утечек при "
        "отправке (в этом режиме отправка не блокируется)."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    lay->addWidget(hint);

    table = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Задача"), QStringLiteral("Дело"), QStringLiteral("Документов"),
            QStringLiteral("Отправок"), QStringLiteral("Найдено ПД"), QStringLiteral("Адвокат") },
        2);
    // cells and ids grow in step, one entry each per record, so that a row and its id share an
    // index.
    QList<QVariantList> cells;
    QVariantList ids;
    for (const auto& r : expert_mode::journal(db)) {
        ids << qint64(r.to_int("id"));
        const QString title = r.opt_text("case_title").value_or(QString());
        // The values must keep the order of the seven headers above. The qint64 casts give
        // QVariant an exact constructor, since a plain long would be ambiguous.
        cells.append({ fmt_dt(r.opt_text("created_at").value_or(QString())), r.to_text("task"),
            title.isEmpty() ? QStringLiteral("—") : title, qint64(r.to_int("documents")), qint64(r.to_int("sends")),
            qint64(r.to_int("leaks_found")), r.to_int("advocate") ? QStringLiteral("да") : QString() });
    }
    fill_table(table, cells, ids);
    if (cells.isEmpty())
        table->clearSelection();
    lay->addWidget(table, 1);

    empty = new QLabel(QStringLiteral("Отправок без обезличивания не было."));
    empty->setObjectName(QStringLiteral("PageHint"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setVisible(cells.isEmpty());
    lay->addWidget(empty);
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("Закрыть"), [this] { accept(); }) }));
}

} // namespace verdolina::ui::expert_ui
