/*
 * Runs speech recognition of a hearing recording and lets the user correct, label, export and file
 * the resulting transcript. A start goes through path checks and, when the module has to be
 * downloaded, a source probe; the task id then kept in task_id decides which progress, settled and
 * failed events the page reacts to. A finished or picked task is loaded into transcript, with
 * result_task naming where edits are stored and dirty telling whether there are unsaved ones.
 * Table rows and transcript segments share the same index, so labelling and cell edits change the
 * segments directly. State changes are followed by _update_controls, which derives the widget
 * states again.
 */
#include "ui/pages/transcribe.h"

#include "api/errors.h"
#include "transcribe/audio.h"
#include "transcribe/diarize.h"
#include "transcribe/export.h"
#include "transcribe/models.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

namespace verdolina::ui {

namespace fs = std::filesystem;
using transcribe::Segment;
using transcribe::Transcript;

// The map is built on the first call and lives until the program ends, so the returned reference
// can be kept. Keys are the error codes carried by tasks and API errors; failure_text looks them
// up.
const QMap<QString, QString>& ERRORS()
{
    static const QMap<QString, QString> m = {
        { "thirdparty_consent",
            "Модуль распознавания речи не загружен: нет согласия на загрузку со стороннего ресурса." },
        { "integrity",
            "Загруженные файлы модуля распознавания речи повреждены (не совпала контрольная сумма). Повторите "
            "запуск — файлы будут загружены заново." },
        { "file_missing", "Файл записи не найден. Проверьте, что он не перемещён и диск подключён." },
        { "no_audio", "В файле нет звуковой дорожки." },
        { "audio_unreadable", "Не удалось прочитать запись: файл повреждён или формат не поддерживается." },
        { "decoder_missing", "Для этого формата нужен модуль распознавания речи — он загрузится при запуске." },
        { "engine_failed",
            "Не удалось запустить модуль распознавания речи. Перезапустите программу; если ошибка повторится, "
            "удалите папку models в данных программы и запустите распознавание снова." },
        { "runtime_missing",
            "Модуль распознавания речи не загружен или повреждён — запустите распознавание повторно." },
        { "runtime_unavailable", "Компонент распознавания речи для этой сборки недоступен." },
        { "bad_manifest", "Сервер раздачи модуля распознавания речи вернул неверные данные. Повторите позже." },
    };
    return m;
}

namespace {

// A missing code and a code without an entry both end at UNKNOWN_FAILURE_TEXT, so a failed task
// never leaves the status line blank.
QString failure_text(const std::optional<QString>& code)
{
    return ERRORS().value(code.value_or(QString()), UNKNOWN_FAILURE_TEXT);
}

} // namespace

// Sizes from GB_FROM up are shown with one decimal and a comma, so 1.5 times GIB reads "≈ 1,5 ГБ".
// Smaller ones are shown in whole megabytes.
QString approx_size(std::int64_t n)
{
    if (n >= GB_FROM) {
        const double gb = util::round_half_even(static_cast<double>(n) / static_cast<double>(GIB), 1);
        return QStringLiteral("≈ ") + QString::number(gb, 'f', 1).replace(u'.', u',') + QStringLiteral(" ГБ");
    }
    // The floor of 1 keeps small downloads from reading as nothing: 0.3 of a MIB rounds to 0 and
    // is shown as "≈ 1 МБ". Zero bytes would also read as 1, which is why _update_controls tests
    // for zero before it calls this.
    const double mb = std::max(1.0, util::round_half_even(static_cast<double>(n) / static_cast<double>(MIB)));
    return QStringLiteral("≈ ") + QString::number(mb, 'f', 0) + QStringLiteral(" МБ");
}

// The size is what is still to be downloaded, so the question names the real volume. start()
// passes the answer on as allow_thirdparty.
QString thirdparty_text(std::int64_t size)
{
    return QStringLiteral("Сервер программы сейчас не раздаёт модуль распознавания речи. Его можно загрузить со "
                          "сторонних открытых ресурсов — это общедоступные файлы, не связанные с разработчиком "
                          "программы; их целостность проверяется по размеру и контрольным суммам. Объём ")
        + approx_size(size)
        + QStringLiteral(".\n\nВаши записи и тексты на эти ресурсы не передаются: распознавание выполняется только на "
                         "этом компьютере. Загрузить со стороннего ресурса?");
}

TranscribePage::TranscribePage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
    , mgr(*context.transcription)
{
    // Worked out once per page. The same text feeds the banner below and the question in start(),
    // and an empty optional turns both off.
    ram_warning = transcribe::low_ram_warning();

    QVBoxLayout* lay = page_layout(this);
    lay->addWidget(title(QStringLiteral("Транскрибация"),
        QStringLiteral("Распознавание речи аудио- и видеозаписей заседаний выполняется на этом компьютере: запись "
                       "никуда не отправляется.")));

    // The recording, the case and the start.
    auto* src = new Card;
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(14);
    path = new QLineEdit;
    path->setPlaceholderText(QStringLiteral("Файл записи: mp3, wav, m4a, mp4, ogg, webm…"));
    path->setAccessibleName(QStringLiteral("Файл записи"));
    // _update_controls touches widgets that are created further down, so nothing in this
    // constructor may change the path text before they exist. Setting the placeholder does not
    // emit textChanged.
    connect(path, &QLineEdit::textChanged, this, [this] { _update_controls(); });
    btn_pick = button(QStringLiteral("Выбрать &файл…"), [this] { pick_file(); });
    form->addRow(QStringLiteral("Запись:"), hrow({ path, btn_pick }, true));
    preset_state = hint_label();
    form->addRow(QStringLiteral("Распознавание:"), preset_state);
    case_ = fit_combo(new QComboBox, 24);
    case_->setAccessibleName(QStringLiteral("Дело"));
    case_->setMinimumWidth(240);
    // The list is still empty here. It is filled by _reload_cases at the end of the constructor,
    // because that also fills the role box, which does not exist yet.
    connect(case_, &QComboBox::currentIndexChanged, this, &TranscribePage::_case_changed);
    date = new DateField(QDate::currentDate());
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setAccessibleName(QStringLiteral("Дата заседания"));
    form->addRow(
        QStringLiteral("Дело:"), hrow({ case_, new QLabel(QStringLiteral("Дата заседания:")), date }, false, true));
    src->lay->addLayout(form);
    ram_hint = new Banner(ram_warning.value_or(QString()), QStringLiteral("warn"));
    ram_hint->setVisible(ram_warning.has_value());
    src->lay->addWidget(ram_hint);
    btn_start = button(QStringLiteral("&Начать распознавание"), Primary, [this] { start(); });
    btn_cancel = button(QStringLiteral("Отменить"), Danger, [this] { cancel(); });
    bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    bar->setObjectName(QStringLiteral("Meter"));
    bar->setFixedSize(260, 8);
    status = hint_label();
    QHBoxLayout* row = hrow({ btn_start, btn_cancel, bar, status });
    row->setStretchFactor(status, 1);
    src->lay->addLayout(row);
    lay->addWidget(src);

    // The transcript.
    auto* res = new Card;
    history = fit_combo(new QComboBox);
    history->setAccessibleName(QStringLiteral("Предыдущие стенограммы"));
    history->setMinimumWidth(220);
    // activated comes from a user's choice and not from setCurrentIndex, so rebuilding the list in
    // _reload_history does not open a transcript.
    connect(history, &QComboBox::activated, this, &TranscribePage::_history_picked);
    QHBoxLayout* title_row = hrow({ new QLabel(QStringLiteral("Открыть:")), history });
    res_title = new ElidedLabel(QStringLiteral("Стенограмма"));
    res_title->setObjectName(QStringLiteral("SectionTitle"));
    res_title->setTextFormat(Qt::PlainText);
    title_row->insertWidget(0, res_title, 1);
    res->lay->addLayout(title_row);
    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("Поиск по тексту"));
    search->setClearButtonEnabled(true);
    search->setAccessibleName(QStringLiteral("Поиск по стенограмме"));
    connect(search, &QLineEdit::textChanged, this, [this] { _filter(); });
    found = hint_label({}, false);
    found->setMinimumWidth(90);
    res->lay->addLayout(hrow({ search, found }, true));
    role = fit_combo(new QComboBox);
    // The list offers the roles for the selected case, but any other text can be typed; _role_text
    // reads the edit field, not the chosen index.
    role->setEditable(true);
    role->setMinimumWidth(200);
    role->setAccessibleName(QStringLiteral("Роль участника"));
    btn_role = button(QStringLiteral("Назначить"), [this] { assign_role(); });
    btn_role->setToolTip(QStringLiteral("Назначить роль выбранным репликам"));
    btn_until = button(QStringLiteral("До смены говорящего"), [this] { assign_until_change(); });
    btn_until->setToolTip(QStringLiteral(
        "Назначить роль выбранной реплике и всем следующим — до смены говорящего (по автоматической разметке или "
        "длинной паузе) или до реплики с другой ролью"));
    res->lay->addLayout(hrow({ new QLabel(QStringLiteral("Роль:")), role, btn_role, btn_until }, false, true));
    n_speakers = new QSpinBox;
    deadlines_ui::style_spin(n_speakers);
    n_speakers->setMinimumWidth(70);
    n_speakers->setMaximumWidth(90);
    n_speakers->setRange(2, 8);
    n_speakers->setValue(3);
    n_speakers->setAccessibleName(QStringLiteral("Число участников"));
    btn_auto = button(QStringLiteral("Разметить говорящих"), [this] { auto_label(); });
    btn_auto->setToolTip(QStringLiteral(
        "Приблизительная автоматическая разметка по голосу: «Спикер 1», «Спикер 2»… Затем назначьте роли."));
    speaker = new QComboBox;
    speaker->setMinimumWidth(100);
    speaker->setAccessibleName(QStringLiteral("Спикер"));
    btn_speaker_role = button(QStringLiteral("Роль → всем репликам спикера"), [this] { assign_speaker_role(); });
    res->lay->addLayout(hrow(
        { new QLabel(QStringLiteral("Участников:")), n_speakers, btn_auto, speaker, btn_speaker_role }, false, true));
    empty_hint = hint_label(QStringLiteral(
        "Здесь появится текст записи с таймкодами. Реплики можно править двойным щелчком, участникам — назначать "
        "роли (Судья, Истец…) по одной реплике, для всех реплик спикера или «до смены говорящего»."));
    res->lay->addWidget(empty_hint);
    table = make_table({ QStringLiteral("Время"), QStringLiteral("Спикер (роль)"), QStringLiteral("Текст") }, COL_TEXT);
    table->setAccessibleName(QStringLiteral("Реплики стенограммы"));
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    table->setWordWrap(true);
    table->horizontalHeader()->setSectionResizeMode(COL_WHO, QHeaderView::Interactive);
    table->setColumnWidth(COL_WHO, 200);
    // Rows take the height of their wrapped text where they show: measuring
    // every row of a long transcript (ResizeToContents) would cost a layout
    // of thousands of rows on every fill and every search keystroke.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Since only rows in view are measured, whatever brings other rows into view or changes the
    // wrapping has to call fit_rows: scrolling, column width changes, viewport resizes through the
    // event filter, and filtering.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit_rows(); });
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fit_rows(); });
    table->viewport()->installEventFilter(this);
    // This signal also fires for items changed by code, so _fill_table raises _filling to tell its
    // own writes from the user's.
    connect(table, &QTableWidget::itemChanged, this, &TranscribePage::_item_changed);
    res->lay->addWidget(table, 1);
    btn_save = button(QStringLiteral("Сохранить &правки"), [this] { save(); });
    btn_docx = button(QStringLiteral("Экспорт &DOCX…"), [this] { export_file(QStringLiteral("docx")); });
    btn_txt = button(QStringLiteral("TXT…"), [this] { export_file(QStringLiteral("txt")); });
    btn_srt = button(QStringLiteral("SRT…"), [this] { export_file(QStringLiteral("srt")); });
    res_hint = hint_label({}, false);
    btn_case = button(QStringLiteral("Добавить в дело как &событие"), Primary, [this] { add_to_case(); });
    res->lay->addLayout(hrow({ btn_save, btn_docx, btn_txt, btn_srt, res_hint, nullptr, btn_case }));
    lay->addWidget(res, 1);

    connect(&ctx, &AppContext::progress, this, &TranscribePage::_on_progress);
    connect(&ctx, &AppContext::task_settled, this, &TranscribePage::_on_settled);
    connect(&mgr, &TranscriptionManager::failed, this, &TranscribePage::_on_failed);
    // "cases" means only the case list is out of date. "restored" means the whole database was
    // exchanged, so task ids held by the page can no longer be used.
    connect(&ctx, &AppContext::data_changed, this, [this](const QString& kind) {
        if (kind == QLatin1String("cases"))
            _reload_cases();
        else if (kind == QLatin1String("restored"))
            _tasks_replaced();
    });

    // The order matters at the end: _attach_running may take over a task but sets only task_id and
    // the status text, so _update_controls has to follow it to show the running state.
    _reload_cases();
    _reload_history();
    _show_transcript(std::nullopt);
    _attach_running();
    _update_controls();
}

