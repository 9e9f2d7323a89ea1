/*
 * Takes a court act through three pages of a stacked widget: the form, an editable anonymised
 * preview and the server's verdict. next_step() validates the requisites and gets the text from
 * the paste box, a direct file read or an extraction task. All three routes meet in _have_text(),
 * which anonymises the text and leads to _show_preview(). send() checks the edited preview for
 * leaks once more, builds the request body and submits it on the upload flow instead of the
 * dialog. The members extract_task and closed decide which late signals and replies still count.
 */
#include "ui/pages/practice/add_act_dialog.h"

#include "api/worker_client.h"
#include "core/core.h"
#include "practice/act.h"
#include "practice/html.h"
#include "practice/store.h"
#include "practice/submit.h"
#include "tasks/expert_extract.h"
#include "tasks/queue.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/practice/act_upload_flow.h"
#include "ui/pages/practice/common.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/value_forms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

namespace verdolina::ui {

namespace {

const QString FORM_HINT = QStringLiteral(
    "Скачайте акт с сайта суда (например, из картотеки арбитражных дел kad.arbitr.ru или из ГАС «Правосудие») и "
    "добавьте файл или вставьте текст. Перед отправкой текст обезличивается, и вы проверите его в предпросмотре. "
    "Акт попадёт в общий индекс с пометкой «не проверено». Сама программа сайты судов не открывает.");
const QString PREVIEW_HINT = QStringLiteral(
    "Так акт будет опубликован в общем индексе судебной практики. Персональные данные заменены условными "
    "обозначениями ([ФИО-1], [ОРГ-1]…). Если что-то осталось — исправьте прямо в тексте.");
const QString EXTRACTING_TEXT
    = QStringLiteral("Извлекаем текст акта… Для сканов программа спросит согласие на распознавание.");
const QString ANONYMIZING_TEXT = QStringLiteral("Обезличиваем текст акта…");
const QString NO_FILE_TEXT = QStringLiteral("Выберите файл судебного акта или вставьте текст.");
const QString EMPTY_EXTRACT_TEXT = QStringLiteral("В файле не найден текст (возможно, отказано в распознавании скана).");
const QString NO_RESULT_ERROR = QStringLiteral("сервер не вернул результат");
const QString STORED_LOCAL_TEXT
    = QStringLiteral("Акт добавлен в практику дела. Полный текст с реальными данными хранится только на этом "
                     "компьютере; нейромодулю передаётся обезличенная выдержка.");
const QString UNBOUND_LOCAL_TEXT = QStringLiteral(
    "Акт не привязан к делу: чтобы использовать его в документах, откройте «Судебную практику» из карточки дела.");

// Separates failures the user can act on, a bad value or an operating system error, from all
// others, which the callers rethrow instead of showing in a banner.
bool is_user_error(const std::exception& e)
{
    const ErrorKind kind = error_facts(e).kind;
    return kind == ErrorKind::Value || kind == ErrorKind::OS;
}

// A chosen file that could not be read or copied, named as the user knows it.
QString unreadable_text(const std::filesystem::filesystem_error& e)
{
    // Shows the bare file name of the first path in the error, not the whole path.
    return QStringLiteral("Не удалось прочитать файл «") + util::path_to_qstring(e.path1().filename())
        + QStringLiteral("». Проверьте, что он существует и доступен, и повторите попытку.");
}

// A plain-text editor in which Tab moves the focus on.
QPlainTextEdit* text_editor()
{
    auto* edit = new QPlainTextEdit;
    edit->setTabChangesFocus(true);
    return edit;
}

void set_primary(QPushButton* b, bool on)
{
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes. Unpolishing and polishing the button makes the style apply the new value
    // at once.
    b->setProperty("primary", on);
    b->style()->unpolish(b);
    b->style()->polish(b);
}

} // namespace

// What a send needs to keep the act in the case: a copy taken when the
// send starts, so that a reply after the dialog is gone can still store it.
struct AddActDialog::SendRecord {
    // Both pointers are borrowed, so the database and the cipher must outlive the send. The fields
    // below are copies, and later changes in the form do not reach them.
    storage::Database* db;
    const storage::FieldCipher* cipher;
    std::optional<std::int64_t> case_id;
    util::Json meta;
    QString real_text;

