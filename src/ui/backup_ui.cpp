/*
 * Lets the user make and restore password-encrypted copies of the program's data from one card.
 * Modal dialogs collect a path and a password, ctx.call takes the long work with a success and an
 * error callback, and the callbacks end the busy state and fill the status banner. Restoring takes
 * two such jobs, one reading the copy's description and one replacing the data, with the user's
 * confirmation between them. The busy flag turns away a second start while a job runs, and
 * QPointer guards cover a card destroyed before its outcome arrives.
 */
#include "ui/backup_ui.h"

#include "backup/create.h"
#include "backup/read.h"
#include "backup/restore.h"
#include "backup/settings.h"
#include "config/settings.h"
#include "storage/schema.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace verdolina::ui {

namespace {

QString n(std::int64_t v)
{
    return QString::number(v);
}

// The number of cases of a copy as the user counts them: the case list
// leaves out service cases (the hidden ones of contract reviews and unsaved
// analyses), so those are named apart. The live database tells how many of
// them there are; it holds what the copy holds just after a copy is made or
// restored.
QString cases_count(storage::Database& db, std::int64_t total)
{
    const auto row = db.query_one("SELECT count(*) AS n FROM cases WHERE in_list=0");
    // The live count is capped by the copy's total so that the part never exceeds the whole: 15
    // service cases against a total of 12 give 12. A missing row counts as 0, and then the total
    // is shown alone. The total itself is not reduced: 40 with 3 service cases reads as 40, of
    // which 3.
    const std::int64_t service = std::min(row ? row->to_int("n") : 0, total);
    if (service <= 0)
        return n(total);
    return n(total) + QStringLiteral(" (из них служебных: ") + n(service) + u')';
}

} // namespace

// One dialog serves both directions. In create mode it asks for the password twice and offers the
// results option; otherwise it shows a single password field. All the widgets exist in both modes,
// so accept() and ask_password() can use them without null checks.
PasswordDialog::PasswordDialog(bool create_mode, bool include_results, QWidget* parent)
    : QDialog(parent)
    , create(create_mode)
{
    setWindowTitle(QStringLiteral("Пароль резервной копии"));
    setMinimumWidth(520);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 18);
    lay->setSpacing(10);
    lay->addWidget(
        section(create ? QStringLiteral("Создание резервной копии") : QStringLiteral("Восстановление из копии")));
    lay->addWidget(hint_label(create
            ? QStringLiteral("Копия шифруется этим паролем (AES-256). Без пароля восстановить данные невозможно — "
                             "сохраните его в надёжном месте. Пароль понадобится и на другом компьютере.")
            : QStringLiteral("Введите пароль, заданный при создании копии.")));
    password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Пароль"));
    repeat = new QLineEdit;
    repeat->setEchoMode(QLineEdit::Password);
    repeat->setAccessibleName(QStringLiteral("Повтор пароля"));
    include = new QCheckBox(QStringLiteral("Включить файлы результатов (документы Word, отчёты)"));
    include->setChecked(include_results);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Пароль:"), password);
    if (create) {
        form->addRow(QStringLiteral("П&овтор:"), repeat);
        form->addRow(QString(), include);
    } else {
        // Outside create mode these two fields never enter the form layout, which would have given
        // them a parent. They are parented by hand so that the dialog still owns and deletes them,
        // and hidden so that they do not appear over its content.
        repeat->setParent(this);
        repeat->hide();
        include->setParent(this);
        include->hide();
    }
    lay->addLayout(form);
    error = new Banner(QString(), QStringLiteral("danger"));
    error->hide();
    lay->addWidget(error);
    btn_ok
        = button(create ? QStringLiteral("&Создать копию") : QStringLiteral("&Далее"), Primary, [this] { accept(); });
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("Отмена"), [this] { reject(); }), btn_ok }));
}

// Closes the dialog only when the input passes; otherwise the reason goes to the banner and the
// dialog stays open with what was typed. The minimum length and the repeat are checked only for a
// new copy. For an existing one any non-empty password is let through, and reading the copy
// decides whether it fits.
void PasswordDialog::accept()
{
    const QString text = password->text();
    QString message;
    if (create) {
        // Length is counted in code points, not in QString's UTF-16 units, so a character outside
        // the basic plane, such as an emoji, counts once instead of twice.
        if (util::code_points(text) < backup::MIN_PASSWORD)
            message = backup::password_length_text();
        else if (text != repeat->text())
            message = QStringLiteral("Пароли не совпадают.");
    } else if (text.isEmpty()) {
        message = QStringLiteral("Введите пароль.");
    }
    if (!message.isEmpty()) {
        error->show_text(message, QStringLiteral("danger"));
        adjustSize();
        return;
    }
    QDialog::accept();
}