// --- control state, cases and roles ---

void TranscribePage::_update_controls()
{
    // Everything here is computed from the current state and nothing is remembered, so code that
    // changes task_id, probing, adding or the transcript must call this afterwards.
    const bool busy = _busy();
    for (QWidget* w : std::initializer_list<QWidget*> { path, btn_pick, case_, date })
        w->setEnabled(!busy);
    // A path of blanks counts as empty. Whether the file exists is checked only in start(), which
    // spares the disk on each keystroke.
    btn_start->setEnabled(!busy && !probing && !util::strip(path->text()).isEmpty());
    btn_cancel->setVisible(busy);
    bar->setVisible(busy);
    // A download size of zero means the module is complete on this computer; start() uses the same
    // test to skip the source probe.
    const std::int64_t missing = mgr.runner->download_size(transcribe::DEFAULT_PRESET);
    preset_state->setText(missing == 0 ? QStringLiteral("модуль распознавания речи загружен — готово к работе")
                                       : QStringLiteral("модуль распознавания речи загрузится при первом запуске (")
                + approx_size(missing) + QStringLiteral(", один раз; дальше — без интернета)"));
    const bool has = transcript.has_value();
    for (QWidget* w : std::initializer_list<QWidget*> { search, role, btn_role, btn_until, n_speakers, btn_auto,
             btn_save, btn_docx, btn_txt, btn_srt, btn_case, table })
        w->setEnabled(has);
    // The loop above has just enabled this button along with the others, so the narrower condition
    // must come after it. Otherwise a transcript could be added a second time while the first
    // addition is still running.
    btn_case->setEnabled(has && !adding);
    // The test of has comes first because speakers() may be reached only when there is a
    // transcript.
    speaker->setEnabled(has && !transcript->speakers().isEmpty());
    btn_speaker_role->setEnabled(speaker->isEnabled());
}

