/*
 * Draws the entry form of a document type from the catalogue and takes the filled form through
 * preparation, preview and generation. Choosing a kind refills the types, and choosing a type
 * rebuilds the form; its field inputs and party pickers sit in two lists that values() and
 * parties() read back. create() takes those values as they stand and prepares the request,
 * _show_preview() puts it before the user, and acceptance leads to _generate(), which runs in the
 * background and reports to the task box. The create button stays disabled along that path, so
 * each way out of it has to enable the button again. Callbacks reach the page through a QPointer,
 * since it may be closed before they arrive.
 */
#include "ui/pages/create_page.h"

#include "expert_mode/expert_mode.h"
#include "ui/app_context.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/case_card.h"
#include "ui/pages/general_tab.h"
#include "ui/pages/parties.h"
#include "ui/repo.h"
#include "ui/transcription.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"
#include "ui/platform_words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace verdolina::ui {

namespace {

const QString PREVIEW_HINT = QStringLiteral(
    "Так данные уйдут в нейромодуль. Стороны заменены заглушками с ролями, реквизиты сторон и график платежей "
    "подставит программа. Если что-то пропущено, выделите и нажмите «Скрыть выделенное».");
const QString NO_FOLDER = QStringLiteral("Укажите папку результатов.");
const QString NO_FILE = QStringLiteral("Файл документа не найден (перемещён или удалён).");
const QString SCHEDULE_NOTE
    = QStringLiteral("График платежей рассчитывается программой по указанным суммам и сроку и добавляется "
                     "приложением; в нейромодуль он не отправляется.");

// A field's hint, or empty text when it has none.
QString hint_of(const catalog::Field& f)
{
    return f.hint.is_null() ? QString() : util::text_form(f.hint);
}

// The field's own hint wins; without one, money and number fields get a built-in example and the
// other types stay blank.
QString placeholder_of(const catalog::Field& f)
{
    const QString hint = hint_of(f);
    if (!hint.isEmpty())
        return hint;
    if (f.type == u"money")
        return QStringLiteral("сумма в рублях, например 150 000");
    if (f.type == u"number")
        return QStringLiteral("число");
    return {};
}

// What set_value shows in a text input: nothing for a false value.
QString shown_text(const QVariant& v)
{
    return util::truthy(v) ? util::text_form(v) : QString();
}

// A column the row does not have and a value without text both come out as an empty string, so a
// caller such as open_history() needs a single isEmpty() test.
QString cell(const storage::DbRow& row, const char* column)
{
    const storage::DbValue* v = row.find(QLatin1String(column));
    return v ? v->opt_text().value_or(QString()) : QString();
}

// A folder the document cannot be written to fails with the system's
// English text; the lawyer is told what to fix instead.
std::exception_ptr in_user_words(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found out. Any other error goes
        // back as the same pointer, so error_text() in _failed() still sees the original.
        std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& e) {
        return std::make_exception_ptr(
            FileWriteError(QStringLiteral("Не удалось сохранить файл: ") + write_failure_reason(e.code())));
    } catch (...) {
        return error;
    }
}

// Selects the item whose data equals `data`, else index 0.
void select_data(QComboBox* box, const QVariant& data)
{
    // findData() gives -1 for data that is not in the box, and max() turns that into 0. Item 0
    // must therefore be a sensible fallback wherever this is used: «Не выбрано» in a party picker,
    // the standard mode in the mode box. Invalid data is not searched for at all.
    box->setCurrentIndex(std::max(0, data.isValid() ? box->findData(data) : -1));
}

} // namespace

// --- one field of the form ---