    // An id of 0 counts as no case, the same as an empty optional.
    bool has_case() const { return case_id && *case_id != 0; }
    // Dereferences case_id without a test, so has_case() must be true before this is called.
    std::int64_t store(const QString& anon_text, const util::Json& item) const
    {
        return practice::store_upload(*db, *cipher, *case_id, meta, anon_text, real_text, item);
    }
};

// Tolerates a reply of any shape: a non-object is read as an empty object, and entries that are
// not objects are skipped. An entry without an index counts as index 0, so for
// [{"index":1},{"status":"x"}] the second entry is returned. If nothing matches, the made-up
// rejection lets the callers treat a malformed reply like an ordinary verdict.
util::Json AddActDialog::result_of(const util::Json& data)
{
    const util::Json reply = data.is_object() ? data : util::Json::object();
    const auto it = reply.find("results");
    if (it != reply.end() && it->is_array()) {
        for (const util::Json& item : *it) {
            if (!item.is_object())
                continue;
            const util::Json index = item.value("index", util::Json(0));
            if (index.is_number() && index == util::Json(0))
                return item;
        }
    }
    return { { "status", "rejected" }, { "error", NO_RESULT_ERROR.toStdString() } };
}

AddActDialog::AddActDialog(
    AppContext& context, std::optional<std::int64_t> case_id_, ActUploadFlow* upload_flow, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , case_id(case_id_)
    , flow(upload_flow)
{
    // Closing destroys the object, so code that may run later has to check closed, or hold a
    // QPointer as send() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Добавить судебный акт"));
    resize(820, 680);
    auto* lay = new QVBoxLayout(this);
    pages = new QStackedWidget;
    lay->addWidget(pages, 1);
    // The order of these three calls fixes the page numbers used with setCurrentIndex(): 0 is the
    // form, 1 the preview, 2 the result.
    _build_form();
    _build_preview();
    _build_result();
    // These signals come from objects shared with other parts of the program and report other
    // tasks too, so each handler compares the id with extract_task. The connections are kept so
    // that done() can cut them.
    extracted_conn_ = connect(flow, &ActUploadFlow::extracted, this, &AddActDialog::_extracted);
    settled_conn_ = connect(&ctx, &AppContext::task_settled, this, &AddActDialog::_extract_settled);
    error_conn_ = connect(&ctx, &AppContext::task_error, this, &AddActDialog::_extract_error);
}

AddActDialog::~AddActDialog() = default;

// Accepting and rejecting both end here, which makes it the one place to shut the dialog off. The
// flag is set before QDialog::done() because deletion comes later, and a reply arriving in between
// must find closed already true. A second call skips the cleanup.
void AddActDialog::done(int r)
{
    if (!closed) {
        closed = true;
        disconnect(extracted_conn_);
        disconnect(settled_conn_);
        disconnect(error_conn_);
    }
    QDialog::done(r);
}

void AddActDialog::_build_form()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setSpacing(8);
    lay->addWidget(title(QStringLiteral("Добавить судебный акт"), FORM_HINT));

    src_file = new QRadioButton(QStringLiteral("&Файл (PDF, DOCX, RTF, TXT, HTML, скан)"));
    src_file->setChecked(true);
    lay->addWidget(src_file);
    file_path = new QLineEdit;
    file_path->setReadOnly(true);
    file_path->setPlaceholderText(QStringLiteral("Файл не выбран"));
    btn_pick = button(QStringLiteral("Выбрать &файл…"), [this] { pick_file(); });
    lay->addLayout(hrow({ file_path, btn_pick }, true));
    src_text = new QRadioButton(QStringLiteral("&Вставить текст"));
    lay->addWidget(src_text);
    sources_ = new QButtonGroup(this);
    sources_->setExclusive(true);
    sources_->addButton(src_file);
    sources_->addButton(src_text);

    paste = text_editor();
    paste->setPlaceholderText(QStringLiteral("Полный текст судебного акта"));
    paste->setMinimumHeight(110);
    lay->addWidget(paste, 1);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    court = new QLineEdit;
    court->setPlaceholderText(QStringLiteral("Например: Арбитражный суд города Москвы"));
    form->addRow(QStringLiteral("&Суд *:"), court);
    level = new QComboBox;
    // The visible text is the name, while the item data holds the key that meta_values() sends.
    for (const auto& [key, name] : practice::COURT_LEVELS)
        level->addItem(name, key);
    form->addRow(QStringLiteral("&Уровень суда *:"), level);
    date = new DateField;
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    const QDate today = QDate::currentDate();
    // Limits the field to dates from 1 January 1991 up to today, so a future date cannot be
    // entered.
    date->setDateRange(QDate(1991, 1, 1), today);
    date->setDate(today);
    form->addRow(QStringLiteral("&Дата акта *:"), date);
    case_no = new QLineEdit;
    case_no->setPlaceholderText(QStringLiteral("Например: А40-123456/2026 или 2-123/2026"));
    form->addRow(QStringLiteral("&Номер дела *:"), case_no);
    act_type = new QComboBox;
    // The listed types are suggestions. The user may type another one, which is why meta_values()
    // reads currentText() and not item data.
    act_type->setEditable(true);
    act_type->addItems(practice::ACT_TYPES);
    act_type->setCurrentIndex(0);
    form->addRow(QStringLiteral("&Вид акта:"), act_type);
    act_title = new QLineEdit;
    act_title->setPlaceholderText(QStringLiteral("Необязательно — сервер составит заголовок сам"));
    form->addRow(QStringLiteral("&Заголовок:"), act_title);
    url = new QLineEdit;
    url->setPlaceholderText(practice::URL_HINT);
    // The tooltip takes the allowed hosts from the settings as they are now, while next_step() and
    // send() read the settings again when they validate.
    url->setToolTip(QStringLiteral("Необязательное поле. Только ссылка https:// на официальный сайт суда, например: ")
        + ctx.core->settings->get().allowed_hosts.join(QStringLiteral(", ")));
    form->addRow(QStringLiteral("&Ссылка:"), url);
    lay->addLayout(form);

    form_error = new Banner({}, QStringLiteral("danger"));
    form_error->hide();
    lay->addWidget(form_error);
    btn_next = button(QStringLiteral("Далее: обезличить и проверить"), Primary, [this] { next_step(); });
    lay->addLayout(hrow({ nullptr, button(QStringLiteral("Отмена"), [this] { reject(); }), btn_next }));

    // Watching one radio button is enough: the group is exclusive, so choosing the other one
    // toggles this one off. The direct call afterwards is needed because the button was checked
    // before the connection existed, and the paste box would otherwise start enabled.
    connect(src_file, &QRadioButton::toggled, this, [this] { _source_changed(); });
    _source_changed();
    pages->addWidget(page);
}

void AddActDialog::_source_changed()
{
    const bool f = src_file->isChecked();
    file_path->setEnabled(f);
    btn_pick->setEnabled(f);
    paste->setEnabled(!f);
}

void AddActDialog::pick_file()
{
    const QString chosen
        = msg::open_file(this, QStringLiteral("Судебный акт"), QDir::homePath(), practice::ACT_FILTER);
    // An empty result means no file was chosen, and the earlier choice then stays in the field.
    if (!chosen.isEmpty())
        file_path->setText(QDir::toNativeSeparators(QDir::cleanPath(chosen)));
}

// Collects the raw form values without checking them; next_step() passes them to validate_meta().
// The date goes out in ISO form, so 5 March 2024 becomes "2024-03-05" whatever the display format
// is.
util::Json AddActDialog::meta_values() const
{
    return {
        { "court", court->text().toStdString() },
        { "court_level", level->currentData().toString().toStdString() },
        { "date", date->date().toString(Qt::ISODate).toStdString() },
        { "case_no", case_no->text().toStdString() },
        { "act_type", act_type->currentText().toStdString() },
        { "title", act_title->text().toStdString() },
        { "url", url->text().toStdString() },
    };
}

// Common exit for failures on the form page. It enables the button that next_step() disabled, so a
// failing path that skips it would leave the form stuck. The closed test covers an anonymisation
// reply that arrives between done() and the deletion of the dialog.
void AddActDialog::_form_failed(const QString& text)
{
    if (closed)
        return;
    form_error->show_text(text, QStringLiteral("danger"));
    btn_next->setEnabled(true);
}

void AddActDialog::next_step()
{
    form_error->hide();
    try {
        // Keeps the validated values in meta, which send() uses later. Changes made in the form
        // after this point count only when this step runs again.
        meta = practice::validate_meta(meta_values(), ctx.core->settings->get().allowed_hosts);
    } catch (const ValueError& e) {
        _form_failed(e.message());
        return;
    }
    // Stays disabled through extraction and anonymisation, so a second run cannot start meanwhile.
    // _form_failed() and _show_preview() enable it again.
    btn_next->setEnabled(false);
    if (src_text->isChecked()) {
        _have_text(paste->toPlainText());
        return;
    }
    const QString path = file_path->text().trimmed();
    if (path.isEmpty()) {
        _form_failed(NO_FILE_TEXT);
        return;
    }
    // Stays empty when read_local_text() cannot supply the text itself, and the file then goes to
    // the extraction flow.
    std::optional<QString> page_text;
    try {
        page_text = practice::read_local_text(path);
        if (!page_text) {
            // The flow takes a plain number, so a missing case is passed as 0. The returned id is
            // what the three extraction handlers compare against.
            extract_task = flow->start_files({ path }, case_id.value_or(0));
            // The dialog waits for it: its consent and its failure come over it.
            msg::follow_task(this, *extract_task);
        }
    } catch (const std::filesystem::filesystem_error& e) {
        // The library's own text is English.
        _form_failed(unreadable_text(e));
        return;
    } catch (const std::exception& e) {
        // This handler must follow the filesystem_error one, which derives from std::exception and
        // would otherwise be caught here with its raw text.
        if (!is_user_error(e))
            throw;
        _form_failed(error_text(e));
        return;
    }
    // Runs outside the try block, so an error thrown while the text is handled is not reported as
    // a file problem. In the other branch the form just waits: _extracted(), _extract_settled() or
    // _extract_error() continues from here.
    if (page_text)
        _have_text(*page_text);
    else
        form_error->show_text(EXTRACTING_TEXT, QStringLiteral("info"));
}

void AddActDialog::_extracted(qint64 task_id, qint64)
{
    if (!extract_task || task_id != *extract_task)
        return;
    // Forgetting the id first makes any later signal about the same task fall out at the test
    // above.
    extract_task.reset();
    // The flow's runner is the one registered under "practice_extract".
    const QString text = std::get<1>(flow->extract->extracted_text(task_id));
    // Extraction can finish without finding text, for example on a scan whose recognition was
    // refused. That is reported on the form and does not go on to anonymisation.
    if (text.trimmed().isEmpty()) {
        _form_failed(EMPTY_EXTRACT_TEXT);
        return;
    }
    form_error->hide();
    _have_text(text);
}

void AddActDialog::_extract_settled(const tasks::Task& task)
{
    if (!extract_task || task.id != *extract_task)
        return;
    // Other states are ignored and the id is kept, because successful text arrives through
    // _extracted().
    if (task.status != tasks::TaskStatus::FAILED && task.status != tasks::TaskStatus::CANCELLED)
        return;
    extract_task.reset();
    // A missing or empty error code falls back to "internal", so error_text() always gets a code
    // to translate.
    const QString code = task.error && !task.error->isEmpty() ? *task.error : QStringLiteral("internal");
    _form_failed(QStringLiteral("Текст акта не извлечён. ") + error_text(code));
}

void AddActDialog::_extract_error(qint64 task_id, const std::exception_ptr& error)
{
    // A failing run may be reported here and in _extract_settled(). Whichever comes first clears
    // the id, and the user sees one message.
    if (!extract_task || task_id != *extract_task)
        return;
    extract_task.reset();
    _form_failed(QStringLiteral("Текст акта не извлечён. ") + error_text(error));
}

void AddActDialog::_have_text(const QString& text)
{
    QString checked;
    try {
        checked = practice::validate_text(text);
    } catch (const ValueError& e) {
        _form_failed(e.message());
        return;
    }
    // Set once the text has passed validation, and kept beside the anonymised text until send()
    // copies it into its record.
    real_text = checked;
    form_error->show_text(ANONYMIZING_TEXT, QStringLiteral("info"));
    tasks::FolderAnalysis* analysis = ctx.core->folder_analysis;
    // The job captures the analysis pointer and its own copy of the text, and no dialog member.
    // Members are touched only in the two callbacks.
    ctx.bridge->submit_to(
        this, [analysis, checked] { return practice::anonymize_act(*analysis, checked); },
        [this](practice::AnonAct res) { _show_preview(res); },
        [this](std::exception_ptr e) { _form_failed(error_text(e)); });
}

void AddActDialog::_build_preview()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setSpacing(8);
    lay->addWidget(title(QStringLiteral("Проверьте данные перед отправкой"), PREVIEW_HINT));
    anon_info = new Banner({}, QStringLiteral("info"));
    lay->addWidget(anon_info);
    leak_banner = new Banner({}, QStringLiteral("danger"));
    leak_banner->hide();
    lay->addWidget(leak_banner);
    preview = text_editor();
    preview->setAccessibleName(QStringLiteral("Обезличенный текст акта"));
    // Each change of the text disables sending until the leaks are checked again.
    connect(preview, &QPlainTextEdit::textChanged, this, [this] { _preview_edited(); });
    lay->addWidget(preview, 1);
    send_error = new Banner({}, QStringLiteral("danger"));
    send_error->hide();
    lay->addWidget(send_error);
    // Going back changes the page and nothing else. Pressing Next again repeats the anonymisation,
    // and its result replaces any edits made in the preview.
    btn_back = button(QStringLiteral("← Назад"), [this] { pages->setCurrentIndex(0); });
    btn_recheck = button(QStringLiteral("Проверить &снова"), [this] { recheck(); });
    btn_send = button(QStringLiteral("&Отправить в индекс"), Primary, [this] { send(); });
    lay->addLayout(
        hrow({ btn_back, nullptr, button(QStringLiteral("Отмена"), [this] { reject(); }), btn_recheck, btn_send }));
    pages->addWidget(page);
}