// The first entry, "— без дела —", is added without data, so its invalid QVariant becomes an empty
// optional here. The other entries carry the case id.
std::optional<std::int64_t> TranscribePage::selected_case() const
{
    const QVariant v = case_->currentData();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

void TranscribePage::_reload_cases()
{
    // The selection is remembered by case id, not by position, because the rebuilt list may be
    // ordered differently or have lost the case. A case that is gone falls back to the first
    // entry.
    const QVariant keep = case_->currentData();
    {
        // clear() and addItem() move the current index. Without the blocker each move would run
        // _case_changed and write a passing selection, such as no case, into the open transcript's
        // task.
        const QSignalBlocker block(case_);
        case_->clear();
        case_->addItem(QStringLiteral("— без дела —"));
        for (const auto& c : repo::list_cases(ctx.db()))
            case_->addItem(c.title, QVariant::fromValue<qlonglong>(c.id));
        const int at = keep.isValid() ? case_->findData(keep) : -1;
        case_->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Called by hand because the blocked signal did not do it, and the roles depend on the
    // selected case.
    _fill_roles();
}

// Picking another case reassigns the open transcript's task at once, without waiting for save(),
// and sends the date along. Code that moves the selection just to display something must therefore
// block the signal.
void TranscribePage::_case_changed(int)
{
    _fill_roles();
    if (result_task && !_busy())
        mgr.runner->set_case(*result_task, selected_case(), _date());
}

void TranscribePage::_fill_roles()
{
    // Clearing an editable combo box also drops the text in its field, so a role the user has
    // typed is put back after the list changes, even if the new list lacks it.
    const QString typed = role->currentText();
    role->clear();
    role->addItems(case_roles(ctx.db(), selected_case()));
    if (!typed.isEmpty())
        role->setCurrentText(typed);
}

// This is the stored form of the date. _reload_history and _open_task parse session_date with the
// same pattern, so the three must change together; the user sees dd.MM.yyyy.
QString TranscribePage::_date() const
{
    return date->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// --- starting and following ---

void TranscribePage::pick_file()
{
    // The extensions carry their dot, as start() also relies on, so ".mp3" becomes the pattern
    // "*.mp3".
    QStringList patterns;
    for (const QString& ext : transcribe::audio_extensions())
        patterns << QLatin1Char('*') + ext;
    const QString chosen = msg::open_file(this, QStringLiteral("Запись заседания"), QString(),
        QStringLiteral("Аудио и видео (") + patterns.join(u' ') + QStringLiteral(");;Все файлы (*.*)"));
    // An empty result means the dialog was cancelled, and the earlier path stays. Setting the text
    // runs _update_controls through textChanged.
    if (!chosen.isEmpty())
        path->setText(chosen);
}

// The list is reloaded first so that a case created a moment ago can be found. An id that is not
// in the list leaves the selection as the reload kept it.
void TranscribePage::open_for_case(std::optional<qint64> case_id)
{
    _reload_cases();
    if (case_id) {
        const int at = case_->findData(QVariant::fromValue<qlonglong>(*case_id));
        if (at >= 0)
            case_->setCurrentIndex(at);
    }
    date->setDate(QDate::currentDate());
    path->setFocus();
}

void TranscribePage::start()
{
    // Paths copied in Windows Explorer come in quotation marks, so "C:\rec\a.mp3" with its quotes
    // is cut down to the bare path before the file test.
    QString p = util::strip(path->text());
    while (p.startsWith(u'"'))
        p.remove(0, 1);
    while (p.endsWith(u'"'))
        p.chop(1);
    // With an error code the test does not throw: an unreachable drive or a denied folder gives
    // false and ends in the same warning as a missing file.
    std::error_code ec;
    if (p.isEmpty() || !fs::is_regular_file(util::path_from_qstring(p), ec)) {
        msg::warn(this, QStringLiteral("Укажите существующий файл записи."));
        return;
    }
    // "REC.MP3" gives ".mp3", and a name without a suffix gives an empty string. An unlisted
    // extension leads to a question, not a refusal, since the content may still be readable.
    const QString suffix = QFileInfo(p).suffix();
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
    if (!transcribe::audio_extensions().contains(ext)
        && !msg::ask(this, QStringLiteral("Расширение файла не похоже на аудио или видео. Всё равно попробовать?")))
        return;
    if (!_confirm_unsaved())
        return;
    if (ram_warning && !msg::ask(this, *ram_warning + QStringLiteral("\n\nНачать распознавание?")))
        return;
    const QString preset = transcribe::DEFAULT_PRESET;
    // With nothing left to download, neither the network nor consent is needed, so recognition
    // starts directly.
    if (mgr.runner->download_size(preset) == 0) {
        _launch(p, preset, false);
        return;
    }
    status->setText(QStringLiteral("Проверка источника загрузки модуля распознавания речи…"));
    // Disabling the button alone would not last: an edit of the path runs _update_controls, which
    // would switch it on again. The flag keeps it off until the probe has answered.
    probing = true;
    btn_start->setEnabled(false);
    transcribe::TranscriptionRunner* r = mgr.runner.get();
    // The job works with the runner pointer and the preset and does not touch the page. The path
    // is captured by value, so the file checked above is the one launched even if the field has
    // changed meanwhile.
    ctx.bridge->submit_to(
        this, [r, preset] { return r->probe_sources(preset); },
        [this, p, preset](QString kind) {
            // Cleared in both callbacks before the controls are refreshed; a path that left it set
            // would keep the start button disabled.
            probing = false;
            _update_controls();
            const std::int64_t size = mgr.runner->download_size(preset);
            // Only a Yes to this question passes true for allow_thirdparty. Each other source kind
            // starts without that permission.
            if (kind == QLatin1String("thirdparty")) {
                if (msg::ask(this, thirdparty_text(size), QStringLiteral("Загрузка модуля распознавания речи")))
                    _launch(p, preset, true);
                else
                    status->setText(QStringLiteral("Загрузка отменена."));
                return;
            }
            _launch(p, preset, false);
        },
        [this](std::exception_ptr e) {
            probing = false;
            _update_controls();
            status->clear();
            try {
                // The exception arrives as a pointer, so it is thrown again here to sort it by
                // type: a lost connection gets its own explanation, anything else a general
                // message.
                std::rethrow_exception(e);
            } catch (const api::NetworkUnavailable&) {
                msg::warn(this,
                    QStringLiteral("Нет соединения с интернетом. Модуль распознавания речи загружается один раз при "
                                   "первом запуске, после этого распознавание работает без сети."));
            } catch (...) {
                msg::error(this, QStringLiteral("Не удалось проверить источник загрузки модуля распознавания речи."));
            }
        });
}

// Case and date are read now, not when the button was pressed, so a change made during the source
// probe counts. Storing the returned id is what makes the event handlers respond to this task.
void TranscribePage::_launch(const QString& p, const QString& preset, bool allow_thirdparty)
{
    task_id = mgr.start(p, preset, selected_case(), _date(), allow_thirdparty);
    bar->setValue(0);
    status->setText(QStringLiteral("Подготовка…"));
    _update_controls();
}

void TranscribePage::cancel()
{
    if (!task_id)
        return;
    if (!msg::ask(this, QStringLiteral("Остановить распознавание? Уже распознанный текст сохранится.")))
        return;
    // This only requests the stop. task_id and the controls stay as they are until the task is
    // reported as settled or failed.
    mgr.cancel(*task_id);
}

void TranscribePage::_on_progress(const tasks::ProgressEvent& ev)
{
    // Events for other tasks arrive here too and are dropped, so a task the page does not follow
    // cannot move the bar.
    if (!task_id || ev.task_id != *task_id)
        return;
    // Cutting off the fraction keeps the bar from running ahead: 99.9 shows as 99, and 100 appears
    // only when it is reached.
    bar->setValue(static_cast<int>(std::trunc(ev.percent)));
    // Waiting for the network outranks the task's own message. A message is shown only if it has a
    // non-ASCII character, which Russian text does; a plain ASCII one gives way to the label.
    if (ev.status == tasks::TaskStatus::WAITING_NETWORK)
        status->setText(QStringLiteral("Нет соединения: загрузка продолжится автоматически."));
    else if (ev.message && util::has_non_ascii(*ev.message))
        status->setText(*ev.message);
    else
        status->setText(ev.label);
}

// Ends the following of a task and decides what happens to the page. The status text is set before
// _may_replace is asked, because a refusal there overwrites it with a pointer to the history list.
void TranscribePage::_on_settled(const tasks::Task& task)
{
    using namespace tasks::TaskStatus;
    if (!task_id || task.id != *task_id)
        return;
    // These states are not final, so task_id is kept and later events for the same task still
    // reach the page.
    if (task.status == WAITING_NETWORK || task.status == QUEUED || task.status == RUNNING) {
        status->setText(
            QStringLiteral("Нет соединения: загрузка модуля распознавания речи продолжится автоматически."));
        return;
    }
    // Released before the questions below, so that further events for this id are ignored while a
    // dialog is open.
    task_id.reset();
    if (task.status == DONE) {
        const QString head = QStringLiteral("Распознавание завершено.");
        status->setText(head);
        if (_may_replace(head))
            _open_task(task.id);
    } else if (task.status == CANCELLED) {
        const QString head = QStringLiteral("Распознавание остановлено.");
        status->setText(head);
        // A stopped task can leave the text recognised so far. If there is none, the transcript on
        // screen stays. Unlike _open_task, this path leaves the selected case and date alone.
        const auto partial = mgr.runner->transcript(task.id);
        if (partial && !partial->segments.empty() && _may_replace(head))
            _show_transcript(partial, task.id);
    } else {
        status->setText(failure_text(task.error));
    }
    // Done for each outcome, so a result the user chose not to open can still be picked from the
    // list.
    _reload_history();
    _update_controls();
}

// Takes failures that arrive as an exception, where _on_settled reads the code from the task. Only
// an ApiError supplies a code; other types leave it empty and get the general text.
void TranscribePage::_on_failed(qint64 id, std::exception_ptr error)
{
    if (!task_id || id != *task_id)
        return;
    task_id.reset();
    QString code;
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so the pointer is tested first.
        if (error)
            std::rethrow_exception(error);
    } catch (const api::ApiError& e) {
        code = e.code();
    } catch (...) {
        // Any other escape has no code of its own.
    }
    status->setText(failure_text(code));
    _update_controls();
}

// --- history and opening ---

void TranscribePage::showEvent(QShowEvent* event)
{
    // Cases and tasks can change while the page is hidden, so the lists and controls are refreshed
    // whenever it is shown again.
    QWidget::showEvent(event);
    _reload_cases();
    _reload_history();
    _update_controls();
}

void TranscribePage::_reload_history()
{
    const QSignalBlocker block(history);
    history->clear();
    history->addItem(QStringLiteral("— выберите —"));
    const auto done = mgr.runner->finished();
    // Walked backwards, so the last entry of finished() stands at the top of the list.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        const util::Json& p = it->payload;
        QString text;
        // The label joins day, file name and duration with " · ". The payload is read defensively:
        // a missing day is left out, and a duration that is absent or not a number is passed on as
        // an empty optional.
        const QString day = util::get_string(p, "session_date");
        if (!day.isEmpty()) {
            const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                text = d.toString(QStringLiteral("dd.MM.yyyy"));
            text += QStringLiteral(" · ");
        }
        const QString file = util::get_string(p, "path");
        text += file.isEmpty() ? QString() : QFileInfo(file).fileName();
        std::optional<double> duration;
        if (auto r = p.find("result"); r != p.end() && r->is_object())
            if (auto d = r->find("duration"); d != r->end() && d->is_number())
                duration = d->get<double>();
        text += QStringLiteral(" · ") + transcribe::fmt_duration(duration);
        history->addItem(text, QVariant::fromValue<qlonglong>(it->id));
    }
    // Shows the open transcript as the current entry. With none open, or one no longer listed, the
    // "— выберите —" line is selected.
    const int at = result_task ? history->findData(QVariant::fromValue<qlonglong>(*result_task)) : -1;
    history->setCurrentIndex(at >= 0 ? at : 0);
}

void TranscribePage::_attach_running()
{
    // Picks up a recognition that was already active before this page followed it. The first match
    // is taken, and from then on its events are handled as if it had been started here.
    for (const auto& t : ctx.core->tasks(tasks::TaskStatus::ACTIVE))
        if (t.kind == transcribe::KIND) {
            task_id = t.id;
            status->setText(QStringLiteral("Распознавание продолжается…"));
            return;
        }
}

void TranscribePage::_tasks_replaced()
{
    // The ids held name other tasks of the restored data now, or none: a
    // save, an export or a change of case would write into those.
    const bool had = transcript.has_value();
    // Read before _show_transcript, which resets dirty; afterwards it could no longer be told
    // whether edits were lost.
    const bool unsaved = dirty;
    task_id.reset();
    last_added.reset();
    _show_transcript(std::nullopt);
    bar->setValue(0);
    if (had)
        status->setText(unsaved ? QStringLiteral("Стенограмма закрыта: данные восстановлены из резервной копии, "
                                                 "несохранённые правки в неё не перенесены.")
                                : QStringLiteral("Стенограмма закрыта: данные восстановлены из резервной копии."));
    else
        status->clear();
    _attach_running();
    _update_controls();
}

void TranscribePage::_history_picked(int index)
{
    const QVariant v = history->itemData(index);
    // The "— выберите —" entry has no data and becomes 0. Picking the transcript that is already
    // open is ignored as well, since loading it again would throw away unsaved edits.
    const std::int64_t id = v.isValid() ? v.toLongLong() : 0;
    if (id == 0 || (result_task && *result_task == id))
        return;
    if (!_confirm_unsaved())
        return;
    try {
        _open_task(id);
    } catch (const tasks::TaskNotFound&) {
        // Removed since the list was built (another window, a restore).
        msg::warn(this, QStringLiteral("Стенограмма не найдена."));
        _reload_history();
    }
}

void TranscribePage::_open_task(std::int64_t id)
{
    // Transcript and payload are both fetched before the page is touched. If the task is gone, the
    // exception reaches _history_picked with the open transcript, case and date unchanged.
    const auto tr = mgr.runner->transcript(id);
    const util::Json payload = mgr.runner->queue.get(id).payload;
    if (auto c = payload.find("case_id"); c != payload.end() && c->is_number_integer()) {
        const int at = case_->findData(QVariant::fromValue<qlonglong>(c->get<std::int64_t>()));
        if (at >= 0) {
            {
                // result_task still names the previous transcript at this point. Without the
                // blocker _case_changed would write the new task's case into the old one.
                const QSignalBlocker block(case_);
                case_->setCurrentIndex(at);
            }
            _fill_roles();
        }
    }
    const QString day = util::get_string(payload, "session_date");
    // A missing or unreadable day leaves the date field as it was.
    if (!day.isEmpty()) {
        const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            date->setDate(d);
    }
    _show_transcript(tr, id);
}

// transcript, result_task and dirty are replaced together here, and the widgets are filled
// afterwards because they read these fields. _reload_history, for one, uses result_task to find
// the entry to select.
void TranscribePage::_show_transcript(const std::optional<Transcript>& tr, std::optional<std::int64_t> id)
{
    transcript = tr;
    result_task = id;
    dirty = false;
    _fill_table();
    empty_hint->setVisible(!tr);
    res_hint->clear();
    res_title->setText(!tr ? QStringLiteral("Стенограмма")
                           : QStringLiteral("Стенограмма: ") + tr->source + QStringLiteral(" · ")
                + transcribe::fmt_duration(tr->duration) + QStringLiteral(" · реплик: ")
                + QString::number(tr->segments.size()));
    _fill_speakers();
    _reload_history();
    _update_controls();
}

// --- the table ---

void TranscribePage::_fill_table()
{
    // Each setItem below emits itemChanged. With the flag up _item_changed ignores it; otherwise
    // merely showing a transcript would mark it as edited.
    _filling = true;
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    const std::vector<Segment> none;
    // The empty vector gives the loop something to refer to when no transcript is open, so the
    // table simply ends up without rows.
    const std::vector<Segment>& segs = transcript ? transcript->segments : none;
    const std::vector<bool> breaks = transcribe::pause_breaks(segs);
    table->setRowCount(static_cast<int>(segs.size()));
    for (int r = 0; r < static_cast<int>(segs.size()); ++r) {
        const Segment& s = segs[static_cast<std::size_t>(r)];
        auto* t = new QTableWidgetItem(transcribe::fmt_time(s.start));
        // Times come from the recording and are not editable; the other two columns are.
        t->setFlags(t->flags() & ~Qt::ItemIsEditable);
        t->setData(Qt::UserRole, r);
        // The first row has nothing before it, so a break is marked only from the second row on.
        if (r > 0 && breaks[static_cast<std::size_t>(r)]) {
            t->setToolTip(QStringLiteral("Перед репликой пауза — возможно, сменился говорящий"));
            t->setForeground(QColor(QStringLiteral("#2f6fed")));
        }
        auto* w = new QTableWidgetItem(s.who());
        // Grey marks a label set by automatic speaker detection that has no role yet.
        if (s.role.value_or(QString()).isEmpty() && !s.speaker.value_or(QString()).isEmpty())
            w->setForeground(QColor(QStringLiteral("#6b7385")));
        table->setItem(r, COL_TIME, t);
        table->setItem(r, COL_WHO, w);
        table->setItem(r, COL_TEXT, new QTableWidgetItem(s.text));
    }
    table->setUpdatesEnabled(true);
    _filling = false;
    // Runs after the flag is lowered and applies the current search to the new rows. It also calls
    // fit_rows, so no separate call is needed here.
    _filter();
}

// Measures rows from the top of the viewport down to its lower edge. rowAt gives -1 when no row is
// there, which is raised to 0.
void TranscribePage::fit_rows()
{
    const int bottom = table->viewport()->height();
    for (int r = std::max(0, table->rowAt(0)); r < table->rowCount(); ++r) {
        if (table->isRowHidden(r))
            continue;
        // The position is asked anew for each row because the resizes before it have moved it.
        // When rows grow, the loop ends sooner; when they shrink, it takes in further ones.
        if (table->rowViewportPosition(r) > bottom)
            break;
        table->resizeRowToContents(r);
    }
}

bool TranscribePage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the viewport handles it. The zero timer postpones measuring
    // until the new width is in effect, and the event is passed on, not consumed.
    if (watched == table->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { fit_rows(); });
    return QWidget::eventFilter(watched, event);
}