FieldInput::FieldInput(const catalog::Field& f)
    : field(f)
{
    // The field type decides the widget here, and value() and set_value() later recognise the
    // widget by its class. A new kind of widget needs a branch in all three, or it ends in their
    // QLineEdit cast.
    const QString hint = hint_of(f);
    if (f.type == u"textarea") {
        auto* w = new QPlainTextEdit;
        // Without this the Tab key would type a tab into the text instead of moving on to the next
        // field.
        w->setTabChangesFocus(true);
        w->setFixedHeight(72);
        w->setPlaceholderText(hint);
        widget = w;
    } else if (f.type == u"date") {
        auto* w = new DateField;
        w->setCalendarPopup(true);
        w->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // A QDateEdit cannot be empty, so its minimum stands for "no date": Qt shows the special
        // text exactly when the date equals the minimum, and value() turns that date into an
        // invalid QVariant.
        w->setMinimumDate(NO_DATE);
        w->setSpecialValueText(QStringLiteral("не указана"));
        w->setDate(NO_DATE);
        widget = w;
    } else if (f.type == u"select") {
        auto* w = new QComboBox;
        // The blank first item means "nothing chosen". set_value() relies on it being at index 0.
        w->addItem(QString(), QString());
        int chosen = 0;
        for (const util::Json& option : f.options) {
            const QString text = util::text_form(option);
            w->addItem(text, text);
            // count() - 1 is the index of the item just added: with options A, B, C and default B,
            // the box holds blank, A, B at that moment, so chosen becomes 2. The test for 0 lets
            // the first match win, and a default that matches no option leaves the blank item
            // selected.
            if (chosen == 0 && !f.default_value.is_null() && option == f.default_value)
                chosen = w->count() - 1;
        }
        w->setCurrentIndex(chosen);
        widget = w;
    } else if (f.type == u"bool") {
        // The checkbox carries the label itself, which is why _build_form() gives its row an empty
        // one.
        auto* w = new QCheckBox(f.label);
        w->setChecked(util::truthy(f.default_value));
        widget = w;
    } else {
        // Money, number and every type not named above share the line edit. The type changes just
        // the placeholder, and the value leaves as text.
        auto* w = new QLineEdit;
        w->setPlaceholderText(placeholder_of(f));
        if (util::truthy(f.default_value))
            w->setText(util::text_form(f.default_value));
        widget = w;
    }
    widget->setAccessibleName(f.label);
    if (!hint.isEmpty())
        widget->setToolTip(hint);
}

// What comes back depends on the widget: stripped text from the text inputs, a QDate or an invalid
// QVariant from a date, the option's text from a list, a bool from a checkbox.
QVariant FieldInput::value() const
{
    if (auto* w = qobject_cast<QPlainTextEdit*>(widget))
        return util::strip(w->toPlainText());
    if (auto* w = qobject_cast<QDateEdit*>(widget))
        return w->date() == NO_DATE ? QVariant() : QVariant(w->date());
    if (auto* w = qobject_cast<QComboBox*>(widget))
        return w->currentData().toString();
    if (auto* w = qobject_cast<QCheckBox*>(widget))
        return w->isChecked();
    // The static_cast holds because the constructor makes a QLineEdit in every case not tested
    // above.
    return util::strip(static_cast<QLineEdit*>(widget)->text());
}

// Takes the same kinds of value that value() returns. A value the widget cannot show clears it
// instead of leaving the old entry in place.
void FieldInput::set_value(const QVariant& v)
{
    if (auto* w = qobject_cast<QPlainTextEdit*>(widget)) {
        w->setPlainText(shown_text(v));
    } else if (auto* w = qobject_cast<QDateEdit*>(widget)) {
        // A false value, or one that does not convert to a date, ends as NO_DATE and is shown as
        // «не указана».
        const QDate d = util::truthy(v) ? v.toDate() : QDate();
        w->setDate(d.isValid() ? d : NO_DATE);
    } else if (auto* w = qobject_cast<QComboBox*>(widget)) {
        const int i = w->findData(util::text_form(v));
        // i > 0 rules out both the blank item and a failed search. With options A and B, "B" is
        // found at 2 and selected, while "X" gives -1 and falls back to the blank item at 0.
        w->setCurrentIndex(v.isValid() && !v.isNull() && i > 0 ? i : 0);
    } else if (auto* w = qobject_cast<QCheckBox*>(widget)) {
        w->setChecked(util::truthy(v));
    } else {
        static_cast<QLineEdit*>(widget)->setText(shown_text(v));
    }
}

// --- the page ---

