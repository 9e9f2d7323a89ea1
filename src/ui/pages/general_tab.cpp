/*
 * Edits one case in memory and writes it to the database when saved. load() fills the widgets and
 * `participants` from a row and keeps a snapshot; data() reads the widgets back, and is_dirty()
 * compares the two states. Much of the form is derived: the procedure decides the stages, the
 * roles, the visible rows and who can be represented, and the represented party can in turn decide
 * the client. These links run through the combo boxes' index signals, so the order of filling
 * matters and some fills block the signals. Analysing the folder saves the case first, then hands
 * over to the card's flow.
 */
#include "ui/pages/general_tab.h"

#include "crm/crm.h"
#include "platform/file_opener.h"
#include "ui/app_context.h"
#include "ui/dialogs/client_card.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/pages/parties.h"
#include "ui/platform_words.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

namespace verdolina::ui {

namespace {

const QString NO_REPRESENT = QStringLiteral("Не выбрано");
const QString NO_CLIENT = QStringLiteral("Не указан (по «Представляю интересы»)");

// Party ids have one type both in the item data and in the values looked up there, so
// select_data() and findData() compare like with like.
QVariant id_variant(qint64 id)
{
    return QVariant::fromValue<qint64>(id);
}

// An invalid or null variant, as the "not chosen" items carry, means no id; 0 is passed on as an
// id.
std::optional<qint64> opt_id(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? std::optional(v.toLongLong()) : std::nullopt;
}

std::optional<QString> opt_text(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? std::optional(v.toString()) : std::nullopt;
}

// A missing row, a missing column and a value that is not text all give empty text, which is how
// load() clears the form for a new case.
QString text_of(const std::optional<storage::DbRow>& row, const char* key)
{
    if (!row)
        return {};
    const storage::DbValue* v = row->find(QLatin1String(key));
    return v && v->is_text() ? v->to_text() : QString();
}

std::optional<qint64> int_of(const std::optional<storage::DbRow>& row, const char* key)
{
    if (!row)
        return std::nullopt;
    const storage::DbValue* v = row->find(QLatin1String(key));
    return v && v->is_int() ? std::optional(v->to_int()) : std::nullopt;
}

// Makes current the item carrying `data`; the first item when none does.
void select_data(QComboBox* box, const QVariant& data)
{
    // With items carrying (nothing, 3, 7), data 7 selects index 2, while 9 or a null variant
    // selects index 0.
    int current = 0;
    if (data.isValid() && !data.isNull())
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i) == data) {
                current = i;
                break;
            }
    box->setCurrentIndex(box->count() ? current : -1);
}

// A folder as typed or pasted: blanks, then double quotes around it removed.
QString folder_text(const QString& typed)
{
    // The outer blanks go first, as they would hide the quotes from the second strip: a quoted
    // path with a space on either side comes out bare. Blanks inside the quotes stay.
    return util::strip(util::strip(typed), QStringLiteral("\""));
}

QPlainTextEdit* text_box(const QString& placeholder, int height)
{
    auto* e = new QPlainTextEdit;
    e->setTabChangesFocus(true);
    e->setPlaceholderText(placeholder);
    e->setFixedHeight(height);
    return e;
}

QLineEdit* line(const QString& placeholder, const QString& accessible)
{
    auto* e = new QLineEdit;
    e->setPlaceholderText(placeholder);
    e->setAccessibleName(accessible);
    return e;
}

} // namespace