void TranscribePage::_fill_speakers()
{
    speaker->clear();
    if (transcript)
        speaker->addItems(transcript->speakers());
}

void TranscribePage::_item_changed(QTableWidgetItem* it)
{
    if (_filling || !transcript || !it)
        return;
    // The row number serves as the segment index. This holds because the search hides rows without
    // removing them; sorting the table would break it.
    const int r = it->row();
    if (r < 0 || r >= static_cast<int>(transcript->segments.size()))
        return;
    Segment& s = transcript->segments[static_cast<std::size_t>(r)];
    const QString value = util::strip(it->text());
    if (it->column() == COL_TEXT) {
        s.text = value;
    } else if (it->column() == COL_WHO) {
        s.role = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        // Typing the automatic label back is not a role: "Спикер 1" entered for a segment whose
        // speaker is "Спикер 1" clears the role, so the segment still counts as unlabelled.
        if (!value.isEmpty() && s.speaker && value == *s.speaker)
            s.role.reset();
    } else {
        return;
    }
    dirty = true;
    // The new text may wrap onto a different number of lines.
    table->resizeRowToContents(r);
}

void TranscribePage::_filter()
{
    const QString query = util::lower(util::strip(search->text()));
    int shown = 0;
    const int rows = table->rowCount();
    table->setUpdatesEnabled(false);
    for (int r = 0; r < rows; ++r) {
        bool visible = true;
        if (!query.isEmpty()) {
            const QTableWidgetItem* t = table->item(r, COL_TEXT);
            const QTableWidgetItem* w = table->item(r, COL_WHO);
            // Text and speaker are searched as one lowercased string, so a role name finds that
            // participant's lines. The query is lowercased too, which makes the search ignore
            // case.
            const QString hay
                = util::lower((t ? t->text() : QString()) + QLatin1Char(' ') + (w ? w->text() : QString()));
            visible = hay.contains(query);
        }
        // Equal values mean the row is in the wrong state: hidden and true means it should be
        // shown, not hidden and false means it should go. Rows already right are left alone, which
        // saves layout work on each keystroke.
        if (table->isRowHidden(r) == visible)
            table->setRowHidden(r, !visible);
        shown += visible ? 1 : 0;
    }
    table->setUpdatesEnabled(true);
    // Rows that have just come into view may not have been measured yet.
    fit_rows();
    found->setText(query.isEmpty() ? QString() : QStringLiteral("найдено: ") + QString::number(shown));
}