CreateDocPage::CreateDocPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
    , catalogs(std::make_shared<catalog::CatalogManager>(ctx.core->paths.root / CATALOG_CACHE_FILE))
{
    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Создать документ"),
        QStringLiteral("Договоры, заявления, жалобы, акты и доверенности по каталогу типов. Реквизиты сторон "
                       "подставляются локально и в нейромодуль не уходят.")));
    tabs = new QTabWidget;
    lay->addWidget(tabs, 1);

    auto* fresh = new QWidget;
    auto* fl = new QVBoxLayout(fresh);
    fl->setContentsMargins(14, 14, 14, 14);
    auto* head = new QFormLayout;
    kind = new QComboBox;
    kind->setAccessibleName(QStringLiteral("Вид документа"));
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { _fill_types(); });
    head->addRow(QStringLiteral("&Вид документа:"), kind);
    doc_type = new QComboBox;
    doc_type->setAccessibleName(QStringLiteral("Тип документа"));
    connect(doc_type, &QComboBox::currentIndexChanged, this, [this] { _build_form(); });
    head->addRow(QStringLiteral("&Тип документа:"), doc_type);
    basis = new QLabel;
    basis->setObjectName(QStringLiteral("PageHint"));
    basis->setWordWrap(true);
    head->addRow(QString(), basis);
    fl->addLayout(head);
    scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    fl->addWidget(scroll, 1);

    auto* run = new QFormLayout;
    mode = new QComboBox;
    mode->addItem(QStringLiteral("Стандартный"), QStringLiteral("standard"));
    mode->addItem(QStringLiteral("Глубокий анализ"), QStringLiteral("deep"));
    run->addRow(QStringLiteral("&Режим нейромодуля:"), mode);
    out_dir = new QLineEdit;
    out_dir->setAccessibleName(QStringLiteral("Папка результатов"));
    // The field of this row is a line edit with a button beside it, so the form layout has no
    // single widget to bind the label to. The buddy set by hand makes the label's shortcut reach
    // the line edit.
    auto* out_label = new QLabel(QStringLiteral("&Папка результатов:"));
    out_label->setBuddy(out_dir);
    run->addRow(out_label, hrow({ out_dir, button(QStringLiteral("Указать…"), [this] { pick_out_dir(); }) }, true));
    fl->addLayout(run);
    btn_create = button(QStringLiteral("&Создать документ"), Primary, [this] { create(); });
    fl->addLayout(hrow({ btn_create, nullptr }));
    notice = new Banner(QString(), QStringLiteral("warn"));
    notice->hide();
    fl->addWidget(notice);
    tabs->addTab(fresh, QStringLiteral("Новый документ"));

    auto* past = new QWidget;
    auto* hl = new QVBoxLayout(past);
    hl->setContentsMargins(14, 14, 14, 14);
    history = make_table(
        { QStringLiteral("Дата"), QStringLiteral("Документ"), QStringLiteral("Статус"), QStringLiteral("Файл") }, 3);
    connect(history, &QTableWidget::cellDoubleClicked, this, [this] { open_history(); });
    hl->addWidget(history, 1);
    btn_open = button(platform_words::open_document(), [this] { open_history(); });
    hl->addLayout(hrow({ nullptr, btn_open }));
    tabs->addTab(past, QStringLiteral("История запросов"));

    connect(&ctx, &AppContext::data_changed, this, [this](const QString& what) { _data_changed(what); });
    // These calls come last because they write to the widgets made above: filling the kinds runs
    // on through _fill_types() to _build_form(), which needs basis and scroll, and the other two
    // need mode, out_dir and history.
    _fill_kinds();
    reload_settings();
    reload_history();
}

// Null when the current type has no such field. The object belongs to `inputs` and dies with the
// next _build_form(), so the pointer must not be kept.
FieldInput* CreateDocPage::input(const QString& field_id) const
{
    for (const auto& [id, in] : inputs)
        if (id == field_id)
            return in.get();
    return nullptr;
}

// The key is a role's name or the label of a party field; both live in the same list. Null when
// the form has neither.
QComboBox* CreateDocPage::party_box(const QString& key) const
{
    for (const auto& [k, box] : party_boxes)
        if (k == key)
            return box;
    return nullptr;
}

// --- the catalogue form ---

catalog::CatalogPtr CreateDocPage::catalog() const
{
    return catalogs->current();
}

// Null when no type is selected. The result points into the catalogue and is not a copy, so it is
// for immediate use; create() carries the type's id onward instead.
const catalog::DocType* CreateDocPage::current_type() const
{
    const auto found = catalog()->find(doc_type->currentIndex() < 0 ? QString() : doc_type->currentData().toString());
    return found ? found->second : nullptr;
}

void CreateDocPage::select_type(const QString& type_id)
{
    const auto found = catalog()->find(type_id);
    if (!found)
        return;
    // The kind has to come first: its change refills doc_type through _fill_types(), and only then
    // can the type be found there. If the kind is already the current one, the list already holds
    // its types. An unknown id has left both boxes untouched by this point.
    kind->setCurrentIndex(kind->findData(found->first->id));
    doc_type->setCurrentIndex(doc_type->findData(type_id));
}

