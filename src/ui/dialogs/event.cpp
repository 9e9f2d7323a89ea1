/*
 * Turns the fields of one event into an EventData and stores it, and shows on each change which
 * deadlines those fields would start. The constructor fills the widgets from the stored row first
 * and connects their signals last. From then on a change runs _update_kind, which asks
 * preview_deadlines, which reads data(); _save stores that same data(), so the preview and the
 * stored event rest on one reading of the fields. _kind_touched decides whether ticked documents
 * may still set the kind.
 */
#include "ui/dialogs/event.h"

#include "deadlines/doc_kinds.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace verdolina::ui {

namespace {

const QString ISO = QStringLiteral("yyyy-MM-dd");

QDateEdit* date_edit(const QDate& value)
{
    auto* e = new DateField;
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    limit_to_case_years(e);
    e->setDate(value);
    return e;
}

} // namespace

// A missing text becomes an empty one and so an invalid date, and a time part is cut off:
// "2024-03-05T10:00" gives 5 March 2024.
QDate _qdate(const std::optional<QString>& iso)
{
    return QDate::fromString(iso.value_or(QString()).left(10), ISO);
}

EventDialog::EventDialog(
    AppContext& context, qint64 case_id_, const std::optional<repo::EventRow>& event, QWidget* parent)
    : QDialog(parent)
    , ctx(context)
    , case_id(case_id_)
{
    const repo::EventRow rec = event.value_or(repo::EventRow {});
    if (event)
        event_id = event->id;
    // A stored kind counts as the user's choice, so ticking documents does not replace it.
    _kind_touched = !rec.doc_kind.value_or(QString()).isEmpty();

    setWindowTitle(QStringLiteral("Событие по делу"));
    setMinimumSize(680, 600);
    auto* lay = new QVBoxLayout(this);
    auto* form = form_ = new QFormLayout;

    // A stored date outside the case years (a placeholder such as
    // 31.12.9999 taken from a document) starts no deadline; the field
    // shows today's date and the error line says why.
    const QDate stored = _qdate(rec.date);
    // An unreadable or missing date gives no refusal: the field falls back to today without a
    // message.
    const auto stored_refusal = stored.isValid() ? DateEntryCheck::refusal(stored) : std::nullopt;
    date = date_edit(stored.isValid() && !stored_refusal ? stored : QDate::currentDate());
    form->addRow(QStringLiteral("&Дата события:"), date);

    kind = new QComboBox;
    kind->setAccessibleName(QStringLiteral("Вид документа"));
    kind->addItem(QStringLiteral("Не указан"), QVariant());
    for (const auto& [key, label] : deadlines::DOC_KINDS())
        kind->addItem(label, key);
    // A kind that is missing or not in the list gives -1 and lands on the first entry, the one
    // with no value.
    const int k = rec.doc_kind ? kind->findData(*rec.doc_kind) : -1;
    kind->setCurrentIndex(k < 0 ? 0 : k);
    // activated comes from the user's own choice, while setCurrentIndex in _auto_kind raises only
    // currentIndexChanged. With the latter signal here the first proposal would count as the
    // user's and block later ones.
    connect(kind, &QComboBox::activated, this, [this] { _kind_touched = true; });
    form->addRow(QStringLiteral("&Вид документа:"), kind);

    final_check = new QCheckBox(QStringLiteral("Дата изготовления в &окончательной форме:"));
    // A final date that is unreadable or outside the case years counts as absent: the box stays
    // unticked and the disabled field starts from the event date.
    QDate fd = _qdate(rec.final_date);
    if (!deadlines::within_case_years(fd))
        fd = QDate();
    final_date = date_edit(fd.isValid() ? fd : date->date());
    final_check->setChecked(fd.isValid());
    final_date->setEnabled(fd.isValid());
    connect(final_check, &QCheckBox::toggled, final_date, &QWidget::setEnabled);
    form->addRow(final_check, final_date);

    claim_label = new QLabel(QStringLiteral("Срок ответа на претензию, д&ней:"));
    claim_days = new QSpinBox;
    deadlines_ui::style_spin(claim_days);
    claim_days->setRange(1, 365);
    // A missing or zero number of days takes the setting. Clamping happens in 64 bits before the
    // cast, so a large stored number ends at 365 instead of wrapping: 400 gives 365, and 0 with a
    // setting of 30 gives 30.
    claim_days->setValue(static_cast<int>(
        std::clamp<qint64>(rec.claim_days && *rec.claim_days != 0 ? *rec.claim_days : claim_days_setting(), 1, 365)));
    claim_days->setToolTip(QStringLiteral(
        "30 календарных дней (ч. 5 ст. 4 АПК РФ), если договором или претензией не установлен иной срок"));
    claim_label->setBuddy(claim_days);
    form->addRow(claim_label, claim_days);

    comment = new QPlainTextEdit(rec.comment.value_or(QString()));
    comment->setPlaceholderText(
        QStringLiteral("Что произошло, что важно учесть. Комментарий влияет на позицию в документах."));
    comment->setAccessibleName(QStringLiteral("Комментарий"));
    comment->setFixedHeight(90);
    comment->setTabChangesFocus(true);
    form->addRow(QStringLiteral("&Комментарий:"), comment);
    priority = new QCheckBox(QStringLiteral("Высокий &приоритет комментария\n(важнее данных документов)"));
    priority->setChecked(rec.comment_priority);
    form->addRow(QString(), priority);
    lay->addLayout(form);

    deadline_hint = new Banner(QString(), QStringLiteral("info"));
    deadline_hint->hide();
    lay->addWidget(deadline_hint);
    lay->addWidget(new QLabel(QStringLiteral("Документы события:")));
    docs = new QListWidget;
    docs->setObjectName(QStringLiteral("Plain"));
    docs->setAccessibleName(QStringLiteral("Документы события"));
    doc_kinds = repo::document_kinds(ctx.db(), case_id);
    for (const repo::DocumentRow& d : repo::case_documents(ctx.db(), case_id)) {
        // The test for event_id comes first because two empty optionals compare equal: without it
        // a new event would show every free document ticked. When event 7 is edited, a document of
        // event 7 is ticked, a free one is unticked and one of event 9 is left out.
        const bool own = event_id && d.event_id == event_id;
        if (d.event_id && !own)
            continue; // linked to another event of the case
        auto* item = new QListWidgetItem(QFileInfo(d.path).fileName());
        item->setToolTip(d.path);
        item->setData(Qt::UserRole, QVariant::fromValue<qint64>(d.id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(own ? Qt::Checked : Qt::Unchecked);
        docs->addItem(item);
    }
    if (docs->count() == 0) {
        auto* hint
            = new QLabel(QStringLiteral("Свободных документов нет. Документы появляются после анализа папки дела "
                                        "(«Обновить из папки» на вкладке «Общие сведения»)."));
        hint->setObjectName(QStringLiteral("PageHint"));
        hint->setWordWrap(true);
        lay->addWidget(hint);
    }
    lay->addWidget(docs, 1);

    err = new Banner(QString(), QStringLiteral("danger"));
    err->hide();
    if (stored_refusal)
        err->show_text(QStringLiteral("Сохранённая ") + util::lower(stored_refusal->left(1)) + stored_refusal->mid(1));
    lay->addWidget(err);
    auto* box = new QDialogButtonBox;
    box->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole)->setProperty("primary", true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] { _save(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);

    // Connected only after the widgets exist and are filled: the handlers read fields from all
    // over the form, and filling would otherwise call them with pointers not yet set.
    connect(docs, &QListWidget::itemChanged, this, [this] { _auto_kind(); });
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { _update_kind(); });
    connect(date, &QDateEdit::dateChanged, this, [this] { _update_kind(); });
    connect(final_date, &QDateEdit::dateChanged, this, [this] { _update_kind(); });
    connect(final_check, &QCheckBox::toggled, this, [this] { _update_kind(); });
    connect(claim_days, &QSpinBox::valueChanged, this, [this] { _update_kind(); });
    // Filling raised no handler, so the first pass runs by hand. _update_kind is called even after
    // _auto_kind, which may leave the index as it was and then raise no signal.
    if (!_kind_touched)
        _auto_kind();
    _update_kind();
}

int EventDialog::claim_days_setting() const
{
    return deadlines_ui::settings(ctx)["claim_days"].get<int>();
}

// Fields hidden by _update_kind are left out by the same tests on the kind, so a ticked final-date
// box or a changed number of days under another kind is not stored. With a setting of 30, a claim
// with 30 days stores no number and one with 45 stores 45.
repo::EventData EventDialog::data() const
{
    repo::EventData d;
    d.date = date->date().toString(ISO);
    d.comment = util::strip(comment->toPlainText());
    d.comment_priority = priority->isChecked();
    const QVariant k = kind->currentData();
    if (k.isValid() && !k.isNull())
        d.doc_kind = k.toString();
    const QString key = d.doc_kind.value_or(QString());
    if (deadlines::FINAL_DATE_KINDS.contains(key) && final_check->isChecked())
        d.final_date = final_date->date().toString(ISO);
    // The setting's own value is not stored: a later change of the setting
    // then applies to this event too.
    if (key == QLatin1String("claim") && claim_days->value() != claim_days_setting())
        d.claim_days = claim_days->value();
    return d;
}

std::vector<std::int64_t> EventDialog::checked_documents() const
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < docs->count(); ++i)
        if (docs->item(i)->checkState() == Qt::Checked)
            ids.push_back(docs->item(i)->data(Qt::UserRole).toLongLong());
    return ids;
}