// The set reduces several selected cells in a row to one number and sorts them, so front() is the
// topmost row. With nothing selected, the current row stands in.
std::vector<int> TranscribePage::_selected_rows() const
{
    std::set<int> rows;
    for (const QTableWidgetItem* it : table->selectedItems())
        rows.insert(it->row());
    if (rows.empty() && table->currentRow() >= 0)
        return { table->currentRow() };
    return { rows.begin(), rows.end() };
}

// --- labelling ---

QString TranscribePage::_role_text() const
{
    return util::strip(role->currentText());
}

void TranscribePage::assign_role()
{
    const QString r = _role_text();
    const std::vector<int> rows = _selected_rows();
    if (!transcript || r.isEmpty() || rows.empty())
        return;
    for (int i : rows)
        if (i >= 0 && i < static_cast<int>(transcript->segments.size()))
            transcript->segments[static_cast<std::size_t>(i)].role = r;
    _after_relabel(rows.front());
}

void TranscribePage::assign_until_change()
{
    const QString r = _role_text();
    const std::vector<int> rows = _selected_rows();
    if (!transcript || r.isEmpty() || rows.empty())
        return;
    // The returned number is used as the distance to the next row to handle: starting at row 5
    // with 3 returned, row 8 is selected, ready for the next role. Past the end of the table,
    // _after_relabel selects nothing.
    const int n = transcribe::apply_role_until_change(transcript->segments, rows.front(), r);
    _after_relabel(rows.front() + n);
}

