/*
 * Builds the window for one client, fills it from the database and writes edits back. The
 * constructor reads the client row once and creates the tabs; the table of cases is then read anew
 * by reload_cases(), at construction and whenever its tab is selected. Input fields made in
 * _card_tab() are registered by key, and save() walks those keys to collect the values for one
 * transaction. nearest_deadlines() supplies the due column and reports a failed calculation
 * separately, so the table can still list the cases. Choosing a case leaves through _open_case(),
 * which signals its id and closes the window.
 */
#include "ui/dialogs/client_card.h"

#include "crm/crm.h"
#include "deadlines/manual.h"
#include "logs/log.h"
#include "ui/app_context.h"
#include "ui/crm/journal_panel.h"
#include "ui/crm/tasks_panel.h"
#include "ui/crm/time_panel.h"
#include "ui/deadlines_ui.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/error.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

namespace verdolina::ui {

using crm_ui::text_of;

namespace {

// An unknown kind yields an empty string from value(), so the subtitle then carries no kind label.
const QMap<QString, QString>& KIND_LABELS()
{
    static const QMap<QString, QString> labels = { { QStringLiteral("ФЛ"), QStringLiteral("физическое лицо") },
        { QStringLiteral("ИП"), QStringLiteral("индивидуальный предприниматель") },
        { QStringLiteral("ЮЛ"), QStringLiteral("организация") } };
    return labels;
}

QLabel* plain_label(const QString& text, const char* object_name)
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(object_name));
    // Stored names are shown as typed, never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Adding the panel to the layout makes `page` its parent. _tab_changed() relies on that: it finds
// a panel's tab by comparing parentWidget() with the selected page, so another widget level in
// between would stop the reload.
QWidget* wrap(QWidget* panel)
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(14, 12, 14, 12);
    lay->addWidget(panel);
    return page;
}

const QString NO_CASES_HINT = QStringLiteral("Дел нет. Клиент указывается в карточке дела («Клиент (доверитель)») или "
                                             "определяется по полю «Представляю интересы».");
const QString NOT_COMPUTED_HINT = QStringLiteral("Сроки не рассчитаны");

} // namespace

// Keeps, per case, the first entry of the collected list that is not done; later ones are skipped
// because the case is already in the map. With entries of 1 March (done), 5 March and 9 March for
// one case, the 5 March one stays. "Nearest" therefore depends on deadlines::collect returning
// entries in ascending date order.
NearestDeadlines nearest_deadlines(AppContext& ctx, const std::vector<qint64>& case_ids)
{
    NearestDeadlines out;
    // Without cases there is nothing to look up: the result is empty and `failed` stays false, so
    // this does not read as a failed calculation.
    if (case_ids.empty())
        return out;
    std::vector<deadlines::Deadline> all;
    try {
        const auto cal = deadlines_ui::calendar(ctx);
        const util::Json s = deadlines_ui::settings(ctx);
        const std::int64_t claim_days = s.value("claim_days", deadlines::DEFAULT_CLAIM_DAYS);
        // A case's deadlines follow from its own events alone: collecting
        // only the client's cases gives the same entries as the whole
        // register, at a fraction of the work.
        all = deadlines::collect(ctx.db(), *cal,
            { .claim_days = claim_days,
                .listed_only = false,
                .case_ids = std::vector<std::int64_t>(case_ids.begin(), case_ids.end()) });
    } catch (const std::exception& e) {
        // Only the exception's type goes to the log, not its message. `by_case` is still empty
        // here, so callers get either a full result or the flag, never a partial map.
        logs::get_logger("ui")->warn("nearest deadlines: {}", exception_type_name(e));
        out.failed = true;
        return out;
    }
    const std::set<qint64> wanted(case_ids.begin(), case_ids.end());
    for (deadlines::Deadline& d : all)
        if (!d.done && wanted.contains(d.case_id) && !out.by_case.contains(d.case_id))
            out.by_case.emplace(d.case_id, std::move(d));
    return out;
}