GeneralTab::GeneralTab(CaseCard& owner)
    : card(owner)
    , ctx(owner.ctx)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* lay = new QVBoxLayout(content);
    lay->setContentsMargins(16, 14, 16, 14);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    form = new QFormLayout;
    form->setVerticalSpacing(8);
    title = new QLineEdit;
    title->setAccessibleName(QStringLiteral("Наименование дела"));
    form->addRow(QStringLiteral("&Наименование:"), title);
    description = text_box(QStringLiteral("Заполняется по результатам анализа папки дела; можно править."), 90);
    form->addRow(QStringLiteral("Краткое &описание:"), description);
    goal = text_box(QStringLiteral("Например: взыскать долг 150 000 руб. и неустойку"), 60);
    form->addRow(QStringLiteral("Ваша &цель:"), goal);
    branch = new QComboBox;
    branch->setEditable(true);
    branch->addItems(repo::BRANCHES);
    // Adding items makes the first one current; -1 undoes that, so a new case starts without a
    // branch. The box is editable, and data() takes its text, not its index.
    branch->setCurrentIndex(-1);
    form->addRow(QStringLiteral("&Раздел права:"), branch);
    procedure = new QComboBox;
    // The null data is what opt_text() turns into "no procedure" in data().
    procedure->addItem(QStringLiteral("Не выбран"), QVariant());
    for (const QString& p : repo::PROCEDURES)
        procedure->addItem(p, p);
    form->addRow(QStringLiteral("&Процесс:"), procedure);
    stage = new QComboBox;
    _fill_stages(std::nullopt);
    form->addRow(QStringLiteral("Стади&я:"), stage);
    article = line(QStringLiteral("ч. 1 ст. 105 УК РФ"), QStringLiteral("Статья УК РФ"));
    form->addRow(QStringLiteral("Ста&тья УК РФ:"), article);
    criminal_case_no
        = line(QStringLiteral("номер уголовного дела (если присвоен)"), QStringLiteral("Номер уголовного дела"));
    form->addRow(QStringLiteral("№ уголовного дела:"), criminal_case_no);
    order_no = line(QStringLiteral("№ 123 от 01.10.2026 (адвокатский ордер)"), QStringLiteral("Ордер №"));
    form->addRow(QStringLiteral("Орд&ер №:"), order_no);
    lay->addLayout(form);

    lay->addWidget(section(QStringLiteral("Участники дела")));
    parts_table = make_table({ QStringLiteral("Участник"), QStringLiteral("Роль") }, 0);
    parts_table->setMinimumHeight(140);
    lay->addWidget(parts_table);
    party_pick = fit_combo(new QComboBox, 16);
    party_pick->setAccessibleName(QStringLiteral("Участник из справочника"));
    role_pick = fit_combo(new QComboBox, 12);
    role_pick->addItems(repo::ROLES);
    role_pick->setAccessibleName(QStringLiteral("Роль"));
    lay->addLayout(hrow({ party_pick, role_pick, button(QStringLiteral("&Добавить"), [this] { add_participant(); }),
                            button(QStringLiteral("Создать &участника…"), [this] { create_party(); }),
                            button(QStringLiteral("Убрать"), Danger, [this] { remove_participant(); }) },
        true));

    auto* parties_form = new QFormLayout;
    represent = fit_combo(new QComboBox);
    represent->setAccessibleName(QStringLiteral("Представляю интересы"));
    represent_label = new QLabel(QStringLiteral("Представляю &интересы:"));
    represent_label->setBuddy(represent);
    parties_form->addRow(represent_label, represent);
    client = fit_combo(new QComboBox);
    client->setAccessibleName(QStringLiteral("Клиент (доверитель)"));
    auto* client_label = new QLabel(QStringLiteral("&Клиент (доверитель):"));
    client_label->setBuddy(client);
    btn_client_card = button(QStringLiteral("Карточка клиента"), [this] { open_client_card(); });
    parties_form->addRow(client_label, hrow({ client, btn_client_card }, true));
    lay->addLayout(parties_form);
    client_hint = hint_label();
    lay->addWidget(client_hint);
    crim_hint
        = hint_label(QStringLiteral("Уголовное дело: укажите подзащитного (подозреваемый, обвиняемый, подсудимый "
                                    "или осуждённый) — документы составляются от имени защитника в его интересах."));
    lay->addWidget(crim_hint);
    connect(represent, &QComboBox::currentIndexChanged, this, [this] { _update_client_hint(); });
    connect(client, &QComboBox::currentIndexChanged, this, [this] { _update_client_hint(); });

    connect(procedure, &QComboBox::currentIndexChanged, this, [this] { _procedure_changed(); });
    // The box got its index before the connection was made, so the first pass is run by hand. It
    // redraws `represent`, whose signal updates the client hint; the participant and client
    // widgets and both hints must therefore exist by now.
    _procedure_changed();

    lay->addWidget(section(QStringLiteral("Папка дела")));
    folder = line(platform_words::example_case_folder(), QStringLiteral("Папка дела"));
    btn_refresh = button(QStringLiteral("Обновить и&з папки"), [this] { refresh_from_folder(); });
    // Without the folder-analysis controller there is nothing to start.
    btn_refresh->setEnabled(static_cast<bool>(card.flow));
    lay->addLayout(hrow({ folder, button(QStringLiteral("Указать…"), [this] { pick_folder(); }), btn_refresh }, true));
    watch = new QCheckBox(QStringLiteral("Следить за папкой: сообщать о новых документах (уведомление в трее)"));
    watch->setAccessibleName(QStringLiteral("Следить за папкой"));
    lay->addLayout(hrow({ watch }, false, true));

    err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    lay->addWidget(err);
    for (QLineEdit* e : { title, article, folder })
        connect(e, &QLineEdit::textChanged, this, [this] { _recheck_error(); });
    // Redrawing the participants empties and refills `represent`, so this connection also brings a
    // recheck after a participant is added or removed.
    for (QComboBox* c : { procedure, represent })
        connect(c, &QComboBox::currentIndexChanged, this, [this] { _recheck_error(); });
    connect(watch, &QCheckBox::toggled, this, [this] { _recheck_error(); });
    btn_save = button(QStringLiteral("&Сохранить"), Primary, [this] { save(); });
    lay->addLayout(hrow({ btn_save }, false, true));
    lay->addStretch(1);

    // The signals carry a task id, and _started_moved_on() ignores those of tasks other than the
    // one started here.
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { _started_moved_on(t.id); });
    connect(&ctx, &AppContext::task_error, this, [this](qint64 task_id) { _started_moved_on(task_id); });
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("parties"))
            _parties_changed();
    });
    // Gives is_dirty() something to compare with before the first load(), so an untouched form has
    // no unsaved changes. It has to follow the last change the constructor makes to the fields.
    loaded = snapshot();
}