// Works on the fields as they stand, saved or not; an event without an id yet goes in as 0, and a
// case that is not found gives no procedure.
std::vector<deadlines::Deadline> EventDialog::preview_deadlines() const
{
    const std::optional<storage::DbRow> row = repo::get_case(ctx.db(), case_id);
    const repo::EventData d = data();
    deadlines::EventFacts ev { event_id.value_or(0), case_id, d.date, d.doc_kind, d.final_date, d.claim_days };
    // Only the stored events count: the one being edited enters as saved.
    const bool criminal = d.doc_kind == QStringLiteral("decision_copy")
        && ctx.db().query_one("SELECT 1 FROM event WHERE case_id=? AND doc_kind='verdict' LIMIT 1", { case_id }).has_value();
    const auto cal = deadlines_ui::calendar(ctx);
    // The setting goes along separately because data() leaves claim_days empty when the field
    // equals it.
    return deadlines::event_deadlines(ev, row ? row->opt_text("procedure") : std::nullopt, *cal, QString(),
        deadlines_ui::settings(ctx)["claim_days"].get<std::int64_t>(), criminal);
}

// The first ticked document in list order with a known kind decides, and the rest are not looked
// at. With a first ticked document of no kind and a second of kind "claim", the event becomes a
// claim. Unticking everything keeps the last proposal.
void EventDialog::_auto_kind()
{
    if (_kind_touched)
        return;
    for (std::int64_t id : checked_documents()) {
        const auto it = doc_kinds.find(id);
        if (it == doc_kinds.end() || it->second.isEmpty())
            continue;
        const int i = kind->findData(it->second);
        kind->setCurrentIndex(i < 0 ? 0 : i);
        return;
    }
}

