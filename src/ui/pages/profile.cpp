/*
 * Builds the settings page for the user's profile, reminder and background settings, and expert
 * mode, and moves values between its widgets and storage. The profile form is written only when
 * save() runs, while the background and expert controls store themselves as soon as they change.
 * load() refills all three groups, and it runs again whenever data_changed announces "profile",
 * which save() itself emits. Filling a widget from code must not look like a user's change, so the
 * loaders block signals or the form listens to signals that only user input raises.
 */
#include "ui/pages/profile.h"

#include "autostart/autostart.h"
#include "expert_mode/expert_mode.h"
#include "ui/app_context.h"
#include "ui/backup_ui.h"
#include "ui/deadlines_ui.h"
#include "ui/expert_ui.h"
#include "ui/pages/connection_card.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/text.h"
#include "ui/platform_words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

// One line edit of the profile form. The key serves both as the name in the stored profile row and
// as the index into `fields`, so changing it here cuts the widget off from values already stored.
struct FieldLabel {
    const char* key;
    const char* label; // UTF-8
};

constexpr FieldLabel PERSONAL[] = {
    { "last_name", "&Фамилия" },
    { "first_name", "&Имя" },
    { "middle_name", "&Отчество" },
    { "phone", "Те&лефон" },
    { "email", "&E-mail" },
    { "address", "Ад&рес" },
};
// Kept apart from PERSONAL because _toggle_advocate() walks this array to enable or disable
// exactly these edits.
constexpr FieldLabel ADVOCATE[] = {
    { "bar_registry_no", "Реестровый номер" },
    { "bar_formation", "Адвокатское образование" },
    { "license_no", "Номер удостоверения" },
};

QFormLayout* form_layout()
{
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(8);
    return form;
}

// Reads a setting as a truth value whatever JSON type it was stored with. Missing and null count
// as false, numbers are true unless zero, and strings, arrays and objects are true unless empty;
// the text "false" is therefore true.
bool json_true(const util::Json& s, const char* key)
{
    auto it = s.find(key);
    if (it == s.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    // empty() on a JSON string reports false even for "", so the text itself has to be tested as
    // well.
    return !it->empty() && !(it->is_string() && it->get<std::string>().empty());
}

} // namespace

// Turns the typed list into distinct day counts from 1 to 60, largest first. Commas, semicolons
// and spaces all separate, and the empty parts between them are skipped: "1; 7 3,7" gives 7, 3, 1.
// One bad part refuses the whole text with nullopt, whereas blank text is valid and gives an empty
// list. Zero is refused because the day of the term has its own checkbox.
std::optional<std::vector<int>> parse_days(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char(','));
    std::vector<int> days;
    for (const QString& raw : t.split(QLatin1Char(','))) {
        const QString part = util::strip(raw);
        if (part.isEmpty())
            continue;
        // Decimal digits only; a digit of another script, a sign or a
        // point is refused.
        bool digits = true;
        for (QChar c : part)
            digits = digits && c >= u'0' && c <= u'9';
        bool ok = false;
        const qlonglong n = part.toLongLong(&ok);
        // A number too long for qlonglong clears `ok`, so it is refused here too; the range check
        // also makes the later cast to int lossless.
        if (!digits || !ok || n < 1 || n > 60)
            return std::nullopt;
        if (std::find(days.begin(), days.end(), n) == days.end())
            days.push_back(static_cast<int>(n));
    }
    // Sorting through reverse iterators puts the smallest value at the back, which leaves the
    // vector in descending order.
    std::sort(days.rbegin(), days.rend());
    return days;
}