// Returns nothing when the dialog is dismissed, so callers can tell that from an answer. The flag
// in the pair is the state of the results checkbox; with create false the checkbox is hidden, the
// flag is just the value passed in, and restore_backup() ignores it.
std::optional<std::pair<QString, bool>> ask_password(QWidget* parent, bool create, bool include_results)
{
    PasswordDialog dlg(create, include_results, parent);
    if (msg::run_modal(&dlg) != QDialog::Accepted)
        return std::nullopt;
    return std::pair { dlg.password->text(), dlg.include->isChecked() };
}

QString pick_save_path(QWidget* parent, const QString& start)
{
    return msg::save_file(parent, QStringLiteral("Сохранить резервную копию"), start, FILTER);
}

QString pick_open_path(QWidget* parent, const QString& start)
{
    return msg::open_file(parent, QStringLiteral("Восстановить из резервной копии"), start, FILTER);
}

// Brings the running program in line with the database that a restore has just replaced: settings
// first, then the server address, then the screens through data_changed. It can open a question,
// so it belongs on the GUI thread.
void reload_after_restore(AppContext& ctx, QWidget* parent)
{
    core::Core& core = *ctx.core;
    const util::Json stored = core.db->get_setting(QStringLiteral("app"));
    const config::Settings fresh = config::Settings::from_json(core::json_or_none(stored));
    // Must be read before the update below, which overwrites the whole settings object, address
    // included; afterwards there would be nothing to compare with or to go back to.
    const QString before = core.settings->snapshot()->api_base_url;
    core.settings->update([&](config::Settings& s) { s = fresh; });
    if (fresh.api_base_url != before) {
        // The archive may come from an installation that spoke to another
        // server: sending this computer's token there needs the user's word.
        const bool use = msg::ask(parent,
            QStringLiteral("Копия содержит другой адрес сервера: ") + fresh.api_base_url
                + (ctx.signed_in() ? QStringLiteral(". Для другого адреса нужен новый вход. Выйти и сменить адрес?")
                                   : QStringLiteral(". Использовать его?")),
            QStringLiteral("Восстановление из копии"));
        bool applied = false;
        if (use) {
            try {
                ctx.set_api_url(fresh.api_base_url);
                applied = true;
            } catch (const config::InvalidApiUrl&) {
            } catch (const std::filesystem::filesystem_error&) {
                // The old sign-in's file stays: so does the old address.
            }
        }
        // Reached with applied false when the user declined or when set_api_url threw one of the
        // two handled exceptions. Only the address goes back to its earlier value; the other
        // settings from the copy stay in force.
        if (!applied) {
            core.settings->update([&](config::Settings& s) { s.api_base_url = before; });
            core.save_settings();
        }
    }
    // "restored" last: the screens that follow a background task by its id
    // drop it, as the id may name another task of the restored data.
    for (const char* kind : { "cases", "parties", "profile", "history", "deadlines", "backup", "restored" })
        emit ctx.data_changed(QString::fromLatin1(kind));
}