void AddActDialog::_show_preview(const practice::AnonAct& res)
{
    if (closed)
        return;
    form_error->hide();
    btn_next->setEnabled(true);
    {
        // Filling the editor is not a user edit, so its textChanged signal is held back and
        // _preview_edited() does not run. The block ends before the leak state is set below.
        const QSignalBlocker quiet(preview);
        preview->setPlainText(res.text);
    }
    set_primary(btn_recheck, false);
    anon_info->show_text(QStringLiteral("Скрыто фрагментов с персональными данными: ") + QString::number(res.hidden)
            + QStringLiteral(". Суд, номер дела и дата акта сохранены — это публичные реквизиты."),
        QStringLiteral("info"));
    send_error->hide();
    // Decides whether sending is allowed at the start: with leaks already found in the anonymised
    // text the button is disabled.
    _set_leaks(res.leaks);
    pages->setCurrentIndex(1);
}

// Keeps the banner and the send button in step with the list. Sending is enabled exactly when the
// list is empty, so one remaining leak is enough to block it.
void AddActDialog::_set_leaks(const std::vector<anon::Leak>& found)
{
    leaks = found;
    if (!leaks.empty())
        leak_banner->show_text(practice::leaks_text(leaks), QStringLiteral("danger"));
    else
        leak_banner->hide();
    btn_send->setEnabled(leaks.empty());
}