void TranscribePage::auto_label()
{
    if (!transcript)
        return;
    const bool any_role = std::any_of(transcript->segments.begin(), transcript->segments.end(),
        [](const Segment& s) { return !s.role.value_or(QString()).isEmpty(); });
    if (any_role
        && !msg::ask(this,
            QStringLiteral("Автоматическая разметка заменит метки «Спикер N». Назначенные роли сохранятся. "
                           "Продолжить?")))
        return;
    // Zero means no segment was labelled. The method leaves before _after_relabel, so the
    // transcript is not marked as edited.
    if (transcribe::label_speakers(transcript->segments, n_speakers->value()) == 0) {
        msg::info(this,
            QStringLiteral("Для автоматической разметки нет данных о голосах в этой стенограмме — назначьте роли "
                           "вручную."));
        return;
    }
    // _after_relabel redraws the table and the controls but not the speaker list, which has new
    // names after this step.
    _fill_speakers();
    _after_relabel(std::nullopt);
}

void TranscribePage::assign_speaker_role()
{
    const QString label = speaker->currentText();
    const QString r = _role_text();
    if (!transcript || label.isEmpty() || r.isEmpty())
        return;
    transcribe::assign_role_to_speaker(transcript->segments, label, r);
    _after_relabel(std::nullopt);
}