BackupCard::BackupCard(AppContext& context, QWidget* parent)
    : Card(parent)
    , ctx(context)
{
    relay = new BackupRelay(this);
    // The job emits this signal through the relay instead of touching widgets. With Qt's default
    // connection type, an emission from another thread is queued and on_progress runs in the
    // card's own thread.
    connect(relay, &BackupRelay::progress, this, &BackupCard::on_progress);
    lay->addWidget(section(QStringLiteral("Резервная копия")));
    lay->addWidget(hint_label(QStringLiteral(
        "Зашифрованная паролем копия всех данных программы: дела, события, документы и их тексты, словари "
        "обезличивания, профиль, справочник сторон, история и настройки. Копию можно восстановить на другом "
        "компьютере. Кэш страниц и модели распознавания речи не копируются.")));
    reminder = new Banner(QString(), QStringLiteral("warn"));
    reminder->hide();
    lay->addWidget(reminder);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(8);
    last = new QLabel;
    form->addRow(QStringLiteral("Последняя копия:"), last);
    remind_days = new QSpinBox;
    deadlines_ui::style_spin(remind_days);
    remind_days->setRange(0, 365);
    remind_days->setSingleStep(1);
    remind_days->setSuffix(QStringLiteral(" дн."));
    // Qt shows the special text at the spin box's minimum, so 0 reads as "do not remind" and is an
    // ordinary stored value.
    remind_days->setSpecialValueText(QStringLiteral("не напоминать"));
    remind_days->setAccessibleName(QStringLiteral("Напоминать о копии каждые, дней"));
    connect(remind_days, &QSpinBox::valueChanged, this, &BackupCard::save_days);
    form->addRow(QStringLiteral("Напоминать о копии каждые:"), hrow({ remind_days }, false, true));
    lay->addLayout(form);
    btn_create = button(QStringLiteral("Создать &копию…"), Primary, [this] { create_backup(); });
    btn_restore = button(QStringLiteral("&Восстановить из копии…"), [this] { restore_backup(); });
    lay->addLayout(hrow({ btn_create, btn_restore }, false, true));
    bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->hide();
    lay->addWidget(bar);
    stage = new QLabel;
    stage->setObjectName(QStringLiteral("PageHint"));
    stage->hide();
    lay->addWidget(stage);
    status = new Banner(QString(), QStringLiteral("info"));
    status->hide();
    lay->addWidget(status);
    // Any change of kind "backup" refreshes the card, including those it emits itself from
    // save_days() and created(), and the one from reload_after_restore(). Naming this as the
    // receiver ends the connection with the card.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("backup"))
            load();
    });
    // Comes last because load() writes to the reminder, the date label and the spin box, which
    // must all exist by then.
    load();
}

void BackupCard::load()
{
    storage::Database& db = ctx.db();
    const util::Json s = backup::backup_settings(db);
    const std::optional<QDateTime> at = backup::last_backup(db);
    last->setText(at ? fmt_dt(util::get_string(s, "last_at")) : QStringLiteral("ещё не создавалась"));
    {
        // Without the blocker, showing a stored value would fire valueChanged, and save_days()
        // would write it back and emit data_changed, which leads here again.
        const QSignalBlocker block(remind_days);
        std::int64_t days = 0;
        if (auto it = s.find("remind_days"); it != s.end() && backup::detail::truthy(*it))
            days = backup::detail::to_int(*it).value_or(0);
        // A missing, falsy or unconvertible setting has become 0 by now. The clamp works on 64
        // bits before the narrowing cast, so an oversized number cannot wrap: 400 shows as 365 and
        // -5 as 0.
        remind_days->setValue(static_cast<int>(std::clamp<std::int64_t>(days, 0, 365)));
    }
    if (!backup::reminder_due(db)) {
        reminder->hide();
        return;
    }
    const QString tail
        = QStringLiteral("Рекомендуем регулярно создавать копию и хранить её отдельно от компьютера (флешка, облако).");
    if (at)
        reminder->show_text(QStringLiteral("Последней копии ")
                + n(backup::whole_days(*at, QDateTime::currentDateTimeUtc())) + QStringLiteral(" дн. ") + tail,
            QStringLiteral("warn"));
    else
        reminder->show_text(QStringLiteral("Резервная копия ещё не создавалась. ") + tail, QStringLiteral("warn"));
}

void BackupCard::save_days(int value)
{
    backup::save_backup_settings(ctx.db(), util::Json { { "remind_days", value } });
    emit ctx.data_changed(QStringLiteral("backup"));
}

// Switches the card between idle and running, and resets the progress bar and stage text both
// ways. Starting hides the previous result; finishing leaves the banner alone, so callers end the
// busy state first and then show their message.
void BackupCard::set_busy(bool on, const QString& text)
{
    busy = on;
    btn_create->setEnabled(!on);
    btn_restore->setEnabled(!on);
    bar->setVisible(on);
    stage->setVisible(on);
    bar->setValue(0);
    stage->setText(text);
    if (on)
        status->hide();
}

void BackupCard::on_progress(double frac, const QString& text)
{
    // Progress reports are queued, so one may arrive after the job's outcome has ended the busy
    // state; it is dropped.
    if (!busy)
        return;
    // The bar counts in thousandths: 0.4567 becomes 456, and a fraction above 1 stops at 1000.
    bar->setValue(static_cast<int>(std::clamp(frac, 0.0, 1.0) * 1000.0));
    stage->setText(text);
}