void CreateDocPage::_fill_kinds()
{
    const QVariant chosen = kind->currentData();
    {
        // clear() and the first addItem() each move the current index, and each move would rebuild
        // the types and the form. With signals held back, the single _fill_types() call below does
        // it once.
        const QSignalBlocker quiet(kind);
        kind->clear();
        for (const catalog::Kind& k : catalog()->kinds)
            kind->addItem(k.title, k.id);
        // Keeps the user's kind across a refill; a kind that has left the catalogue gives way to
        // the first one.
        select_data(kind, chosen);
    }
    _fill_types();
}

void CreateDocPage::_fill_types()
{
    // With no kind selected k stays null, the type box is left empty, and _build_form() then shows
    // a blank form.
    const catalog::Kind* k = kind->currentIndex() < 0 ? nullptr : catalog()->kind(kind->currentData().toString());
    const QVariant chosen = doc_type->currentData();
    {
        const QSignalBlocker quiet(doc_type);
        doc_type->clear();
        if (k)
            for (const catalog::DocType& t : k->types)
                doc_type->addItem(t.title, t.id);
        select_data(doc_type, chosen);
    }
    _build_form();
}

// Rebuilds the form from nothing. Entries of the old form are not carried over: fields start from
// their defaults and pickers from «Не выбрано».
void CreateDocPage::_build_form()
{
    const catalog::CatalogPtr cat = catalog();
    const catalog::DocType* t = current_type();
    // Both lists refer to widgets inside the old body, which scroll->setWidget() deletes further
    // down. Clearing them first keeps input() and party_box() from handing out dead pointers.
    inputs.clear();
    party_boxes.clear();
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(4, 4, 12, 4);
    if (!t) {
        basis->setText(QString());
        scroll->setWidget(body);
        return;
    }

    // Reads like «Основание: X. Приложения: A, B.»; without attachments it stops after the basis,
    // with no closing point.
    QString text = QStringLiteral("Основание: ") + t->legal_basis;
    if (!t->attachments.isEmpty()) {
        QStringList titles;
        for (const QString& key : t->attachments)
            titles << cat->attachment_title(key);
        text += QStringLiteral(". Приложения: ") + titles.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    basis->setText(text);

    auto* card = new Card;
    card->lay->addWidget(section(QStringLiteral("Стороны")));
    auto* roles = new QFormLayout;
    for (const QString& role : t->roles) {
        auto* box = fit_combo(new QComboBox);
        box->setAccessibleName(role);
        party_boxes.emplace_back(role, box);
        roles->addRow(role + QLatin1Char(':'),
            hrow({ box, button(QStringLiteral("Создать…"), [this, role] { create_party(role); }) }, true));
    }
    card->lay->addLayout(roles);
    card->lay->addWidget(section(QStringLiteral("Сведения")));
    auto* form = new QFormLayout;
    form->setVerticalSpacing(8);
    for (const catalog::Field& f : t->fields) {
        // A party field gets a picker and no FieldInput, so its choice is returned by parties()
        // and is absent from values(). Its key is the label, checked against the roles above as
        // well as the earlier fields.
        if (f.type == u"party") {
            // One picker per key: a second one would be read in place of the
            // first, and the document would name a party nobody picked.
            if (party_box(f.label))
                continue;
            auto* box = fit_combo(new QComboBox);
            box->setAccessibleName(f.label);
            party_boxes.emplace_back(f.label, box);
            form->addRow(f.label + QLatin1Char(':'), box);
            continue;
        }
        auto in = std::make_unique<FieldInput>(f);
        // A required field «Сумма» is labelled «Сумма *:». A checkbox has an empty row label and
        // so shows no asterisk, even when required.
        const QString label
            = f.type == u"bool" ? QString() : f.label + (f.required ? QStringLiteral(" *") : QString()) + u':';
        form->addRow(label, in->widget);
        inputs.emplace_back(f.id, std::move(in));
    }
    card->lay->addLayout(form);
    if (t->schedule) {
        auto* note = new QLabel(SCHEDULE_NOTE);
        note->setObjectName(QStringLiteral("PageHint"));
        note->setWordWrap(true);
        card->lay->addWidget(note);
    }
    // Runs after the loops so that one pass fills the pickers of roles and fields alike.
    _fill_parties();
    bl->addWidget(card);
    bl->addStretch(1);
    // The scroll area takes ownership of the new body and deletes the previous one with all its
    // inputs.
    scroll->setWidget(body);
}

void CreateDocPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_refreshed)
        return;
    // Set before the request goes out, so the catalogue is fetched once per page, on its first
    // showing. A failed fetch is not repeated when the page is shown again.
    _refreshed = true;
    // The job holds its own share of the manager, so the manager outlives the page if the page is
    // closed during the fetch.
    std::shared_ptr<catalog::CatalogManager> manager = catalogs;
    api::WorkerClient* client = ctx.core->client.get();
    QPointer<CreateDocPage> self(this);
    // The form is refilled only when apply_fetch() reports true. An error is dropped without a
    // message, and the page goes on with the catalogue it has.
    ctx.bridge->submit_to(
        this, io_job([manager, client](std::stop_token stop) { return manager->fetch(*client, stop); }),
        [self](std::optional<api::CatalogFetch> res) {
            if (self && self->catalogs->apply_fetch(res))
                self->_fill_kinds();
        },
        [](std::exception_ptr) {});
}