ProfilePage::ProfilePage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    QVBoxLayout* outer = page_layout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* work = new QWidget;
    work->setObjectName(QStringLiteral("Workspace"));
    QVBoxLayout* lay = page_layout(work);
    scroll->setWidget(work);
    outer->addWidget(scroll);

    lay->addWidget(title(QStringLiteral("Мой профиль"),
        QStringLiteral("Эти данные подставляются в шапку процессуальных документов. Они хранятся только на этом "
                       "компьютере и не передаются в нейромодуль.")));
    first_run
        = new Banner(QStringLiteral("Заполните профиль — он нужен для шапки документов (представитель, контакты)."),
            QStringLiteral("info"));
    first_run->hide();
    lay->addWidget(first_run);

    auto* card = new Card;
    QFormLayout* form = form_layout();
    for (const FieldLabel& fl : PERSONAL) {
        fields[QString::fromLatin1(fl.key)] = form_edit(form, QString::fromUtf8(fl.label));
        field_order_.push_back(QString::fromLatin1(fl.key));
    }
    advocate = new QCheckBox(QStringLiteral("Я &адвокат"));
    connect(advocate, &QCheckBox::toggled, this, &ProfilePage::_toggle_advocate);
    form->addRow(QStringLiteral("Статус:"), advocate);
    for (const FieldLabel& fl : ADVOCATE) {
        fields[QString::fromLatin1(fl.key)] = form_edit(form, QString::fromUtf8(fl.label));
        field_order_.push_back(QString::fromLatin1(fl.key));
    }
    mode = new QComboBox;
    mode->addItem(QStringLiteral("Стандартный"), QStringLiteral("standard"));
    mode->addItem(QStringLiteral("Глубокий анализ"), QStringLiteral("deep"));
    form->addRow(QStringLiteral("Режим нейромодуля по умолчанию:"), mode);
    card->lay->addLayout(form);
    // textEdited, clicked and activated come from user input only. load() uses setText, setChecked
    // and setCurrentIndex, which don't raise them, so the reload that follows a save leaves the
    // "saved" message standing.
    for (const QString& key : field_order_)
        connect(fields.at(key), &QLineEdit::textEdited, this, [this] { _recheck_status(); });
    connect(advocate, &QCheckBox::clicked, this, [this] { _recheck_status(); });
    connect(mode, &QComboBox::activated, this, [this] { _recheck_status(); });
    status = new Banner(QString(), QStringLiteral("info"));
    status->hide();
    card->lay->addWidget(status);
    btn_save = button(QStringLiteral("&Сохранить"), Primary, [this] { save(); });
    card->lay->addLayout(hrow({ btn_save, nullptr }));
    lay->addWidget(card);

    connection = new ConnectionCard(ctx);
    lay->addWidget(connection);
    lay->addWidget(_background_card());
    backup = new BackupCard(ctx);
    lay->addWidget(backup);
    lay->addWidget(_expert_card());
    lay->addStretch(1);

    // Has to come after both card builders, since load() also fills the widgets they create.
    load();
    connect(&ctx, &AppContext::data_changed, this, &ProfilePage::_data_changed);
}

// Fills the page from the stored profile and settings, replacing whatever was typed but not saved.
// With no stored row each field is blank and the first-run banner shows; a value that isn't text
// also shows as blank.
void ProfilePage::load()
{
    const auto stored = repo::get_profile(ctx.db());
    const storage::DbRow profile = stored.value_or(storage::DbRow());
    for (const QString& key : field_order_) {
        const storage::DbValue* v = profile.find(key);
        fields.at(key)->setText(v && v->is_text() ? v->to_text() : QString());
    }
    const storage::DbValue* adv = profile.find("is_advocate");
    advocate->setChecked(adv && adv->is_int() && adv->to_int() != 0);
    // Called directly because setChecked() emits toggled only on a change: a box that was already
    // clear would otherwise leave the advocate fields enabled on first load.
    _toggle_advocate(advocate->isChecked());
    const int m = mode->findData(ctx.core->settings->get().mode);
    // findData() gives -1 for a mode the list doesn't have; the first entry is then selected.
    mode->setCurrentIndex(m < 0 ? 0 : m);
    first_run->setVisible(!stored.has_value());
    load_background();
    load_expert();
}