bool GeneralTab::is_criminal() const
{
    return procedure->currentData().toString() == repo::CRIMINAL;
}

// --- the case form ---

void GeneralTab::load(const std::optional<storage::DbRow>& row, const std::optional<QString>& desc)
{
    title->setText(text_of(row, "title"));
    goal->setPlainText(text_of(row, "goal"));
    article->setText(text_of(row, "article"));
    criminal_case_no->setText(text_of(row, "criminal_case_no"));
    order_no->setText(text_of(row, "order_no"));
    folder->setText(text_of(row, "folder_path"));
    const QString stored_description = text_of(row, "description");
    // An empty description counts as none given, so it does not blank the stored one.
    const bool new_description = desc && !desc->isEmpty();
    description->setPlainText(new_description ? *desc : stored_description);
    // The index is dropped first and the text set after it, so a stored branch that is not among
    // the preset ones is still shown.
    branch->setCurrentIndex(-1);
    branch->setEditText(text_of(row, "branch"));

    const std::optional<qint64> id = int_of(row, "id");
    // Has to precede _procedure_changed(), which draws the participants; otherwise those of the
    // previously loaded case would be drawn.
    participants = id && *id != 0 ? repo::case_participants(ctx.db(), *id) : std::vector<repo::Participant> {};

    {
        // The signal fires only when the index changes, so two cases with the same procedure would
        // give none. It is blocked here and the handler called directly, which makes it run once
        // in either case.
        const QSignalBlocker block(procedure);
        const QString stored = text_of(row, "procedure");
        select_data(procedure, stored.isEmpty() ? QVariant() : QVariant(stored));
    }
    _procedure_changed();
    // The stage can be selected only now that the list holds the stages of this procedure; a
    // stored stage missing from the list shows as not chosen.
    const QString stored_stage = text_of(row, "stage");
    select_data(stage, stored_stage.isEmpty() ? QVariant() : QVariant(stored_stage));
    watch->setChecked(int_of(row, "watch_folder").value_or(0) != 0);

    _fill_party_pick();
    // The party is passed explicitly because the overload without an argument would keep the
    // choice left from the previous case.
    _render_participants(int_of(row, "represent_party_id"));
    _fill_clients(int_of(row, "client_party_id"));
    err->hide();
    // Taken after the derived values are in place: a branch filled in by _procedure_changed() or a
    // single defended person chosen automatically belongs to the baseline and does not count as an
    // edit.
    loaded = snapshot();
    // Putting the old text into the baseline makes the form differ from it. With "A" stored and
    // "B" passed in, the form shows "B", the baseline says "A", and is_dirty() is true until the
    // case is saved.
    if (new_description && *desc != stored_description)
        loaded.data.description = stored_description;
}