// --- parties, settings, folder, values ---

void CreateDocPage::_fill_parties()
{
    // Read once and used for every picker.
    const std::vector<storage::DbRow> all = repo::list_parties(ctx.db());
    for (const auto& [key, box] : party_boxes) {
        // Taken before clear(), which would lose it. A picker that has just been made has no data
        // and lands on «Не выбрано», as does one whose party is no longer in the list.
        const QVariant chosen = box->currentData();
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("Не выбрано"), QVariant());
        for (const storage::DbRow& p : all)
            box->addItem(cell(p, "name") + QStringLiteral(" (") + cell(p, "kind") + u')',
                QVariant::fromValue<qint64>(p.to_int("id")));
        select_data(box, chosen.isNull() ? QVariant() : chosen);
    }
}

// Other kinds of change are ignored.
void CreateDocPage::_data_changed(const QString& what)
{
    if (what == u"parties")
        _fill_parties();
    else if (what == u"history")
        reload_history();
}

void CreateDocPage::create_party(const QString& role)
{
    auto* dlg = new PartyDialog(ctx, std::nullopt, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The role is captured by value and its picker looked up only at the end, because the dialog
    // does not block and the form may be rebuilt in the meantime. A cancelled dialog, a missing id
    // and an id of 0 all leave the pickers as they were.
    connect(dlg, &QDialog::finished, this, [this, dlg, role](int result) {
        if (!result || !dlg->party_id || *dlg->party_id == 0)
            return;
        QComboBox* box = party_box(role);
        if (!box)
            return; // the form was rebuilt for a type without this role
        // The refill must precede the selection: the new party is not in the old list, and
        // select_data() would drop to «Не выбрано».
        _fill_parties();
        select_data(box, QVariant::fromValue<qint64>(*dlg->party_id));
    });
    dialog = dlg;
    dlg->open();
}

void CreateDocPage::reload_settings()
{
    // A stored mode the box does not offer selects the standard one, at index 0.
    select_data(mode, ctx.core->settings->snapshot()->mode);
    const QString stored = util::get_string(ctx.ui_settings(), "create_out_dir");
    out_dir->setText(stored.isEmpty() ? util::path_to_qstring(docgen::default_out_dir()) : stored);
}

void CreateDocPage::pick_out_dir()
{
    const QString start = out_dir->text().isEmpty() ? QDir::homePath() : out_dir->text();
    const QString chosen = msg::existing_dir(this, QStringLiteral("Папка результатов"), start);
    // cleanPath() resolves the dots and the separators then take the system's form: on Windows
    // "C:/a/../b" becomes "C:\b". A cancelled dialog gives an empty string and keeps the present
    // text.
    if (!chosen.isEmpty())
        out_dir->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
}

// Holds an entry for every field input, the blank ones too; an unset date is there as an invalid
// QVariant.
QVariantMap CreateDocPage::values() const
{
    QVariantMap out;
    for (const auto& [id, in] : inputs)
        out.insert(id, in->value());
    return out;
}

docgen::Parties CreateDocPage::parties() const
{
    docgen::Parties out;
    for (const auto& [key, box] : party_boxes) {
        const QVariant id = box->currentData();
        // A picker left at «Не выбрано» stays in the map with nullopt, so its key is still
        // present.
        out[key] = id.isValid() && !id.isNull() ? std::optional<std::int64_t>(id.toLongLong()) : std::nullopt;
    }
    return out;
}

// --- the creation run ---

QString CreateDocPage::out_dir_text() const
{
    // Spaces go before the quotes, since an outer space would shield a quote from the second
    // strip: a pasted ` "C:\Docs" ` becomes `C:\Docs`.
    return util::strip(util::strip(out_dir->text()), QStringLiteral("\""));
}

void CreateDocPage::create()
{
    const catalog::DocType* t = current_type();
    if (!t)
        return;
    const QString folder = out_dir_text();
    if (folder.isEmpty()) {
        msg::warn(this, NO_FOLDER);
        return;
    }
    // Remembered before the run starts, so the folder is kept even if the preview is then
    // cancelled.
    ctx.save_ui_settings({ { "create_out_dir", folder.toStdString() } });
    // Bars a second run while this one is under way. It is enabled again by _failed(), by a
    // rejected preview, or by the end of the generation.
    btn_create->setEnabled(false);
    // The file of an earlier run is not this run's outcome.
    notice->hide();

    // Copied out of the widgets here, because the job works without them and the form may be
    // rebuilt while it runs. The catalogue goes along with the type's id, so the two still match
    // if a fetch replaces the current one.
    const QVariantMap vals = values();
    const docgen::Parties chosen = parties();
    const QString type_id = t->id;
    const catalog::CatalogPtr cat = catalog();
    core::Core* core = ctx.core.get();
    QPointer<CreateDocPage> self(this);
    ctx.call(
        [core, cat, type_id, vals, chosen] {
            return std::make_shared<docgen::Prepared>(docgen::prepare(*core, cat, type_id, vals, chosen));
        },
        [self](std::shared_ptr<docgen::Prepared> p) {
            if (self)
                self->_show_preview(std::move(p));
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_failed(e);
        });
}

void CreateDocPage::_show_preview(std::shared_ptr<docgen::Prepared> p)
{
    prepared = p;
    procedural::PreviewItems events;
    for (const docgen::Group& g : p->groups())
        events.push_back(std::make_shared<docgen::Group>(g));
    ProcPreviewDialog::Options options;
    options.hint = PREVIEW_HINT;
    options.db = &ctx.db();
    options.task = expert_mode::task_label(docgen::TASK_TYPE);
    auto* dlg = new ProcPreviewDialog(std::move(events), p->type->title, this, options);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dialog = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg, p](int result) {
        // Cleared at once, since the dialog deletes itself on closing. The captured `p` keeps the
        // prepared data alive until the user has decided.
        dialog = nullptr;
        if (result)
            _generate(p, dlg->expert_consent);
        else
            btn_create->setEnabled(true);
    });
    dlg->open();
}