void AddActDialog::_preview_edited()
{
    // The last leak check no longer describes the text, so sending waits for recheck(), whose
    // button is highlighted as the next step.
    btn_send->setEnabled(false);
    set_primary(btn_recheck, true);
}

void AddActDialog::recheck()
{
    // Checks the editor's present text, including hand-made changes, and not the text that
    // anonymisation returned.
    _set_leaks(practice::check_leaks(preview->toPlainText()));
    set_primary(btn_recheck, false);
}

void AddActDialog::send()
{
    // The leak check is repeated on exactly the text about to be sent, so the rule does not depend
    // on the button state alone. A finding returns the user to the blocked state without a
    // request.
    const QString text = preview->toPlainText();
    const std::vector<anon::Leak> blocking = practice::check_leaks(text);
    if (!blocking.empty()) {
        _set_leaks(blocking);
        return;
    }
    util::Json act;
    try {
        act = practice::submit_body(meta, text, ctx.core->settings->get().allowed_hosts);
    } catch (const std::exception& e) {
        // A leak found while the body is built is shown like a bad value. Any other kind of error
        // is passed on to the caller.
        if (!is_user_error(e) && error_facts(e).kind != ErrorKind::Leak)
            throw;
        send_error->show_text(error_text(e), QStringLiteral("danger"));
        return;
    }
    // Prevents a second submission while this one is running. _send_failed() enables the button
    // again.
    btn_send->setEnabled(false);
    send_error->show_text(QStringLiteral("Отправляем акт…"), QStringLiteral("info"));

    // Both the request and this record are fixed here, so the stored act matches what was sent.
    // The shared pointer lets the success callback own the record after the dialog has been
    // deleted.
    auto record = std::make_shared<const SendRecord>(
        SendRecord { &ctx.db(), ctx.core->cipher.get(), case_id, meta, real_text });
    // Taken from the built body and not from the editor, so the case keeps the text in the form
    // submit_body() gave it.
    const QString sent = QString::fromStdString(act.value("text", std::string()));
    api::WorkerClient* client = ctx.core->client.get();
    QPointer<AddActDialog> self(this);
    ActUploadFlow* owner = flow;
    // Bound to the flow, which lives as long as the panel: the reply is
    // handled after the dialog has gone too.
    ctx.bridge->submit_to(
        flow,
        io_job([client, act](std::stop_token stop) { return client->practice_submit({ act }, stop); }),
        [self, owner, record, sent](util::Json data) {
            // Three cases meet here. An open dialog shows the verdict, one that is closed but not
            // yet deleted stores the act inside _submitted(), and for a deleted one this callback
            // stores it and lets the flow announce the new row.
            if (self) {
                self->_submitted(data, sent, *record);
                return;
            }
            if (record->has_case())
                emit owner->act_stored(record->store(sent, result_of(data)));
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_send_failed(e);
        });
}