// Connecting currentChanged comes after all panels exist, because QTabWidget already emits it when
// the first tab is added, and _tab_changed() dereferences `journal`, `tasks` and `time`, which
// have no initial value before this body sets them.
ClientCardDialog::ClientCardDialog(AppContext& context, qint64 id, QWidget* parent, CrmClocks clocks)
    : QDialog(parent)
    , ctx(context)
    , party_id(id)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A client that is not found gives an empty row, and the window is still built from it.
    const storage::DbRow c = crm::get_client(ctx.db(), party_id).value_or(storage::DbRow());
    const QString name = text_of(c, "name");
    setWindowTitle(QStringLiteral("Клиент: ") + name);
    resize(940, 680);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(plain_label(name, "PageTitle"));
    QString sub = QStringLiteral("Клиент (доверитель), ") + KIND_LABELS().value(text_of(c, "kind"));
    if (const QString inn = text_of(c, "inn"); !inn.isEmpty())
        sub += QStringLiteral(", ИНН ") + inn;
    lay->addWidget(plain_label(sub, "PageHint"));

    tabs = new QTabWidget;
    tabs->addTab(_card_tab(c), QStringLiteral("Карточка"));
    cases_tab = _cases_tab();
    tabs->addTab(cases_tab, QStringLiteral("Дела"));
    journal = new JournalPanel(ctx, party_id);
    // `clocks` is copied here and moved into the next panel, so the order matters: a use after the
    // move would get a moved-from object.
    tasks = new TasksPanel(ctx, {}, party_id, nullptr, clocks);
    time = new TimePanel(ctx, {}, party_id, nullptr, std::move(clocks));
    tabs->addTab(wrap(journal), QStringLiteral("Журнал"));
    tabs->addTab(wrap(tasks), QStringLiteral("Задачи"));
    tabs->addTab(wrap(time), QStringLiteral("Учёт времени"));
    lay->addWidget(tabs, 1);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) { _tab_changed(i); });
    // Fills the table once up front, since the signal fires only on a later tab change.
    reload_cases();
}

