/*
 * Holds a form that loads and saves one party, and a table page that lists the parties and opens
 * that form. A save or delete does not touch the table directly: it emits data_changed("parties")
 * on the shared context, and the page's handler reloads the rows and the table. The table keeps
 * the id of each party, and the page's actions start from the selected id. The dialog keeps its
 * editors and check-digit warnings in maps under the same field keys; its methods look them up
 * with at(), which throws on an absent key, so the constructor must fill the maps first.
 */
#include "ui/pages/parties.h"

#include "anon/validators.h"
#include "crm/crm.h"
#include "ui/app_context.h"
#include "ui/dialogs/client_card.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

namespace {

// The key is used both for the editor's place in the dialog's map and for the column read from and
// written to the party row.
struct FieldLabel {
    const char* key;
    const char* label; // UTF-8, "&" before the mnemonic
};

// The editors of the party form in form order: PARTY_FIELDS without "kind".
constexpr FieldLabel PARTY_FORM[] = {
    { "name", "&Наименование / ФИО" },
    { "inn", "&ИНН" },
    { "ogrn", "&ОГРН / ОГРНИП" },
    { "kpp", "&КПП" },
    { "address", "&Адрес" },
    { "passport", "&Паспорт" },
    { "phone", "&Телефон" },
    { "email", "&E-mail" },
};

const QString CHECK_DIGITS_WARNING = QStringLiteral("контрольная сумма не сходится — проверьте номер");

// The requisites with check digits, their validators, the digit counts a
// complete number has, and whether the store itself refuses other counts
// (then its own message says so and no warning is added).
struct CheckedRequisite {
    const char* key;
    bool (*valid)(const QString&);
    qsizetype short_length, long_length;
    bool length_refused;
};
const CheckedRequisite CHECKED[] = {
    { "inn", anon::inn_valid, 10, 12, true },
    { "ogrn", anon::ogrn_valid, 13, 15, false },
};

// A missing column and a value that is not text both give an empty string, so a number stored as
// an integer would show as blank.
QString text_of(const storage::DbRow& r, const char* key)
{
    const storage::DbValue* v = r.find(QLatin1String(key));
    return v && v->is_text() ? v->to_text() : QString();
}

// Only a non-zero integer counts as a client; a missing column or a value of another type means
// no.
bool is_client_row(const storage::DbRow& r)
{
    const storage::DbValue* v = r.find("is_client");
    return v && v->is_int() && v->to_int() != 0;
}

} // namespace

// --- the party dialog ---