repo::CaseForm GeneralTab::data() const
{
    repo::CaseForm d;
    d.title = title->text();
    d.description = util::strip(description->toPlainText());
    d.goal = util::strip(goal->toPlainText());
    d.branch = util::strip(branch->currentText());
    d.stage = opt_text(stage->currentData());
    d.procedure = opt_text(procedure->currentData());
    d.represent_party_id = opt_id(represent->currentData());
    // Stored without the quotes a pasted path may carry, as the folder
    // watcher and the analysis use it.
    const QString f = folder_text(folder->text());
    d.folder_path = f.isEmpty() ? std::nullopt : std::optional(f);
    d.article = util::strip(article->text());
    d.criminal_case_no = util::strip(criminal_case_no->text());
    d.order_no = util::strip(order_no->text());
    d.client_party_id = opt_id(client->currentData());
    d.watch_folder = watch->isChecked();
    return d;
}

GeneralSnapshot GeneralTab::snapshot() const
{
    GeneralSnapshot s { data(), {} };
    // The order counts: removing the first of two participants and adding the same one again puts
    // it last, which is an unsaved change.
    for (const repo::Participant& p : participants)
        s.participants.emplace_back(p.party_id, p.role);
    return s;
}

bool GeneralTab::is_dirty() const
{
    return !(snapshot() == loaded);
}

std::optional<qint64> GeneralTab::save()
{
    // Used twice: as the test now and as the condition the banner keeps. It reads the widgets at
    // each call, so clearing the box or entering an existing folder lifts the error.
    auto no_watched_folder = [this] { return watch->isChecked() && !QFileInfo(folder_text(folder->text())).isDir(); };
    if (no_watched_folder()) {
        show_error(QStringLiteral("«Следить за папкой»: укажите существующую папку дела."), no_watched_folder);
        return std::nullopt;
    }
    qint64 id = 0;
    try {
        // For a new case card.case_id is empty, and the returned id is put there below. On a
        // validation error neither the card nor the baseline changes, so the edits remain unsaved.
        id = repo::save_case(ctx.db(), data(), participants, card.case_id);
    } catch (const repo::ValidationError& e) {
        // The form still has this problem while the checks fail with it first.
        show_error(e.message(), [this, problem = e.message()] {
            try {
                repo::validate_case(data(), participants);
            } catch (const repo::ValidationError& now) {
                // Another message means the reported problem is gone, so the banner goes too, even
                // if a further problem remains; the next save reports that one.
                return now.message() == problem;
            }
            return false;
        });
        return std::nullopt;
    }
    err->hide();
    // The id and the baseline are set before the signals, so a slot that runs at once already
    // finds the card with its case and the form without unsaved changes.
    card.case_id = id;
    loaded = snapshot();
    emit ctx.data_changed(QStringLiteral("cases"));
    emit saved(id);
    return id;
}

void GeneralTab::show_error(const QString& text, std::function<bool()> holds)
{
    // `holds` is called on later edits, long after this call returns, so it must read the widgets
    // afresh and may capture only what lives as long as the tab.
    err_holds = std::move(holds);
    err->show_text(text);
}

void GeneralTab::_recheck_error()
{
    // load() and save() hide the banner without resetting err_holds, and the first test keeps that
    // leftover from being run. isHidden() concerns the banner itself, whereas isVisible() would
    // also be false while the tab is not on screen.
    if (err->isHidden() || !err_holds || err_holds())
        return;
    err->hide();
    err_holds = nullptr;
}