void CreateDocPage::_generate(std::shared_ptr<docgen::Prepared> p, std::optional<std::int64_t> expert_consent)
{
    const QString label = QStringLiteral("Генерация: ") + p->type->title;
    // The report function holds the context and not the page, because it is still called when the
    // page is gone. The context must therefore outlive the run.
    AppContext* context = &ctx;
    // Every event of a run; emitted from the I/O thread too.
    auto report = [context, label](const char* stage, double stage_percent, double percent, const QString& status,
                      std::optional<QString> message) {
        emit context->progress(tasks::ProgressEvent {
            PROGRESS_ID, QString::fromLatin1(stage), label, stage_percent, percent, status, std::move(message) });
    };
    // The percentages are fixed marks, not measurements: 5 on sending, 30 on a progress event, 70
    // on every delta however many arrive, 100 at the end.
    report("generate", 0, 5, tasks::TaskStatus::RUNNING, QStringLiteral("Отправка данных в нейромодуль"));

    docgen::GenerateOptions options;
    // Folder and mode are read when the preview is accepted, unlike the field values and parties,
    // which were taken in create().
    options.out_dir = util::path_from_qstring(out_dir_text());
    options.mode = mode->currentData().toString();
    options.expert_consent = expert_consent;
    // Captures `report` by value, since events arrive after this function has returned.
    options.on_event = [report](const api::StreamEvent& ev) {
        if (ev.event == "progress")
            report("generate", 0, 30, tasks::TaskStatus::RUNNING, QStringLiteral("Нейромодуль составляет документ"));
        else if (ev.event == "delta")
            report("generate", 0, 70, tasks::TaskStatus::RUNNING, QStringLiteral("Формирование документа"));
    };
    core::Core* core = ctx.core.get();
    QPointer<CreateDocPage> self(this);
    // The outcome reaches the page only while it stands; the task box hears
    // the end of the run either way.
    ctx.bridge->submit(
        io_job([core, p, options] { return docgen::generate(*core, *p, options); }),
        [self, report](docgen::DocResult res) {
            // Reported before the page is tested, so the task box is told of the end even with the
            // page closed.
            report("done", 100, 100, tasks::TaskStatus::DONE, std::nullopt);
            if (!self)
                return;
            self->last_result = res;
            self->btn_create->setEnabled(true);
            // The banner text grows line by line: the notice, then the missing details and the
            // warnings if there are any, and the file's path last.
            QStringList lines { res.notice };
            if (!res.missing_info.isEmpty())
                lines << QStringLiteral("Нужно уточнить: ") + res.missing_info.join(QStringLiteral("; "));
            if (!res.warnings.isEmpty())
                lines << QStringLiteral("Предупреждения: ") + res.warnings.join(QStringLiteral("; "));
            const QString path = util::path_to_qstring(res.path);
            lines << QStringLiteral("Файл: ") + path;
            self->notice->show_text(lines.join(u'\n'), QStringLiteral("warn"));
            self->reload_history();
            if (self->auto_open_docs)
                // The document's program waits for a dialog the user is in.
                msg::after_dialogs(self, [path] {
                    // The try has to sit inside the callback: it may run later, when a handler
                    // around after_dialogs() would no longer be in force.
                    try {
                        open_file(path);
                    } catch (const OpenFileError&) {
                        // The banner and the history name the file.
                    }
                });
        },
        [self, report](std::exception_ptr e) {
            report("generate", 0, 0, tasks::TaskStatus::FAILED, std::nullopt);
            if (!self)
                return;
            // The page is tested again afterwards because _failed() can lead to a message box, and
            // the page may be gone once that returns.
            self->_failed(in_user_words(e));
            if (self)
                self->reload_history();
        });
}