// Checks the form, stores the profile and the default mode, then tells the rest of the program.
// Nothing is written until _profile_problem() passes. The advocate fields are stored even when the
// box is clear, because disabling them keeps their text.
void ProfilePage::save()
{
    storage::DbRow record;
    for (const QString& key : field_order_) {
        const QString v = util::strip(fields.at(key)->text());
        record.set(key, v.isEmpty() ? storage::DbValue() : storage::DbValue(v));
    }
    record.set(QStringLiteral("is_advocate"), advocate->isChecked());
    if (const std::optional<QString> problem = _profile_problem()) {
        status->show_text(*problem, QStringLiteral("danger"));
        return;
    }
    repo::save_profile(ctx.db(), record);
    ctx.set_mode(mode->currentData().toString());
    first_run->hide();
    status->show_text(QStringLiteral("Профиль сохранён."), QStringLiteral("info"));
    // Comes after both writes, because the signal leads back into load(), which rereads the stored
    // row and shows the trimmed values.
    emit ctx.data_changed(QStringLiteral("profile"));
}

// Returns the first problem only, in the order name, e-mail, phone, or nullopt when the form can
// be saved. Values are trimmed first, so a name of spaces counts as missing. E-mail and phone may
// be blank.
std::optional<QString> ProfilePage::_profile_problem() const
{
    auto value = [this](const char* key) { return util::strip(fields.at(QString::fromLatin1(key))->text()); };
    if (value("last_name").isEmpty() || value("first_name").isEmpty())
        return QStringLiteral("Укажите хотя бы фамилию и имя.");
    // Both go into document headers as they are: what cannot be an address
    // or a number is refused rather than printed.
    const QString email = value("email");
    if (!email.isEmpty() && !email.contains(u'@'))
        return QStringLiteral("E-mail указан неверно: в адресе нет знака «@».");
    const QString phone = value("phone");
    if (!phone.isEmpty() && std::none_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("Телефон указан неверно: в номере нет цифр.");
    return std::nullopt;
}

// Takes down a message the latest edit has made untrue. A "saved" notice goes at the first edit. A
// refusal stays while the same problem remains: with both names missing, typing the surname keeps
// it and typing the first name removes it. If a different problem is now first, the old text is
// hidden and the new one waits for the next save.
void ProfilePage::_recheck_status()
{
    if (status->isHidden())
        return;
    const bool saved = status->property("kind").toString() == QLatin1String("info");
    if (saved || _profile_problem() != status->text())
        status->hide();
}

// The confirmation of a save doesn't outlast leaving the page, while a refusal is still there on
// return.
void ProfilePage::hideEvent(QHideEvent* event)
{
    if (status->property("kind").toString() == QLatin1String("info"))
        status->hide();
    QWidget::hideEvent(event);
}

void ProfilePage::_toggle_advocate(bool on)
{
    for (const FieldLabel& fl : ADVOCATE)
        fields.at(QString::fromLatin1(fl.key))->setEnabled(on);
}

void ProfilePage::_data_changed(const QString& what)
{
    if (what == QLatin1String("profile"))
        load();
}

// --- reminders and work in the background ---

Card* ProfilePage::_background_card()
{
    auto* card = new Card;
    card->lay->addWidget(section(QStringLiteral("Напоминания о сроках и работа в фоне")));
    QFormLayout* form = form_layout();

    remind = new QCheckBox(
        QStringLiteral("&Напоминать о процессуальных сроках\n(уведомление в трее и плашка в программе)"));
    form->addRow(QStringLiteral("Напоминания:"), remind);

    remind_days = new QLineEdit;
    remind_days->setPlaceholderText(QStringLiteral("7, 3, 1"));
    remind_days->setAccessibleName(QStringLiteral("За сколько дней напоминать"));
    remind_days->setMaximumWidth(160);
    remind_today = new QCheckBox(QStringLiteral("и в &день срока"));
    form->addRow(QStringLiteral("За сколько дней:"), hrow({ remind_days, remind_today }, false, true));

    claim_days = new QSpinBox;
    deadlines_ui::style_spin(claim_days);
    claim_days->setRange(1, 365);
    claim_days->setSuffix(QStringLiteral(" дн."));
    claim_days->setToolTip(
        QStringLiteral("Ч. 5 ст. 4 АПК РФ — 30 календарных дней, если договором не установлен иной срок"));
    form->addRow(QStringLiteral("Ответ на претензию\nпо умолчанию:"), hrow({ claim_days }, false, true));

    close_to_tray = new QCheckBox(QStringLiteral(
        "Сворачивать в &трей при закрытии окна\n(напоминания и наблюдение за папками продолжают работать)"));
    form->addRow(QStringLiteral("Работа в фоне:"), close_to_tray);
    autostart = new QCheckBox(platform_words::autostart_option());
    form->addRow(QString(), autostart);
    card->lay->addLayout(form);

    bg_status = new Banner(QString(), QStringLiteral("info"));
    bg_status->hide();
    card->lay->addWidget(bg_status);

    // Connected last: setRange() above has already moved the spin box from 0 to 1, and
    // save_background() reads all six widgets, so an earlier connection could run it before they
    // exist.
    for (QCheckBox* box : { remind, remind_today, close_to_tray, autostart })
        connect(box, &QCheckBox::toggled, this, [this] { save_background(); });
    // editingFinished waits for Enter or loss of focus, so a half-typed list isn't parsed at every
    // key.
    connect(remind_days, &QLineEdit::editingFinished, this, [this] { save_background(); });
    connect(claim_days, &QSpinBox::valueChanged, this, [this] { save_background(); });
    return card;
}

// Shows the stored settings without saving them back. The stored day list is split between two
// widgets: 7, 3, 1, 0 becomes the text "7, 3, 1" plus the ticked box for the day itself, and
// negative entries are dropped. The settings must contain `remind_days` and `claim_days`, as both
// are read without a check for presence.
void ProfilePage::load_background()
{
    const util::Json s = deadlines_ui::settings(ctx);
    {
        // Without the blockers the first setter that changes a value would call save_background()
        // and write a half-loaded form over the stored settings.
        const QSignalBlocker b1(remind), b2(remind_today), b3(close_to_tray), b4(autostart), b5(remind_days),
            b6(claim_days);
        remind->setChecked(json_true(s, "remind_enabled"));
        QStringList shown;
        bool today = false;
        for (const auto& d : s["remind_days"]) {
            const long long n = d.get<long long>();
            if (n > 0)
                shown << QString::number(n);
            else if (n == 0)
                today = true;
        }
        remind_days->setText(shown.join(QStringLiteral(", ")));
        remind_today->setChecked(today);
        const long long claim = s["claim_days"].get<long long>();
        claim_days->setValue(static_cast<int>(std::clamp<long long>(claim, 1, 365)));
        close_to_tray->setChecked(json_true(s, "close_to_tray"));
        autostart->setChecked(json_true(s, "autostart"));
    }
    remind_days->setEnabled(remind->isChecked());
    remind_today->setEnabled(remind->isChecked());
}

// Stores all six controls as one set, so an unreadable day list stops the save for the checkboxes
// too.
void ProfilePage::save_background()
{
    auto days = parse_days(remind_days->text());
    if (!days) {
        bg_status->show_text(
            QStringLiteral("Укажите дни через запятую, например: 7, 3, 1 (от 1 до 60)."), QStringLiteral("danger"));
        return;
    }
    // parse_days() never yields 0, so this can't make a duplicate, and appending it keeps the
    // descending order.
    if (remind_today->isChecked())
        days->push_back(0);
    const util::Json prev = deadlines_ui::settings(ctx);
    util::Json values = {
        { "remind_enabled", remind->isChecked() },
        { "remind_days", *days },
        { "claim_days", claim_days->value() },
        { "close_to_tray", close_to_tray->isChecked() },
        { "autostart", autostart->isChecked() },
    };
    QString outcome = QStringLiteral("Настройки сохранены.");
    QString kind = QStringLiteral("info");
    const bool was = json_true(prev, "autostart");
    // The system is asked only when the box differs from the stored value. On failure the old
    // value goes back into both the record and the box, and the other settings are still saved.
    // The blocker keeps that reset from starting a second save.
    if (autostart->isChecked() != was && !autostart::set_enabled(autostart->isChecked())) {
        values["autostart"] = was;
        const QSignalBlocker block(autostart);
        autostart->setChecked(was);
        outcome = platform_words::autostart_failed();
        kind = QStringLiteral("warn");
    }
    deadlines_ui::save_settings(ctx, values);
    remind_days->setEnabled(remind->isChecked());
    remind_today->setEnabled(remind->isChecked());
    bg_status->show_text(outcome, kind);
    emit ctx.data_changed(QStringLiteral("deadlines"));
    emit background_changed();
}

// --- expert mode ---

Card* ProfilePage::_expert_card()
{
    auto* card = new Card;
    card->lay->addWidget(section(QStringLiteral("Режим эксперта: отправка без обезличивания")));
    auto* hint = new QLabel(QStringLiteral("По умолчанию всё, что уходит в нейромодуль, обезличивается. В режиме "
                                           "эксперта в окне предпросмотра появляется кнопка «")
        + expert_ui::BUTTON_TEXT + QStringLiteral("». Каждая такая отправка подтверждается вводом слова «")
        + expert_mode::CONFIRM_WORD
        + QStringLiteral("» и записывается в журнал согласий на этом компьютере (без текстов документов)."));
    hint->setObjectName(QStringLiteral("PageHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    card->lay->addWidget(hint);
    expert = new QCheckBox(QStringLiteral("Разрешить отправку без обезличивания (режим &эксперта)"));
    connect(expert, &QCheckBox::toggled, this, &ProfilePage::_toggle_expert);
    card->lay->addWidget(expert);
    expert_status = new Banner(QString(), QStringLiteral("warn"));
    expert_status->hide();
    card->lay->addWidget(expert_status);
    btn_journal = button(QStringLiteral("&Журнал согласий…"), [this] { open_journal(); });
    card->lay->addLayout(hrow({ btn_journal }, false, true));
    return card;
}

void ProfilePage::load_expert()
{
    const bool on = expert_mode::is_enabled(ctx.db());
    {
        // A plain setChecked(true) would reach _toggle_expert() and ask for confirmation each time
        // the page loads. With the signal blocked, the banner has to be updated separately below.
        const QSignalBlocker block(expert);
        expert->setChecked(on);
    }
    _expert_banner(on);
}

void ProfilePage::_expert_banner(bool on)
{
    if (on)
        expert_status->show_text(QStringLiteral("Режим эксперта включён: в окнах предпросмотра доступна отправка без "
                                                "обезличивания (с повторным подтверждением)."),
            QStringLiteral("warn"));
    else
        expert_status->hide();
}

// Switching on needs the user's agreement in ask_enable(); switching off takes effect at once. On
// refusal the box is cleared with signals blocked, so the method isn't entered again and the
// stored flag isn't touched.
void ProfilePage::_toggle_expert(bool on)
{
    if (on && !expert_ui::ask_enable(this, ctx.db())) {
        const QSignalBlocker block(expert);
        expert->setChecked(false);
        return;
    }
    expert_mode::set_enabled(ctx.db(), on);
    _expert_banner(on);
}

void ProfilePage::open_journal()
{
    auto* dlg = new expert_ui::JournalDialog(ctx.db(), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    journal_dialog = dlg;
    // open() returns immediately while the dialog stays up, which is why it lives on the heap and
    // deletes itself on closing.
    dlg->open();
}

} // namespace verdolina::ui