void GeneralTab::_procedure_changed()
{
    const bool crim = is_criminal();
    const std::optional<QString> proc = opt_text(procedure->currentData());
    _fill_stages(proc);
    // The role is remembered as text because its index may differ in the new list; a role the new
    // procedure lacks gives way to the first one.
    const QString role = role_pick->currentText();
    role_pick->clear();
    role_pick->addItems(repo::roles_for(proc));
    const int keep = role_pick->findText(role);
    role_pick->setCurrentIndex(keep < 0 ? 0 : keep);
    // The rows are hidden, not cleared: switching to another procedure and back shows the same
    // text again, and data() reads the fields in both states.
    for (QWidget* w :
        { static_cast<QWidget*>(article), static_cast<QWidget*>(criminal_case_no), static_cast<QWidget*>(order_no) })
        form->setRowVisible(w, crim);
    crim_hint->setVisible(crim);
    represent_label->setText(
        crim ? QStringLiteral("Подзащитный (представляю &интересы):") : QStringLiteral("Представляю &интересы:"));
    // Only a blank branch is filled in; one that was typed or loaded stays, and leaving the
    // criminal procedure does not take the filled text away.
    if (crim && util::strip(branch->currentText()).isEmpty())
        branch->setEditText(QStringLiteral("Уголовные дела"));
    // The parties offered in `represent` depend on the procedure, so the list is rebuilt even
    // though the participants are the same.
    _render_participants();
}

void GeneralTab::_fill_stages(const std::optional<QString>& proc)
{
    // Read before clear() drops it. A stage that the new procedure also has stays chosen;
    // otherwise the box falls back to its first item.
    const QVariant remembered = stage->currentData();
    const QSignalBlocker block(stage);
    stage->clear();
    stage->addItem(QStringLiteral("Не выбрана"), QVariant());
    for (const QString& s : repo::stages_for(proc))
        stage->addItem(s, s);
    select_data(stage, remembered);
}

// --- participants and the represented party ---

void GeneralTab::_fill_party_pick()
{
    const QVariant remembered = party_pick->currentData();
    party_pick->clear();
    for (const storage::DbRow& p : repo::list_parties(ctx.db()))
        party_pick->addItem(p.to_text("name") + QStringLiteral(" (") + p.to_text("kind") + QLatin1Char(')'),
            id_variant(p.to_int("id")));
    // This box has no "not chosen" item: if the remembered party is gone, the first one becomes
    // current. With no parties at all the index is -1, and add_participant() then finds no id and
    // asks for a party to be created.
    select_data(party_pick, remembered);
}

void GeneralTab::_render_participants()
{
    // The choice is read into the argument before the other overload clears the box.
    _render_participants(opt_id(represent->currentData()));
}

void GeneralTab::_render_participants(std::optional<qint64> represent_id)
{
    QList<QVariantList> rows;
    QVariantList ids;
    for (std::size_t i = 0; i < participants.size(); ++i) {
        rows.append({ participants[i].name, participants[i].role });
        // The row's key is its position in `participants`, not the party id, because one party may
        // appear in several roles. remove_participant() uses it as an index, so the table must be
        // redrawn after each change to the vector.
        ids.append(static_cast<int>(i));
    }
    fill_table(parts_table, rows, ids);

    const bool crim = is_criminal();
    // Signals stay on here, unlike in _fill_clients(): the client hint and the error recheck
    // follow this box through them.
    represent->clear();
    represent->addItem(NO_REPRESENT, QVariant());
    QList<qint64> offered;
    for (const repo::Participant& p : participants) {
        // A party is offered once, under its first role that passes. In a criminal case a role
        // outside DEFENDED_ROLES is skipped before the party is marked as offered, so a later
        // defended role of the same party still counts.
        if (offered.contains(p.party_id) || (crim && !repo::DEFENDED_ROLES.contains(p.role)))
            continue;
        offered.append(p.party_id);
        represent->addItem(
            p.name + QStringLiteral(" (") + util::lower(p.role) + QLatin1Char(')'), id_variant(p.party_id));
    }
    // A single defended person is the one the advocate defends.
    if (crim && !represent_id && represent->count() == 2)
        represent_id = opt_id(represent->itemData(1));
    // An id that is no longer offered, for instance after its participant was removed, falls back
    // to "not chosen".
    select_data(represent, represent_id ? id_variant(*represent_id) : QVariant());
}