void EventDialog::_update_kind()
{
    const QString k = kind->currentData().toString();
    const bool final_kind = deadlines::FINAL_DATE_KINDS.contains(k);
    form_->setRowVisible(final_date, final_kind);
    form_->setRowVisible(claim_days, k == QLatin1String("claim"));
    const std::vector<deadlines::Deadline> items = preview_deadlines();
    if (items.empty()) {
        deadline_hint->hide();
        return;
    }
    QStringList parts;
    for (const deadlines::Deadline& d : items)
        parts << d.title + QStringLiteral(" — ") + d.due.toString(QStringLiteral("dd.MM.yyyy"));
    deadline_hint->show_text(QStringLiteral("Сроки по событию: ") + parts.join(QStringLiteral("; "))
            + QStringLiteral(". ") + deadlines::CHECK_NOTE,
        QStringLiteral("info"));
}

void EventDialog::_save()
{
    const repo::EventData d = data();
    if (d.comment->isEmpty() && checked_documents().empty() && !d.doc_kind) {
        err->show_text(
            QStringLiteral("Добавьте комментарий, укажите вид документа или отметьте хотя бы один документ."));
        return;
    }
    // ISO texts put the year first with leading zeros, so comparing them compares the dates. An
    // equal date passes; "2024-03-04" against an event on "2024-03-05" is refused.
    if (d.final_date && *d.final_date < *d.date) {
        err->show_text(QStringLiteral("Дата изготовления в окончательной форме не может быть раньше даты события."));
        return;
    }
    const auto refuse = [this](const QString& why) { err->show_text(why); };
    if (!dates.accept(this, date->date(), {}, refuse)
        || (d.final_date && !dates.accept(this, final_date->date(), {}, refuse)))
        return;
    // For a new event event_id is empty here and takes the id that save_event returns.
    event_id = repo::save_event(ctx.db(), case_id, d, checked_documents(), event_id);
    emit ctx.data_changed(QStringLiteral("events"));
    accept();
}

} // namespace verdolina::ui