// Builds the form from the row passed in and sets the widgets that save() reads later. Nothing
// here is reloaded on a tab change, so text typed but not yet saved survives a visit to another
// tab.
QWidget* ClientCardDialog::_card_tab(const storage::DbRow& c)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* lay = new QVBoxLayout(body);
    lay->setContentsMargins(16, 14, 16, 14);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(8);

    // The key serves three times: as the column read from the row, as the key in `f`, and through
    // `f_keys` as the column save() writes. A field added through this helper is thus stored
    // without further code.
    const auto line = [&](const QString& key, const QString& placeholder) {
        auto* e = new QLineEdit(text_of(c, key.toLatin1().constData()));
        e->setPlaceholderText(placeholder);
        f.insert(key, e);
        f_keys << key;
        return e;
    };
    form->addRow(section(QStringLiteral("Контакты")));
    const std::pair<const char*, std::pair<QString, QString>> contacts[] = {
        { "phone", { QStringLiteral("&Телефон"), QStringLiteral("+7 900 000-00-00") } },
        { "email", { QStringLiteral("&E-mail"), QString() } },
        { "address", { QStringLiteral("&Адрес"), QString() } },
        { "contact_person",
            { QStringLiteral("Контактное &лицо"), QStringLiteral("для организации — кто ведёт вопрос") } },
        { "contacts",
            { QStringLiteral("Другие &контакты"), QStringLiteral("мессенджер, второй телефон, удобное время") } },
    };
    for (const auto& [key, spec] : contacts) {
        QLineEdit* e = line(QString::fromLatin1(key), spec.second);
        // The ampersand marks the keyboard shortcut in the label and must not be part of the
        // accessible name: "&E-mail" becomes "E-mail".
        e->setAccessibleName(QString(spec.first).remove(QLatin1Char('&')));
        form->addRow(spec.first + QLatin1Char(':'), e);
    }

    form->addRow(section(QStringLiteral("Договор на оказание юридических услуг")));
    form->addRow(QStringLiteral("&Номер:"), line(QStringLiteral("contract_no"), QStringLiteral("№ 12/2026")));
    has_contract_date = new QCheckBox(QStringLiteral("&Дата:"));
    contract_date = new DateField;
    contract_date->setCalendarPopup(true);
    contract_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    const std::optional<QDate> stored = crm_ui::_qdate(text_of(c, "contract_date"));
    // Without a stored date the field shows today but is disabled and the box is unchecked, so
    // today's date is not saved unless the user ticks the box.
    contract_date->setDate(stored.value_or(QDate::currentDate()));
    has_contract_date->setChecked(stored.has_value());
    // Set by hand because the toggled signal is connected only on the next line, after the box got
    // its initial state.
    contract_date->setEnabled(stored.has_value());
    connect(has_contract_date, &QCheckBox::toggled, contract_date, &QWidget::setEnabled);
    form->addRow(has_contract_date, contract_date);
    terms = new QPlainTextEdit(text_of(c, "contract_terms"));
    // Tab moves to the next field instead of inserting a tab character.
    terms->setTabChangesFocus(true);
    terms->setFixedHeight(70);
    terms->setPlaceholderText(QStringLiteral("Например: 60 000 руб., 50% предоплата, остаток — после решения суда"));
    form->addRow(QStringLiteral("Сумма и &порядок оплаты:"), terms);

    form->addRow(section(QStringLiteral("Задолженность")));
    form->addRow(QStringLiteral("&Сумма:"),
        line(QStringLiteral("debt"), QStringLiteral("Например: 30 000 руб. (заполняется вручную)")));
    form->addRow(QStringLiteral("Пр&имечание:"),
        line(QStringLiteral("debt_note"), QStringLiteral("Срок оплаты, договорённости")));
    lay->addLayout(form);

    lay->addWidget(section(QStringLiteral("Заметки")));
    notes = new QPlainTextEdit(text_of(c, "notes"));
    notes->setTabChangesFocus(true);
    notes->setMinimumHeight(90);
    notes->setAccessibleName(QStringLiteral("Заметки"));
    lay->addWidget(notes);
    err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    lay->addWidget(err);
    saved = new Banner(QString(), QStringLiteral("info"));
    saved->hide();
    lay->addWidget(saved);
    btn_save = button(QStringLiteral("&Сохранить"), Primary, [this] { save(); });
    lay->addLayout(hrow({ btn_save, button(QStringLiteral("Закрыть"), [this] { reject(); }) }, false, true));
    lay->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Reads every widget first, then writes inside one transaction. The two refusal types caught below
// become text in the red banner and a false result; other exceptions pass to the caller.
bool ClientCardDialog::save()
{
    storage::DbRow data;
    for (const QString& key : f_keys)
        data.set(key, f.value(key)->text());
    data.set("contract_terms", terms->toPlainText());
    data.set("notes", notes->toPlainText());
    // Shown as 05.03.2026, the date is stored as "2026-03-05"; an unchecked box stores an empty
    // value, which clears an earlier date.
    data.set("contract_date",
        has_contract_date->isChecked() ? storage::DbValue(contract_date->date().toString(QStringLiteral("yyyy-MM-dd")))
                                       : storage::DbValue());
    try {
        // The card and the party's contacts land together: a refused
        // write-back must not leave the card half saved.
        ctx.db().transaction([&](storage::DbConnection&) {
            crm::save_client_info(ctx.db(), party_id, data);
            // The party is read in full and only its three contact values are replaced, so the
            // other columns go back to save_party as they were.
            storage::DbRow party = repo::get_party(ctx.db(), party_id).value_or(storage::DbRow());
            for (const char* key : { "phone", "email", "address" })
                party.set(QString::fromLatin1(key), f.value(QString::fromLatin1(key))->text());
            repo::save_party(ctx.db(), party, party_id);
        });
    } catch (const crm::CrmError& e) {
        err->show_text(e.message());
        return false;
    } catch (const repo::ValidationError& e) {
        err->show_text(e.message());
        return false;
    }
    err->hide();
    saved->show_text(QStringLiteral("Карточка клиента сохранена."), QStringLiteral("info"));
    // Emitted after the transaction has succeeded, so listeners that read the database again find
    // the new values; a refused save emits nothing.
    emit ctx.data_changed(QStringLiteral("parties"));
    return true;
}

