/*
 * Takes a deadline for a case by hand, previews the resulting date and stores it. The chosen kind
 * steers the form: _kind_changed sets the labels, shows or hides the day count and refreshes the
 * preview, which gets its date from computed(). The limitation and claim kinds are calculated from
 * a start date, while for a custom one the entered date is the due date itself. _save hands the
 * raw input, not the previewed result, to deadlines::add_manual, then announces the change and
 * accepts.
 */
#include "ui/dialogs/deadline.h"

#include "deadlines/manual.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/repo.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

// The text form in which _save passes a date on, and through which _start reads it.
const QString ISO = QStringLiteral("yyyy-MM-dd");

} // namespace

DeadlineDialog::DeadlineDialog(AppContext& context, std::optional<qint64> case_id, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
{
    setWindowTitle(QStringLiteral("Срок по делу"));
    setMinimumSize(600, 420);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);

    case_ = fit_combo(new QComboBox);
    case_->setAccessibleName(QStringLiteral("Дело"));
    form->addRow(buddy_label(QStringLiteral("&Дело:"), case_), case_);
    kind = new QComboBox;
    // The label is what the user sees; the key goes into the item's data, and the methods below
    // compare the key.
    for (const auto& [key, label] : deadlines::MANUAL_KINDS())
        kind->addItem(label, key);
    form->addRow(buddy_label(QStringLiteral("&Вид срока:"), kind), kind);
    title = new QLineEdit;
    form->addRow(buddy_label(QStringLiteral("&Название:"), title), title);
    date = new DateField;
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    limit_to_case_years(date);
    date->setDate(QDate::currentDate());
    // Left without text here, as the wording depends on the kind and is set by _kind_changed.
    date_label = buddy_label(QString(), date);
    form->addRow(date_label, date);
    days = new QSpinBox;
    deadlines_ui::style_spin(days);
    // The range comes before the value, because a spin box starts with 0 to 99 and would cut a
    // larger value down.
    days->setRange(1, 365);
    const auto claim = deadlines_ui::settings(ctx)["claim_days"].get<std::int64_t>();
    // Clamped while still 64 bits wide, so that the narrowing to int cannot change the value: a
    // setting of 400 becomes 365, and 0 becomes 1.
    days->setValue(static_cast<int>(std::clamp<std::int64_t>(claim, 1, 365)));
    days_label = buddy_label(QStringLiteral("Срок ответа, &дней:"), days);
    form->addRow(days_label, days);
    note = new QLineEdit;
    note->setPlaceholderText(QStringLiteral("Необязательно"));
    form->addRow(buddy_label(QStringLiteral("&Примечание:"), note), note);

    for (const repo::CaseRow& c : repo::list_cases(ctx.db()))
        case_->addItem(c.title, QVariant::fromValue<qint64>(c.id));
    if (case_id) {
        // A given case that the list does not contain is added here, under a general name if it
        // has no title. The findData() below therefore finds an entry to select.
        if (case_->findData(QVariant::fromValue<qint64>(*case_id)) < 0) {
            const auto row = repo::get_case(ctx.db(), *case_id);
            QString name = row ? row->opt_text("title").value_or(QString()) : QString();
            case_->addItem(name.isEmpty() ? QStringLiteral("Дело") : name, QVariant::fromValue<qint64>(*case_id));
        }
        case_->setCurrentIndex(case_->findData(QVariant::fromValue<qint64>(*case_id)));
        // A dialog opened for one case stays with it.
        case_->setEnabled(false);
    }

    preview = new Banner(QString(), QStringLiteral("info"));
    lay->addWidget(preview);
    err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    lay->addWidget(err);
    lay->addStretch(1);
    auto* box = new QDialogButtonBox;
    QPushButton* add = box->addButton(QStringLiteral("Добавить"), QDialogButtonBox::AcceptRole);
    add->setProperty("primary", true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    lay->addWidget(box);

    // Goes to _save and not straight to accept(), so that the dialog stays open when the input is
    // refused.
    connect(box, &QDialogButtonBox::accepted, this, [this] { _save(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { _kind_changed(); });
    connect(date, &QDateEdit::dateChanged, this, [this] { _update_preview(); });
    connect(days, &QSpinBox::valueChanged, this, [this] { _update_preview(); });
    // An error of the input speaks of the input as it was when it was saved:
    // a change of it takes the error away until the next attempt.
    for (QLineEdit* e : { title, note })
        connect(e, &QLineEdit::textChanged, err, &QWidget::hide);
    connect(kind, &QComboBox::currentIndexChanged, err, &QWidget::hide);
    connect(date, &QDateEdit::dateChanged, err, &QWidget::hide);
    connect(days, &QSpinBox::valueChanged, err, &QWidget::hide);
    // Run once by hand: the kinds were added before the signals were connected, so nothing has set
    // the labels, the day count or the preview yet. It needs the preview banner, which is why it
    // comes at the end.
    _kind_changed();
}

void DeadlineDialog::_kind_changed()
{
    const QString k = kind->currentData().toString();
    const bool custom = k == QLatin1String("custom");
    // Any key other than "custom" and "limitation" gets the wording of a claim.
    date_label->setText(custom ? QStringLiteral("Дата &срока:")
            : k == QLatin1String("limitation") ? QStringLiteral("Дата, когда &узнали о нарушении:")
                                               : QStringLiteral("Дата &направления претензии:"));
    date_label->setBuddy(date);
    title->setPlaceholderText(custom ? QStringLiteral("Например: представить доказательства по определению суда")
                                     : QStringLiteral("Необязательно: своё название срока"));
    days->setVisible(k == QLatin1String("claim"));
    days_label->setVisible(k == QLatin1String("claim"));
    _update_preview();
}

QDate DeadlineDialog::_start() const
{
    // Goes through the same text that _save passes on, which carries the day alone, so preview and
    // saved record start from the same date.
    return QDate::fromString(date->date().toString(ISO), ISO);
}

std::optional<deadlines::Deadline> DeadlineDialog::computed() const
{
    const QString k = kind->currentData().toString();
    const auto cal = deadlines_ui::calendar(ctx);
    const QVariant c = case_->currentData();
    // Without a selected case the id is 0, so a date can be previewed before any case exists.
    const std::int64_t cid = c.isValid() ? c.toLongLong() : 0;
    if (k == QLatin1String("limitation"))
        return deadlines::limitation_deadline(_start(), cid, *cal);
    if (k == QLatin1String("claim"))
        return deadlines::claim_deadline(_start(), days->value(), cid, *cal);
    // A custom deadline has nothing to calculate; _update_preview shows a general note for it.
    return std::nullopt;
}

void DeadlineDialog::_update_preview()
{
    const std::optional<deadlines::Deadline> d = computed();
    if (!d) {
        preview->show_text(
            QStringLiteral("Срок будет показан в календаре и в карточке дела; напоминания — по настройкам профиля."),
            QStringLiteral("info"));
        return;
    }
    QString court;
    // A claim has a second date, the day from which one may go to court. It is derived from the
    // claim's own deadline and the case's procedure; with no case row, nullopt is passed for the
    // latter.
    if (kind->currentData().toString() == QLatin1String("claim")) {
        const auto row = repo::get_case(ctx.db(), d->case_id);
        const auto procedure = row ? row->opt_text("procedure") : std::nullopt;
        court = QStringLiteral(" Обратиться в суд — с ")
            + deadlines::ru_date(deadlines::claim_court_deadline(*d, QStringLiteral("claim_court"), procedure).due)
            + u'.';
    }
    preview->show_text(QStringLiteral("Срок истекает ") + deadlines::ru_date(d->due) + u'.' + court
            + QStringLiteral(" Основание: ") + d->basis_text() + QStringLiteral(". ") + deadlines::CHECK_NOTE,
        QStringLiteral("info"));
}

void DeadlineDialog::_save()
{
    const QVariant c = case_->currentData();
    // The combo box has no current data when there are no cases to choose from.
    if (!c.isValid()) {
        err->show_text(QStringLiteral("Сначала создайте дело в разделе «Мои дела»."));
        return;
    }
    // On refusal the reason goes to the error banner and nothing is stored.
    if (!dates.accept(this, date->date(), {}, [this](const QString& why) { err->show_text(why); }))
        return;
    const QString k = kind->currentData().toString();
    const QString iso = date->date().toString(ISO);
    const bool custom = k == QLatin1String("custom");
    deadlines::ManualInput in;
    in.title = title->text();
    // Exactly one of `due` and `start` is filled: a custom deadline sets `due`, the others
    // `start`. A claim of 30 days thus passes `start` and `days` = 30 and leaves `due` empty.
    in.due = custom ? std::optional(iso) : std::nullopt;
    in.start = custom ? std::nullopt : std::optional(iso);
    in.days = k == QLatin1String("claim") ? std::optional<std::int64_t>(days->value()) : std::nullopt;
    in.note = note->text();
    try {
        manual_id = deadlines::add_manual(ctx.db(), c.toLongLong(), k, in);
    } catch (const deadlines::ValueError& e) {
        // The dialog stays open with the input as it was, so that the user can correct it and try
        // again.
        err->show_text(e.message());
        return;
    }
    // Sent after the record has been stored, so that a listener reading the deadlines again finds
    // it.
    emit ctx.data_changed(QStringLiteral("deadlines"));
    accept();
}

} // namespace verdolina::ui