PartyDialog::PartyDialog(AppContext& context, std::optional<qint64> id, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , party_id(id)
{
    setWindowTitle(id ? QStringLiteral("Участник") : QStringLiteral("Новый участник"));
    setMinimumWidth(480);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    kind = new QComboBox;
    kind->addItem(QStringLiteral("Физическое лицо (ФЛ)"), QStringLiteral("ФЛ"));
    kind->addItem(QStringLiteral("Индивидуальный предприниматель (ИП)"), QStringLiteral("ИП"));
    kind->addItem(QStringLiteral("Юридическое лицо (ЮЛ)"), QStringLiteral("ЮЛ"));
    // Connected after the items are added: the first addItem moves the index from -1 to 0, and
    // _kind_changed would then ask f for editors that do not exist yet.
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { _kind_changed(); });
    auto* kind_label = new QLabel(QStringLiteral("&Вид:"));
    kind_label->setBuddy(kind);
    form->addRow(kind_label, kind);

    for (const FieldLabel& fl : PARTY_FORM) {
        const QString key = QString::fromLatin1(fl.key);
        QLineEdit* edit = form_edit(form, QString::fromUtf8(fl.label));
        f[key] = edit;
        for (const CheckedRequisite& c : CHECKED) {
            if (key != QLatin1String(c.key))
                continue;
            auto* warn = new Banner(CHECK_DIGITS_WARNING, QStringLiteral("warn"));
            warn->hide();
            form->addRow(QString(), warn);
            digit_warn[key] = warn;
            // While typing, a short number is left alone; leaving the field judges it again with
            // typing off, which can add a warning for an unfinished number.
            connect(edit, &QLineEdit::textChanged, this, [this, key] { _check_requisite(key, true); });
            connect(edit, &QLineEdit::editingFinished, this, [this, key] { _check_requisite(key, false); });
        }
    }
    is_client = new QCheckBox(QStringLiteral("&Клиент (доверитель) — вести карточку клиента"));
    form->addRow(QString(), is_client);
    lay->addLayout(form);

    err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    lay->addWidget(err);

    auto* box = new QDialogButtonBox;
    btn_ok = box->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    btn_ok->setProperty("primary", true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] { _save(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);

    if (id) {
        const storage::DbRow rec = repo::get_party(ctx.db(), *id).value_or(storage::DbRow());
        const int k = kind->findData(text_of(rec, "kind"));
        // findData gives -1 for an unknown or empty kind, and the first entry is taken instead;
        // saving then stores that entry's kind.
        kind->setCurrentIndex(k < 0 ? 0 : k);
        // setText fires textChanged, so a stored number of full length with wrong check digits
        // shows its warning at once. It then counts as seen and does not hold up the first save.
        for (auto& [key, edit] : f)
            edit->setText(text_of(rec, key.toLatin1().constData()));
        is_client->setChecked(is_client_row(rec));
    }
    // Needed by hand: a new party, or one whose kind is the first entry, causes no index change
    // and so no signal.
    _kind_changed();
    f.at(QStringLiteral("name"))->setFocus();
}

void PartyDialog::_kind_changed()
{
    // Disabling keeps the text, and the text is saved with the rest.
    const bool legal = kind->currentData().toString() == QStringLiteral("ЮЛ");
    f.at(QStringLiteral("kpp"))->setEnabled(legal);
    f.at(QStringLiteral("passport"))->setEnabled(!legal);
}

// A number that passes its validator, or an empty field, gives no warning. A failing one of full
// length is marked even while typing: an INN on its way to 12 digits may be marked at 10 and
// cleared at 11. A failing OGRN of 9 digits is marked only once typing is off, and an INN of 9
// digits not at all, because the store refuses that length itself.
bool PartyDialog::_check_requisite(const QString& key, bool typing)
{
    QLabel* warn = digit_warn.at(key);
    const QString digits = anon::digits(f.at(key)->text());
    bool wrong = false;
    for (const CheckedRequisite& c : CHECKED) {
        if (key != QLatin1String(c.key) || digits.isEmpty() || c.valid(digits))
            continue;
        const bool complete = digits.size() == c.short_length || digits.size() == c.long_length;
        wrong = complete || (!typing && !c.length_refused);
    }
    warn->setVisible(wrong);
    return wrong;
}

void PartyDialog::_save()
{
    // A number that fails its check digits is the lawyer's to keep: the
    // first press only shows the warnings not seen yet, the next one saves.
    bool fresh = false;
    for (const auto& [key, warn] : digit_warn) {
        // Read before the check below changes it. isHidden() reports the label's own state, while
        // isVisible() would also depend on the dialog being on screen.
        const bool seen = !warn->isHidden();
        // The check stands first in the expression so that it runs for each requisite; with fresh
        // or seen in front, short-circuiting would skip it and leave later warnings out of date.
        fresh = (_check_requisite(key, false) && !seen) || fresh;
    }
    if (fresh)
        return;
    storage::DbRow data;
    for (const auto& [key, edit] : f)
        data.set(key, edit->text());
    // The kind is not among the editors in f, so it is added separately.
    data.set(QStringLiteral("kind"), kind->currentData().toString());
    try {
        // For a new party this stores the id that the calls below and the dialog's caller need. On
        // a validation error the assignment does not happen, and the dialog stays open with the
        // text still in its editors.
        party_id = repo::save_party(ctx.db(), data, party_id);
    } catch (const repo::ValidationError& e) {
        err->show_text(e.message());
        return;
    }
    // The client mark is written by its own call, after the save, because it needs the party's id.
    crm::set_client(ctx.db(), *party_id, is_client->isChecked());
    emit ctx.data_changed(QStringLiteral("parties"));
    accept();
}

// --- the directory page ---

PartiesPage::PartiesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Стороны и участники"),
        QStringLiteral("Справочник физических лиц, ИП и организаций. Реквизиты подставляются в шапки документов "
                       "локально. Доверителей отметьте «Клиент» — для них ведётся карточка клиента: контакты, "
                       "договор, дела, журнал, задачи.")));

    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Поиск по наименованию или ИНН"));
    search->setClearButtonEnabled(true);
    clients_only = new QCheckBox(QStringLiteral("Только &клиенты"));
    btn_add = button(QStringLiteral("&Добавить участника"), Primary, [this] { add(); });
    btn_edit = button(QStringLiteral("&Изменить"), [this] { edit(); });
    btn_card = button(QStringLiteral("Карточка к&лиента"), [this] { open_card(); });
    btn_del = button(QStringLiteral("&Удалить"), Danger, [this] { delete_(); });
    lay->addLayout(hrow({ search, clients_only, btn_add, btn_edit, btn_card, btn_del }, true));

    auto* card = new Card(nullptr, 0);
    table = make_table(
        { QStringLiteral("Вид"), QStringLiteral("Наименование / ФИО"), QStringLiteral("ИНН"), QStringLiteral("ОГРН"),
            QStringLiteral("Адрес"), QStringLiteral("Телефон"), QStringLiteral("Клиент") },
        1);
    card->lay->addWidget(table);
    lay->addWidget(card, 1);

    connect(search, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(clients_only, &QCheckBox::toggled, this, [this] { reload(); });
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] { _activated(); });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { _selection_changed(); });
    // The context announces other kinds of data through the same signal, so the name is compared
    // first. With this page as the receiver, Qt drops the connection when the page is destroyed.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) {
        if (what == QLatin1String("parties"))
            reload();
    });
    reload();
}