// The shared last step of the labelling methods. They change the segments directly, so the edit is
// recorded here and the table is rebuilt from them; an index out of range or an empty one leaves
// no row selected.
void TranscribePage::_after_relabel(std::optional<int> select_row)
{
    dirty = true;
    _fill_table();
    _update_controls();
    table->clearSelection();
    if (select_row && *select_row >= 0 && *select_row < table->rowCount()) {
        table->selectRow(*select_row);
        table->scrollToItem(table->item(*select_row, COL_TIME));
    }
}

// --- saving and exporting ---

bool TranscribePage::save()
{
    // Needs both the transcript and the task it belongs to; without either nothing is written and
    // the result is false.
    if (!transcript || !result_task)
        return false;
    mgr.runner->save_transcript(*result_task, *transcript);
    mgr.runner->set_case(*result_task, selected_case(), _date());
    // Lowered only after both writes have returned, so an exception from either leaves the edits
    // marked as unsaved.
    dirty = false;
    res_hint->setText(QStringLiteral("Правки сохранены."));
    return true;
}

// The result is true for either answer: No means go on without saving, not stay here. A caller
// that then replaces the transcript drops the edits.
bool TranscribePage::_confirm_unsaved()
{
    if (dirty && msg::ask(this, QStringLiteral("Сохранить правки в текущей стенограмме?")))
        save();
    return true;
}