void AddActDialog::_send_failed(const std::exception_ptr& error)
{
    if (closed)
        return;
    // Allows another attempt with the same text. This does not skip the leak check, since send()
    // runs it again itself.
    btn_send->setEnabled(true);
    send_error->show_text(
        QStringLiteral("Акт не отправлен. ") + practice_ui::error_message(error), QStringLiteral("danger"));
}

void AddActDialog::_submitted(const util::Json& data, const QString& anon_text)
{
    // Builds the record from the members as they are now, whereas send() passes the copy it took
    // when the request started.
    _submitted(data, anon_text, SendRecord { &ctx.db(), ctx.core->cipher.get(), case_id, meta, real_text });
}

void AddActDialog::_submitted(const util::Json& data, const QString& anon_text, const SendRecord& record)
{
    result_item = result_of(data);
    // A closed dialog touches no widgets. The act is still stored, and the flow's signal is used
    // because the dialog's own is for the open case. The panel reloads on either signal, and each
    // path emits one of them.
    if (closed) {
        if (record.has_case()) {
            saved_id = record.store(anon_text, *result_item);
            emit flow->act_stored(*saved_id);
        }
        return;
    }
    auto [text, kind] = practice::submit_result_text(*result_item);
    const util::Json reply = data.is_object() ? data : util::Json::object();
    // A reply without a limit gives null here, and the extra sentence depends on the value being
    // truthy.
    const util::Json limit = reply.value("daily_limit", util::Json());
    if (util::truthy(limit))
        text += QStringLiteral(" Лимит — ") + util::text_form(limit) + QStringLiteral(" новых актов в сутки.");
    result_banner->show_text(text, kind);
    if (record.has_case()) {
        // Storing does not look at the verdict, so a rejected act is passed on as well, together
        // with its result item.
        saved_id = record.store(anon_text, *result_item);
        result_local->setText(STORED_LOCAL_TEXT);
        emit stored(*saved_id);
    } else {
        result_local->setText(UNBOUND_LOCAL_TEXT);
    }
    pages->setCurrentIndex(2);
}

void AddActDialog::_build_result()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    lay->setSpacing(10);
    lay->addWidget(title(QStringLiteral("Результат загрузки")));
    result_banner = new Banner({}, QStringLiteral("info"));
    lay->addWidget(result_banner);
    result_local = practice_ui::_wrap({}, QStringLiteral("PageHint"));
    lay->addWidget(result_local);
    lay->addStretch(1);
    // accept() ends in done(), so this button closes the dialog through the same cleanup as
    // Cancel.
    btn_done = button(QStringLiteral("&Готово"), Primary, [this] { accept(); });
    lay->addLayout(hrow({ nullptr, btn_done }));
    pages->addWidget(page);
}

} // namespace verdolina::ui