void CreateDocPage::_failed(const std::exception_ptr& error)
{
    // Serves failures of both the preparation and the generation. The button is enabled right away
    // and does not wait for the message, whose text is also made now, so the exception need not be
    // kept.
    btn_create->setEnabled(true);
    // A generation fails in the background: its box waits for a dialog the
    // user is in.
    msg::after_dialogs(this, [this, text = error_text(error)] { msg::error(this, text); });
}

// --- the history ---

void CreateDocPage::reload_history()
{
    // Kept as a member because open_history() finds the file's path in these rows; table and rows
    // are always replaced together here.
    history_rows = repo::list_doc_history(ctx.db(), docgen::MODULE);
    QList<QVariantList> rows;
    QVariantList ids;
    for (const storage::DbRow& r : history_rows) {
        rows.append({ fmt_dt(cell(r, "created_at")), cell(r, "title"), gen_status_label(cell(r, "status")),
            cell(r, "docx_path") });
        // Ids go in the same order as the rows, one for each, so that a selected line leads back
        // to its record.
        ids.append(QVariant::fromValue<qint64>(r.to_int("id")));
    }
    fill_table(history, rows, ids);
}

void CreateDocPage::open_history()
{
    const QVariant id = selected_id(history);
    if (!id.isValid() || id.isNull())
        return;
    // Looked up by id and not by position in the table, so the match does not depend on the order
    // of the lines shown.
    const auto row = std::find_if(history_rows.begin(), history_rows.end(),
        [&](const storage::DbRow& r) { return r.to_int("id") == id.toLongLong(); });
    if (row == history_rows.end())
        return;
    const QString path = cell(*row, "docx_path");
    // A record without a path and one whose file has been moved or deleted get the same warning,
    // before the system is asked to open anything.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        msg::warn(this, NO_FILE);
        return;
    }
    try {
        open_file(path);
    } catch (const OpenFileError& e) {
        // The system refused the file: say why rather than as an internal error.
        msg::warn(this, QStringLiteral("Не удалось открыть файл: ") + e.message());
    }
}

} // namespace verdolina::ui