void PartiesPage::reload()
{
    // The records are kept beside the table because _current() finds the selected one in them;
    // both must be refreshed together.
    rows = repo::list_parties(ctx.db(), search->text(), { .clients_only = clients_only->isChecked() });
    QList<QVariantList> cells;
    QVariantList ids;
    for (const auto& r : rows) {
        cells.append({ text_of(r, "kind"), text_of(r, "name"), text_of(r, "inn"), text_of(r, "ogrn"),
            text_of(r, "address"), text_of(r, "phone"), is_client_row(r) ? QStringLiteral("клиент") : QString() });
        ids.append(QVariant::fromValue<qint64>(r.to_int("id")));
    }
    fill_table(table, cells, ids);
    // Called directly so that the card button matches the new rows even if refilling emits no
    // selection change.
    _selection_changed();
}

// Matches by id and not by row position. The result is none when nothing is selected or the id is
// not in the loaded rows.
std::optional<storage::DbRow> PartiesPage::_current() const
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return std::nullopt;
    for (const auto& r : rows)
        if (r.to_int("id") == id.toLongLong())
            return r;
    return std::nullopt;
}

void PartiesPage::_selection_changed()
{
    const auto cur = _current();
    btn_card->setEnabled(cur && is_client_row(*cur));
}

// A double click opens the client card for a client and the edit dialog for anyone else.
void PartiesPage::_activated()
{
    const auto cur = _current();
    if (cur && is_client_row(*cur))
        open_card();
    else
        edit();
}

void PartiesPage::add()
{
    open_dialog(std::nullopt);
}

void PartiesPage::edit()
{
    if (const QVariant id = selected_id(table); !id.isNull())
        open_dialog(id.toLongLong());
}

// The page does not wait for the dialog: its "parties" notice brings the reload.
void PartiesPage::open_dialog(std::optional<qint64> party_id)
{
    // open() returns at once, so the dialog must live on the heap; it deletes itself on closing,
    // or goes with the page as its parent.
    auto* dlg = new PartyDialog(ctx, party_id, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void PartiesPage::delete_()
{
    const QVariant id = selected_id(table);
    if (id.isNull())
        return;
    if (!msg::ask(this, QStringLiteral("Удалить участника из справочника?")))
        return;
    try {
        // A refusal by the store is shown to the user and ends here without a notice, since
        // nothing has changed.
        repo::delete_party(ctx.db(), id.toLongLong());
    } catch (const repo::ValidationError& e) {
        msg::warn(this, e.message());
        return;
    }
    emit ctx.data_changed(QStringLiteral("parties"));
}

void PartiesPage::open_card(std::optional<qint64> party_id)
{
    // Without an explicit id the selected row is used, and with no selection nothing opens.
    if (!party_id) {
        const QVariant id = selected_id(table);
        if (id.isNull())
            return;
        party_id = id.toLongLong();
    }
    auto* card = new ClientCardDialog(ctx, *party_id, this);
    connect(card, &ClientCardDialog::open_case, this, [this](qint64 case_id) { emit open_case(case_id); });
    // Clears the pointer as soon as the dialog finishes, while the QPointer itself covers a dialog
    // destroyed in another way.
    connect(card, &QDialog::finished, this, [this] { card_dialog = nullptr; });
    card_dialog = card;
    card->open();
}

} // namespace verdolina::ui