void GeneralTab::add_participant(std::optional<qint64> party_id, const QString& role)
{
    // A party given by the caller goes before the one in the picker; an id of 0 counts as not
    // given.
    const std::optional<qint64> pid = party_id && *party_id != 0 ? party_id : opt_id(party_pick->currentData());
    const QString r = role.isEmpty() ? role_pick->currentText() : role;
    if (!pid) {
        msg::info(this, QStringLiteral("Сначала добавьте участника в справочник: «Создать участника…»."));
        return;
    }
    // Only the same party in the same role is a duplicate and is silently ignored; a second role
    // for the party makes a second row.
    for (const repo::Participant& p : participants)
        if (p.party_id == *pid && p.role == r)
            return;
    const std::optional<storage::DbRow> party = repo::get_party(ctx.db(), *pid);
    // The name is kept in the entry for display, with "?" standing in when the party is not found.
    participants.push_back({ *pid, r, party ? party->to_text("name") : QStringLiteral("?") });
    _render_participants();
}

void GeneralTab::remove_participant()
{
    const QVariant id = selected_id(parts_table);
    if (!id.isValid() || id.isNull())
        return;
    const int i = id.toInt();
    if (i < 0 || i >= static_cast<int>(participants.size()))
        return;
    participants.erase(participants.begin() + i);
    _render_participants();
}

void GeneralTab::create_party()
{
    auto* dlg = new PartyDialog(ctx, std::nullopt, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, but Qt defers that to the event loop, so its party_id
    // can still be read here. Result 0 is a rejected dialog.
    connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
        if (result == 0 || !dlg->party_id)
            return;
        // Refills the picker so that it lists the new party; the participant itself is added by
        // the explicit id, whatever the picker has selected.
        _fill_party_pick();
        add_participant(*dlg->party_id, role_pick->currentText());
    });
    dlg->open();
}

void GeneralTab::_parties_changed()
{
    _fill_party_pick();
    _fill_clients(opt_id(client->currentData()));
}

// --- the client ---

void GeneralTab::_fill_clients(std::optional<qint64> current)
{
    {
        // Without the blocker, clearing and refilling would update the hint for passing states in
        // which the client looks unset; it is updated once, after the block ends.
        const QSignalBlocker block(client);
        client->clear();
        client->addItem(NO_CLIENT, QVariant());
        for (const storage::DbRow& c : crm::list_clients(ctx.db()))
            client->addItem(c.to_text("name"), id_variant(c.to_int("id")));
        if (current && client->findData(id_variant(*current)) < 0) {
            // A client no longer marked as one stays the case's client.
            const std::optional<storage::DbRow> party = repo::get_party(ctx.db(), *current);
            // A party that is not found or has no name is listed as "?", so its id still survives
            // the next save.
            const QString name = party ? party->opt_text("name").value_or(QString()) : QString();
            client->addItem(name.isEmpty() ? QStringLiteral("?") : name, id_variant(*current));
        }
        select_data(client, current ? id_variant(*current) : QVariant());
    }
    _update_client_hint();
}

std::optional<qint64> GeneralTab::effective_client() const
{
    // A client chosen by hand wins. Otherwise the represented party counts, but only if it is
    // marked as a client: with no client chosen and party 7 represented, the result is 7 if its
    // is_client is nonzero and none if it is 0 or null.
    if (const auto explicit_client = opt_id(client->currentData()))
        return explicit_client;
    if (const auto rep = opt_id(represent->currentData())) {
        const std::optional<storage::DbRow> party = repo::get_party(ctx.db(), *rep);
        if (party && party->opt_int("is_client").value_or(0) != 0)
            return rep;
    }
    return std::nullopt;
}