// Guards the open transcript when a task ends while the user is editing. Without unsaved edits the
// new one opens unasked; with them the user decides, and a refusal says where the result can be
// found.
bool TranscribePage::_may_replace(const QString& head)
{
    if (!dirty)
        return true;
    if (msg::ask(this, head + QStringLiteral(" Открыть новую стенограмму? В открытой есть несохранённые правки.")))
        return _confirm_unsaved();
    status->setText(head + QStringLiteral(" Результат — в списке «Открыть:»; открытая стенограмма не изменена."));
    return false;
}

std::optional<QString> TranscribePage::export_file(const QString& fmt, const std::optional<QString>& given)
{
    if (!transcript)
        return std::nullopt;
    // Edits are stored before the export, so the file and the saved transcript agree. They stay
    // stored even if the file dialog is then cancelled.
    save();
    // Only the last suffix is cut, so "a.b.mp3" gives "a.b" and DOCX is offered as "Протокол
    // аудиозаписи a.b.docx".
    QString stem = QFileInfo(transcript->source).completeBaseName();
    if (transcript->source.isEmpty())
        stem = QStringLiteral("Стенограмма");
    QString target = given.value_or(QString());
    // A caller that supplies a path gets no dialog, and its path is used as given.
    if (!given) {
        static const QMap<QString, QString> filters
            = { { "docx", "Документ Word (*.docx)" }, { "txt", "Текст (*.txt)" }, { "srt", "Субтитры (*.srt)" } };
        target = msg::save_file(this, QStringLiteral("Сохранить стенограмму"),
            QStringLiteral("Протокол аудиозаписи ") + stem + QLatin1Char('.') + fmt, filters.value(fmt));
        if (target.isEmpty())
            return std::nullopt;
    }
    const fs::path out = util::path_from_qstring(target);
    fs::path written;
    try {
        // DOCX and text exports also receive the case and date details; subtitles are made from
        // the transcript alone. A format other than "docx" or "srt" is written as text.
        if (fmt == QLatin1String("docx"))
            written = transcribe::to_docx(*transcript, out, protocol_info(ctx.db(), selected_case(), _date()));
        else if (fmt == QLatin1String("srt"))
            written = transcribe::write_text(out, transcribe::to_srt(*transcript));
        else
            written = transcribe::write_text(
                out, transcribe::to_txt(*transcript, protocol_info(ctx.db(), selected_case(), _date())));
    } catch (const std::runtime_error&) {
        msg::error(this, QStringLiteral("Не удалось сохранить файл: ") + write_failure_reason(out));
        return std::nullopt;
    }
    // The name comes from the path the writer returned, not from the one requested, so the hint
    // and the result name the file actually written.
    res_hint->setText(QStringLiteral("Сохранено: ") + util::path_to_qstring(written.filename()));
    return util::path_to_qstring(written);
}

// --- adding to a case ---

void TranscribePage::add_to_case()
{
    if (!transcript)
        return;
    // A case is required and roles are only recommended, so the first check stops with a message
    // while the one below merely asks.
    const auto case_id = selected_case();
    if (!case_id) {
        msg::info(this, QStringLiteral("Выберите дело, к которому относится запись заседания."));
        case_->setFocus();
        return;
    }
    const bool labelled = std::any_of(transcript->segments.begin(), transcript->segments.end(),
        [](const Segment& s) { return !s.role.value_or(QString()).isEmpty(); });
    if (!labelled
        && !msg::ask(this, QStringLiteral("Роли участников не назначены. Добавить стенограмму в дело без разметки?")))
        return;
    // Comes before the copy is made, so the stored transcript and the one added to the case are
    // the same.
    save();
    core::Core* core = ctx.core.get();
    // The job gets its own copy because the page stays editable meanwhile; later edits do not
    // reach the document being made. The date is captured for the same reason.
    const Transcript copy = *transcript;
    const QString iso = _date();
    const QString shown = date->date().toString(QStringLiteral("dd.MM.yyyy"));
    // Blocks the button through _update_controls until _added or _add_failed clears it.
    adding = true;
    _update_controls();
    res_hint->setText(QStringLiteral("Добавляем стенограмму в дело…"));
    // Bound to the page: a page closed meanwhile hears nothing.
    ctx.bridge->submit_to(
        this, [core, id = *case_id, copy, iso] { return ui::add_to_case(*core, id, copy, iso); },
        [this, shown](AddedTranscript r) { _added(r, shown); }, [this](std::exception_ptr e) { _add_failed(e); });
}

void TranscribePage::_added(const AddedTranscript& result, const QString& shown_date)
{
    adding = false;
    last_added = result;
    res_hint->clear();
    _update_controls();
    // Announced before the message box, so lists of cases are refreshed without waiting for the
    // user to close it. This page hears the signal too and reloads its own list.
    emit ctx.data_changed(QStringLiteral("cases"));
    msg::info(this,
        QStringLiteral("Стенограмма добавлена в дело: событие от ") + shown_date + QStringLiteral(" с документом «")
            + util::path_to_qstring(result.path.filename())
            + QStringLiteral("». Текст обезличивается и учитывается при подготовке документов по делу."));
}

void TranscribePage::_add_failed(std::exception_ptr error)
{
    // Makes the button usable again for another attempt. The edits saved before the job started
    // remain stored.
    adding = false;
    res_hint->clear();
    _update_controls();
    msg::error(this, QStringLiteral("Не удалось сохранить протокол: ") + error_text(error));
}

} // namespace verdolina::ui