// The folder of the last copy may have been removed or sat on a detached drive, so it is used only
// if it is still a directory. Otherwise the Documents folder under the home directory is proposed,
// without a check that it exists.
QString BackupCard::start_dir() const
{
    const QString dir = util::get_string(ctx.ui_settings(), "backup_dir");
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return dir;
    return QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
}

// Asks for the file, then for the password, and returns at either step without changing anything
// if the user cancels. Only then is the job started; its outcome comes back in created() or
// failed().
void BackupCard::create_backup()
{
    if (busy)
        return;
    const QString path = pick_save_path(this, QDir(start_dir()).filePath(backup::default_name()));
    if (path.isEmpty())
        return;
    const util::Json s = backup::backup_settings(ctx.db());
    const auto inc = s.find("include_results");
    // The results option starts checked when the setting was never stored; a stored value decides
    // otherwise.
    const auto answer = ask_password(this, true, inc == s.end() || backup::detail::truthy(*inc));
    if (!answer)
        return;
    // Saved only after both dialogs were accepted, so a cancelled attempt does not move the
    // default folder. Only the directory is kept, and start_dir() reads it back.
    ctx.save_ui_settings(util::Json { { "backup_dir", QFileInfo(path).absolutePath().toStdString() } });
    // The job captures the core by raw pointer, not the card, so it does not depend on the card's
    // lifetime, but the core has to outlive the job.
    core::Core* core = ctx.core.get();
    set_busy(true, QStringLiteral("Подготовка"));
    QPointer<BackupRelay> r(relay);
    const QString password = answer->first;
    const bool include = answer->second;
    QPointer<BackupCard> self(this);
    ctx.call(
        [core, path, password, include, r] {
            backup::CreateOptions opts;
            opts.include_results = include;
            opts.progress = [r](double f, const QString& t) {
                if (r)
                    emit r->progress(f, t);
            };
            return backup::create_backup(
                util::path_from_qstring(path), password, *core->db, *core->cipher, core->paths, opts);
        },
        [self](backup::BackupInfo info) {
            if (self)
                self->created(info);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->failed(e);
        });
}

// The live database still matches the new copy here, which is what cases_count() relies on. The
// closing signal makes load() show the new date and reconsider the reminder.
void BackupCard::created(const backup::BackupInfo& info)
{
    set_busy(false);
    QString text = QStringLiteral("Копия создана: ") + QDir::toNativeSeparators(util::path_to_qstring(info.path))
        + QStringLiteral("\nДел: ") + cases_count(ctx.db(), info.cases()) + QStringLiteral(", документов: ")
        + n(info.documents());
    if (info.include_results)
        text += QStringLiteral(", файлов результатов: ") + n(info.result_files());
    text += QStringLiteral(". Храните копию и пароль отдельно от компьютера.");
    status->show_text(text, QStringLiteral("info"));
    emit ctx.data_changed(QStringLiteral("backup"));
}

// Rethrows the stored exception so that it can be sorted by type: a BackupError brings its own
// message, and anything else is worded by error_text(). The pointer must not be null, since
// rethrowing a null one is undefined.
void BackupCard::failed(const std::exception_ptr& exc)
{
    set_busy(false);
    QString text;
    try {
        std::rethrow_exception(exc);
    } catch (const backup::BackupError& e) {
        text = e.message();
    } catch (...) {
        text = error_text(std::current_exception());
    }
    status->show_text(text, QStringLiteral("danger"));
}

// Not a plain query: when background work is running it also shows a warning, so callers simply
// return on true.
bool BackupCard::background_is_busy()
{
    if (!ctx.background_busy())
        return false;
    msg::warn(this, BACKGROUND_BUSY_TEXT);
    return true;
}

void BackupCard::restore_backup()
{
    // The card's own job is tested first, so a repeated request during it is ignored silently,
    // with no warning box.
    if (busy || background_is_busy())
        return;
    const QString path = pick_open_path(this, start_dir());
    if (path.isEmpty())
        return;
    const auto answer = ask_password(this, false);
    if (!answer)
        return;
    const QString password = answer->first;
    set_busy(true, QStringLiteral("Проверка пароля"));
    QPointer<BackupCard> self(this);
    // This first job only reads the copy's description with the given password. A failure ends in
    // failed() before the user is asked to give up the current data. The password travels on in
    // the callback because the second job needs it again.
    ctx.call([path, password] { return backup::read_info(util::path_from_qstring(path), password); },
        [self, password](backup::BackupInfo info) {
            if (self)
                self->confirm_restore(info, password);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->failed(e);
        });
}