void GeneralTab::_update_client_hint()
{
    const std::optional<qint64> eff = effective_client();
    btn_client_card->setEnabled(eff.has_value());
    QString text;
    // A client chosen by hand needs no explanation, so the hint is empty and hidden; the other two
    // branches explain a missing client and one taken from the represented party.
    if (opt_id(client->currentData()))
        text.clear();
    else if (!eff)
        text = QStringLiteral("Клиент — участник справочника с пометкой «Клиент»: для него ведётся карточка "
                              "(договор, журнал, задачи, учёт времени).");
    else {
        const std::optional<storage::DbRow> party = repo::get_party(ctx.db(), *eff);
        text = QStringLiteral("Клиент по полю «Представляю интересы»: ")
            + (party ? party->opt_text("name").value_or(QString()) : QString()) + QLatin1Char('.');
    }
    client_hint->setText(text);
    client_hint->setVisible(!text.isEmpty());
}

void GeneralTab::open_client_card()
{
    const std::optional<qint64> eff = effective_client();
    if (!eff)
        return;
    auto* dlg = new ClientCardDialog(ctx, *eff, this);
    // Opening a case from the dialog works only when the tab sits in a MainWindow. The window is
    // also the connection's context, so the slot is dropped if the window is destroyed first.
    if (auto* window = qobject_cast<MainWindow*>(this->window()))
        connect(dlg, &ClientCardDialog::open_case, window, [window](qint64 id) { window->open_case(id); });
    connect(dlg, &QDialog::finished, this, [this] { client_dialog = nullptr; });
    client_dialog = dlg;
    dlg->open();
}

// --- the case folder ---

void GeneralTab::pick_folder()
{
    const QString start = folder->text().isEmpty() ? QDir::homePath() : folder->text();
    const QString chosen = msg::existing_dir(this, QStringLiteral("Папка дела"), start);
    // An empty answer leaves the field as it was. The chosen path is only put into the form and
    // reaches the database with the next save.
    if (!chosen.isEmpty())
        folder->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
}

void GeneralTab::_started_moved_on(qint64 task_id)
{
    // The pointer is null before the first start and after the box has been destroyed.
    if (!started_box || task_id != started_task)
        return;
    started_box->close();
}

void GeneralTab::refresh_from_folder()
{
    const QString f = folder_text(folder->text());
    if (f.isEmpty() || !QFileInfo(f).isDir()) {
        // The text is read again at each check; a captured `f` would keep the error up after the
        // folder was corrected.
        show_error(QStringLiteral("Укажите существующую папку дела."), [this] {
            const QString now = folder_text(folder->text());
            return now.isEmpty() || !QFileInfo(now).isDir();
        });
        return;
    }
    // The flow needs a case id, so a new case is saved first, along with any other unsaved edits.
    // If that fails, save() has already shown the reason and no analysis starts.
    const std::optional<qint64> id = save();
    if (!id || !card.flow)
        return;
    const qint64 task = card.flow(f, *id);
    // The box tells of the start only: it goes when the task first stops
    // (for the consent, the preview, its result or its end) or fails.
    if (started_box)
        started_box->close();
    started_box = msg::open_info(this,
        QStringLiteral("Обработка папки запущена: будут проанализированы только новые и изменённые файлы. "
                       "Ход выполнения — внизу левой панели."));
    started_task = task;
}

void open_file(const QString& path)
{
    try {
        platform::file_opener().open(util::path_from_qstring(path));
    } catch (const std::system_error& e) {
        const QString name = QStringLiteral("«") + QFileInfo(path).fileName() + QStringLiteral("»");
        // The code is compared with portable conditions, so a system's own error number matches
        // too when its category maps to one of them. Whatever matches neither gets the general
        // message at the end.
        if (e.code() == std::errc::no_such_file_or_directory)
            throw OpenFileError(QStringLiteral("Файл ") + name + QStringLiteral(" не найден (перемещён или удалён)."));
        if (e.code() == std::errc::not_supported)
            throw OpenFileError(
                QStringLiteral("Нет программы для открытия файла ") + name + QStringLiteral(". Откройте его вручную."));
        throw OpenFileError(QStringLiteral("Не удалось открыть файл ") + name + QStringLiteral("."));
    }
}

} // namespace verdolina::ui