// Compares pages rather than index numbers, so tabs can be reordered without touching this.
// widget() returns null for an index without a page, hence the checks.
void ClientCardDialog::_tab_changed(int i)
{
    QWidget* page = tabs->widget(i);
    if (page && page == cases_tab)
        reload_cases();
    if (page && journal->parentWidget() == page)
        journal->reload();
    if (page && tasks->parentWidget() == page)
        tasks->reload();
    if (page && time->parentWidget() == page)
        time->reload();
}

QWidget* ClientCardDialog::_cases_tab()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(14, 12, 14, 12);
    cases_table = make_table({ QStringLiteral("№"), QStringLiteral("Дело"), QStringLiteral("Стадия"),
                                 QStringLiteral("Статус"), QStringLiteral("Ближайший срок") },
        1);
    cases_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    connect(cases_table, &QTableWidget::doubleClicked, this, [this] { _open_case(); });
    connect(cases_table, &QTableWidget::activated, this, [this] { _open_case(); });
    lay->addWidget(cases_table, 1);
    cases_hint = new QLabel;
    cases_hint->setObjectName(QStringLiteral("PageHint"));
    cases_hint->setWordWrap(true);
    lay->addWidget(cases_hint);
    lay->addLayout(hrow({ button(QStringLiteral("&Открыть дело"), [this] { _open_case(); }) }, false, true));
    return page;
}

// Reads the client's cases, asks for all their deadlines in one call instead of one per case, then
// rebuilds the table and the hint below it.
void ClientCardDialog::reload_cases()
{
    const std::vector<storage::DbRow> cases = crm::client_cases(ctx.db(), party_id);
    std::vector<qint64> ids;
    ids.reserve(cases.size());
    for (const storage::DbRow& c : cases)
        ids.push_back(c.to_int("id"));
    const NearestDeadlines near = nearest_deadlines(ctx, ids);
    QList<QVariantList> rows;
    QVariantList row_ids;
    for (const storage::DbRow& c : cases) {
        const qint64 id = c.to_int("id");
        QString due;
        if (const auto it = near.by_case.find(id); it != near.by_case.end())
            due = it->second.due.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" — ") + it->second.title;
        // A row without this column counts as active.
        const storage::DbValue* archived = c.find("archived");
        rows.append({ QString::number(id), text_of(c, "title"), text_of(c, "stage"),
            archived && storage::truthy(*archived) ? QStringLiteral("архив") : QStringLiteral("активно"), due });
        // Must stay in step with `rows`: the id at each position belongs to the row at that
        // position, and _open_case() gets its case from the selected row.
        row_ids.append(QVariant::fromValue<qint64>(id));
    }
    fill_table(cases_table, rows, row_ids);
    QString hint;
    if (cases.empty())
        hint = NO_CASES_HINT;
    else if (near.failed)
        hint = NOT_COMPUTED_HINT;
    cases_hint->setText(hint);
    cases_hint->setVisible(!hint.isEmpty());
}

// With no row selected nothing happens and the window stays open. Otherwise the signal goes out
// before accept(), because closing leads to the dialog's deletion.
void ClientCardDialog::_open_case()
{
    const QVariant id = selected_id(cases_table);
    if (id.isNull())
        return;
    emit open_case(id.toLongLong());
    accept();
}

} // namespace verdolina::ui