void BackupCard::confirm_restore(const backup::BackupInfo& info, const QString& password)
{
    set_busy(false);
    // Plain totals are used here rather than cases_count(), because the live database still holds
    // the current data and its service cases say nothing about the copy.
    QString text = QStringLiteral("Копия от ") + fmt_dt(info.created_at) + QStringLiteral(": дел — ") + n(info.cases())
        + QStringLiteral(", документов — ") + n(info.documents());
    if (info.include_results)
        text += QStringLiteral(", файлов результатов: ") + n(info.result_files());
    text
        += QStringLiteral(".\n\nВСЕ текущие данные программы на этом компьютере будут заменены данными из копии. Перед "
                          "восстановлением текущая база будет автоматически сохранена в папку данных программы "
                          "(backups).");
    if (info.schema_version < storage::SCHEMA_VERSION)
        text += QStringLiteral("\n\nКопия создана версией ") + info.app_version
            + QStringLiteral(" — после восстановления структура данных будет обновлена автоматически.");
    text += QStringLiteral("\n\nВосстановить?");
    if (!msg::ask(this, text, QStringLiteral("Восстановление из копии")))
        return;
    // Asked again because background work may have started since restore_backup() checked, while
    // the dialogs were open and the copy was being read.
    if (background_is_busy())
        return;
    core::Core* core = ctx.core.get();
    set_busy(true, QStringLiteral("Восстановление"));
    // Each pause needs its matching release. restored() and restore_failed() do it while the card
    // lives; if the card is gone, the callbacks do it themselves.
    ctx.pause_retry(true);
    QPointer<BackupRelay> r(relay);
    QPointer<BackupCard> self(this);
    // The callbacks need the context exactly when the card no longer exists, and then its ctx
    // member cannot be reached, so the pointer is taken now.
    AppContext* context = &ctx;
    const std::filesystem::path src = info.path;
    ctx.call(
        [core, src, password, r] {
            return backup::restore_backup(
                src, password, *core->db, *core->cipher, core->paths, [r](double f, const QString& t) {
                    if (r)
                        emit r->progress(f, t);
                });
        },
        [self, context](backup::RestoreResult res) {
            if (self)
                self->restored(res);
            else
                context->pause_retry(false);
        },
        [self, context](std::exception_ptr e) {
            if (self)
                self->restore_failed(e);
            else
                context->pause_retry(false);
        });
}

// Settings and screens are reloaded before the summary is composed. By now the live database holds
// the copy's cases, so cases_count() can tell the service ones apart. Lines about files, moved
// documents, stopped tasks and the saved earlier data appear only when there is something to
// report.
void BackupCard::restored(const backup::RestoreResult& res)
{
    ctx.pause_retry(false);
    set_busy(false);
    reload_after_restore(ctx, this);
    QStringList lines;
    lines << QStringLiteral("Данные восстановлены из копии от ") + fmt_dt(res.info.created_at)
            + QStringLiteral(": дел — ") + cases_count(ctx.db(), res.info.cases()) + QStringLiteral(", документов — ")
            + n(res.info.documents()) + u'.';
    if (res.files_restored > 0)
        lines << QStringLiteral("Восстановлено файлов: ") + n(res.files_restored) + u'.';
    if (!res.relocated.isEmpty())
        lines << QStringLiteral("Часть документов восстановлена в папку данных программы (results\\restored): исходные "
                                "папки на этом компьютере не найдены.");
    if (res.tasks_stopped > 0)
        lines << QStringLiteral("Незавершённые задачи из копии остановлены: ") + n(res.tasks_stopped)
                + QStringLiteral(" — запустите их заново.");
    if (res.autocopy)
        lines << QStringLiteral("Прежние данные сохранены: ")
                + QDir::toNativeSeparators(util::path_to_qstring(*res.autocopy));
    status->show_text(lines.join(u'\n'), QStringLiteral("info"));
}

// Lifts the pause on retries, which failed() does not do because it also serves copy creation and
// the password check, where nothing was paused.
void BackupCard::restore_failed(const std::exception_ptr& exc)
{
    ctx.pause_retry(false);
    failed(exc);
}

} // namespace verdolina::ui
