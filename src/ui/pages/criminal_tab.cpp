/*
 * Turns the chosen document kind into form rows, checks the input and queues the generation
 * through ctx.criminal, while ProceduralTab supplies the surrounding flow and calls the overrides
 * here. spec() is the hub: the rows, the required-field check, the preview group and the
 * instruction all derive from the field set it returns for the current selection. Two things pass
 * between the overrides outside their arguments. last_deadline is set by _deadline_motion and read
 * by _start_tasks and _done, and the defender's group is put last by _preview_builder, where
 * _start_tasks looks for it.
 */
#include "ui/pages/criminal_tab.h"

#include "core/core.h"
#include "docx/criminal.h"
#include "ui/app_context.h"
#include "ui/deadlines_ui.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/general_tab.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

namespace {

const QString NO_DEFENDANT
    = QStringLiteral("Укажите подзащитного в поле «Представляю интересы» на вкладке «Общие сведения».");
const QString SPEECH_TITLE = QStringLiteral("Речь защитника в прениях сторон");
// Speech rows of the documents table are recognised by this prefix of their doc_type, so
// SPEECH_TITLE has to keep starting with it.
const QString SPEECH_PREFIX = QStringLiteral("Речь");

// A column that is absent, null or not text reads as an empty string, so callers need only one
// emptiness check.
QString col(const storage::DbRow& row, const char* name)
{
    const storage::DbValue* v = row.find(QLatin1String(name));
    return v && v->is_text() ? v->to_text() : QString();
}

// Folds an empty text into "no value", so that an unfilled stage or article is treated like a
// missing one.
std::optional<QString> opt_col(const storage::DbRow& row, const char* name)
{
    const QString v = col(row, name);
    return v.isEmpty() ? std::nullopt : std::optional(v);
}

// An empty string stays empty, since left(1) and mid(1) of it are empty too. «оправдание» becomes
// «Оправдание».
QString first_upper(const QString& s)
{
    return util::upper(s.left(1)) + s.mid(1);
}

} // namespace

const ProceduralTab::Kind CriminalTab::CRIMINAL = { criminal::TASK_TYPE, QStringLiteral("&Документ:"),
    QStringLiteral("Документы составляются от имени защитника в интересах подзащитного.") };

// The result refers into the given Spec and lives no longer than it does. With a temporary, as in
// fields_of(spec()), it may be used only within the same full expression; copy the vector to keep
// it.
const std::vector<criminal::MotionField>& CriminalTab::fields_of(const Spec& s)
{
    // The explicit return type matters: a plain lambda would return the vector by value, and the
    // reference handed out would dangle.
    return std::visit([](const auto& v) -> const std::vector<criminal::MotionField>& { return v.fields; }, s);
}

CriminalTab::CriminalTab(CaseCard& c)
    : ProceduralTab(c, CRIMINAL)
{
    // The rows of this tab go between the document row and the goal row.
    motion_type = fit_combo(new QComboBox, 40);
    motion_type->setAccessibleName(QStringLiteral("Вид ходатайства"));
    for (const criminal::CrimMotion& m : criminal::MOTIONS())
        motion_type->addItem(m.label(), m.name);
    // Connected after the items are added, because the first addItem already changes the current
    // index and would build field rows before _base_rows is known.
    connect(motion_type, &QComboBox::currentIndexChanged, this, [this] { _build_fields(); });
    form->insertRow(1, QStringLiteral("&Ходатайство:"), motion_type);

    addressee = new QComboBox;
    addressee->setAccessibleName(QStringLiteral("Адресат"));
    addressee->addItems(criminal::ADDRESSEES());
    // activated is emitted for a choice by the user, not for setCurrentText, so the proposal made
    // in reload() leaves the flag alone while a manual choice stops further proposals.
    connect(addressee, &QComboBox::activated, this, [this] { _addressee_auto = false; });
    form->insertRow(2, QStringLiteral("&Адресат:"), addressee);

    speech_style = new QComboBox;
    speech_style->setAccessibleName(QStringLiteral("Стиль речи"));
    // The box shows the capitalised name but carries the catalogue's own spelling as data, which
    // is what goes into the instruction and the task parameters.
    for (const QString& s : criminal::STYLES())
        speech_style->addItem(first_upper(s), s);
    // The second style is the default; reset_form() returns to the same index.
    speech_style->setCurrentIndex(1);
    form->insertRow(3, QStringLiteral("&Стиль речи:"), speech_style);

    positions_box = new QWidget;
    auto* boxes = new QHBoxLayout(positions_box);
    boxes->setContentsMargins(0, 0, 0, 0);
    for (const QString& p : criminal::POSITIONS()) {
        auto* box = new QCheckBox(first_upper(p));
        positions.insert(p, box);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    form->insertRow(4, QStringLiteral("Позиция защиты:"), positions_box);

    appeal_obj = new QComboBox;
    appeal_obj->setAccessibleName(QStringLiteral("Обжалуемый акт"));
    // The data is the key of the appealed act: _title() looks it up in APPEAL_OBJECTS, and the
    // term and starting-point queries take it as well.
    appeal_obj->addItem(QStringLiteral("Приговор суда первой инстанции"), QStringLiteral("приговор"));
    appeal_obj->addItem(QStringLiteral("Постановление суда первой инстанции"), QStringLiteral("постановление"));
    form->insertRow(5, QStringLiteral("&Обжалуется:"), appeal_obj);
    // Taken once all fixed rows are in place: the rows of the current field set begin at this
    // index. A fixed row inserted later would shift them, so add new ones above this line.
    _base_rows = form->rowCount();

    btn_reading = button(QStringLiteral("Текст для &чтения"), [this] { open_reading(); });
    btn_reading->setToolTip(QStringLiteral("Речь в прениях крупным шрифтом, без шапки — для выступления"));
    // The base's last row: a stretch, then «Открыть в Word».
    auto* lay = static_cast<QVBoxLayout*>(layout());
    // Index 1 puts the reading button between the stretch and «Открыть в Word».
    if (auto* bottom = qobject_cast<QHBoxLayout*>(lay->itemAt(lay->count() - 1)->layout()))
        bottom->insertWidget(1, btn_reading);
    // The mode is not offered here; reload() sets it to "deep".
    form->setRowVisible(mode, false);
    connect(doc_type, &QComboBox::activated, this, [this] { notice_->hide(); });
    // Connected after the two acts were added, so filling the box does not query the case.
    connect(appeal_obj, &QComboBox::currentIndexChanged, this, [this] { _deadline_hint(); });
}

// --- the form ---

ProceduralTab::Pairs CriminalTab::_type_items(const std::optional<QString>&, const std::optional<storage::DbRow>&)
{
    // The list of kinds is the same for every role and case, hence the ignored arguments.
    return criminal::DOC_KINDS();
}

// Falls back to a motion while the kind list has no current item, so spec() has a field set to
// return at that time too.
QString CriminalTab::_kind() const
{
    const QString kind = doc_type->currentData().toString();
    return kind.isEmpty() ? criminal::MOTION : kind;
}

// Shows the rows that belong to the new kind, then replaces the field rows and refreshes the term
// hint. The hint is hidden first and comes back through _deadline_hint() only for an appeal with a
// case.
void CriminalTab::_type_changed(int)
{
    const QString kind = _kind();
    mode_hint->hide();
    // The casts give the braced list a single element type, which the range-for needs to deduce
    // it.
    for (QWidget* w : { static_cast<QWidget*>(motion_type), static_cast<QWidget*>(addressee) })
        form->setRowVisible(w, kind == criminal::MOTION);
    for (QWidget* w : { static_cast<QWidget*>(speech_style), positions_box })
        form->setRowVisible(w, kind == criminal::SPEECH);
    form->setRowVisible(appeal_obj, kind == criminal::APPEAL);
    _build_fields();
    _deadline_hint();
}

// The alternative held follows the selected kind: CrimMotion for a motion, FormSpec otherwise.
// Code that calls std::get<CrimMotion> on the result relies on its kind argument matching the
// selection in doc_type; on a mismatch std::get throws.
CriminalTab::Spec CriminalTab::spec() const
{
    const QString kind = _kind();
    if (kind == criminal::MOTION)
        return criminal::crim_motion(motion_type->currentData().toString());
    if (kind == criminal::SPEECH)
        return criminal::SPEECH_SPEC();
    return criminal::APPEAL_SPEC();
}

void CriminalTab::_build_fields()
{
    // The temporary returned by spec() lives until this call ends, which keeps the field reference
    // valid for its duration.
    build_field_rows(form, _base_rows, fields_of(spec()), field_inputs);
}

QString CriminalTab::_field_value(QWidget* input)
{
    return field_value(input);
}

criminal::FieldValues CriminalTab::field_values() const
{
    return ui::field_values(field_inputs);
}

void CriminalTab::set_field(const QString& id, const QString& value)
{
    const auto it = std::find_if(field_inputs.begin(), field_inputs.end(), [&](const auto& e) { return e.first == id; });
    if (it == field_inputs.end())
        throw std::out_of_range("no such field: " + id.toStdString());
    set_field_text(it->second, value);
}

// Walks the catalogue list rather than the map, because QMap iterates in key order and would
// return the positions alphabetically.
QStringList CriminalTab::selected_positions() const
{
    QStringList out;
    for (const QString& p : criminal::POSITIONS())
        if (positions.value(p)->isChecked())
            out << p;
    return out;
}

// A motion's title depends on the typed field values, the speech has a fixed one, and the appeal's
// is completed by the phrase of the chosen act. An act without a phrase throws instead of yielding
// a half title.
QString CriminalTab::_title(const QString& kind)
{
    if (kind == criminal::MOTION)
        return criminal::motion_title(std::get<criminal::CrimMotion>(spec()), field_values());
    if (kind == criminal::SPEECH)
        return SPEECH_TITLE;
    const QString obj = appeal_obj->currentData().toString();
    for (const auto& [key, phrase] : criminal::APPEAL_OBJECTS())
        if (key == obj)
            return QStringLiteral("Апелляционная жалоба ") + phrase;
    throw std::out_of_range("no such appealed act: " + obj.toStdString());
}

void CriminalTab::reset_form()
{
    ProceduralTab::reset_form();
    clear_fields(field_inputs);
    for (QCheckBox* box : positions)
        box->setChecked(false);
    appeal_obj->setCurrentIndex(0);
    speech_style->setCurrentIndex(1);
    // The next reload() may again propose an addressee from the stage of the case.
    _addressee_auto = true;
    // Otherwise the notice of a later appeal could show a term computed for the previous form.
    last_deadline.reset();
}

// --- the flow ---

void CriminalTab::reload()
{
    // The base goes first, since the lines below adjust the widgets and read the table rows it
    // works with.
    ProceduralTab::reload();
    mode->setCurrentIndex(mode->findData(QStringLiteral("deep")));
    storage::Database& db = ctx.db();
    const std::optional<std::int64_t> cid = card.case_id;
    const std::optional<storage::DbRow> case_row = cid ? repo::get_case(db, *cid) : std::nullopt;
    const std::optional<storage::DbRow> party = cid ? repo::represent_party(db, *cid) : std::nullopt;
    const std::optional<QString> role = cid ? repo::represent_role(db, *cid) : std::nullopt;

    // A case with no stage or at the preliminary investigation proposes the investigator, any
    // other stage the court. Once the user has picked an addressee, the proposal is skipped until
    // reset_form().
    if (case_row && _addressee_auto) {
        const std::optional<QString> stage = opt_col(*case_row, "stage");
        addressee->setCurrentText(!stage || *stage == QStringLiteral("Предварительное расследование")
                ? QStringLiteral("Следователю")
                : QStringLiteral("Суду"));
    }
    // The banner needs both a represented party and a role among the defended ones; with no case
    // open all of these are empty and the warning is shown.
    if (party && role && repo::DEFENDED_ROLES.contains(*role)) {
        const QString article = case_row ? col(*case_row, "article") : QString();
        role_info->show_text(QStringLiteral("Подзащитный: ") + col(*party, "name") + QStringLiteral(" (")
                + util::lower(*role) + QStringLiteral("). Квалификация: ")
                + (article.isEmpty() ? QStringLiteral("не указана") : article) + QStringLiteral(". ") + ROLE_NOTE,
            QStringLiteral("info"));
    } else {
        role_info->show_text(NO_DEFENDANT, QStringLiteral("warn"));
    }
    // The button appears as soon as one speech is listed, even one without a file; open_reading()
    // deals with that case.
    btn_reading->setVisible(std::any_of(
        rows.begin(), rows.end(), [](const storage::DbRow& r) { return col(r, "doc_type").startsWith(SPEECH_PREFIX); }));
    // The button stays usable without a defendant, because create() then explains what is missing
    // instead of leaving a dead button.
    btn_create->setEnabled(true);
}

// Stops before the base flow when the represented role is not a defended one. With no case open
// the check is skipped and the base decides.
void CriminalTab::create(const std::optional<QString>& kind)
{
    if (card.case_id) {
        const std::optional<QString> role = repo::represent_role(ctx.db(), *card.case_id);
        if (!role || !repo::DEFENDED_ROLES.contains(*role)) {
            msg::warn(this, NO_DEFENDANT);
            return;
        }
    }
    ProceduralTab::create(kind);
}

// The checks run from cheap to costly: required fields, then a position for a speech, then for an
// appeal the typed dates and the starting point in the case. Each refusal tells the user why
// before false is returned.
bool CriminalTab::_check_before(std::int64_t cid, const QString& kind)
{
    const QStringList missing = criminal::missing(fields_of(spec()), field_values());
    if (!missing.isEmpty()) {
        msg::warn(this, QStringLiteral("Заполните поля: ") + missing.join(QStringLiteral(", ")) + QStringLiteral("."));
        return false;
    }
    if (kind == criminal::SPEECH && selected_positions().isEmpty()) {
        msg::warn(this,
            QStringLiteral("Выберите позицию защиты: оправдание, переквалификация или смягчение наказания (можно "
                           "несколько)."));
        return false;
    }
    if (kind != criminal::APPEAL)
        return true;
    if (!_dates_accepted())
        return false;
    // An empty optional and an empty text both mean that the starting point is present. Otherwise
    // the text is the beginning of the sentence completed below.
    const std::optional<QString> lack
        = criminal::appeal_starting_point(ctx.db(), cid, appeal_obj->currentData().toString());
    if (!lack || lack->isEmpty())
        return true;
    msg::warn(this,
        *lack + QStringLiteral(" в события дела: от него отталкивается апелляционная жалоба. ")
            + procedural::starting_point_advice(criminal::_act_needles(appeal_obj->currentData().toString())));
    return false;
}

// Checks the date of the act, then the date of receipt, and stops at the first one not accepted.
// Blank dates pass, as the required-field check has already dealt with mandatory ones.
bool CriminalTab::_dates_accepted()
{
    const criminal::FieldValues values = field_values();
    for (const QString& id : { QStringLiteral("act_date"), QStringLiteral("received") }) {
        const QString typed = values.value(id);
        if (!typed.isEmpty() && !dates.accept(this, criminal::_parse_ru_date(typed), typed, [this](const QString& why) {
                msg::warn(this, why);
            }))
            return false;
    }
    return true;
}

// Computes the appeal term from the typed dates and the case, and returns it only if it was missed
// and the user agrees to a restore motion. An empty result means that the appeal goes alone; the
// term itself stays in last_deadline either way.
ProceduralTab::RestoreTerm CriminalTab::_deadline_motion(std::int64_t cid, const QString& kind)
{
    // Cleared before the kind is examined, so a motion or speech does not keep the term of an
    // earlier appeal.
    last_deadline.reset();
    if (kind != criminal::APPEAL)
        return {};
    const criminal::FieldValues values = field_values();
    // Held in a local for the whole call, because the options carry only the raw pointer.
    const std::shared_ptr<const deadlines::ProdCalendar> cal = deadlines_ui::calendar(ctx);
    criminal::AppealOptions o;
    o.act_date = values.value(QStringLiteral("act_date"));
    o.received = values.value(QStringLiteral("received"));
    o.cal = cal.get();
    last_deadline = criminal::appeal_deadline(ctx.db(), cid, appeal_obj->currentData().toString(), o);
    if (last_deadline && last_deadline->missed
        && msg::ask(this,
            last_deadline->message()
                + QStringLiteral("\n\nПодготовить вместе с жалобой ходатайство о восстановлении срока апелляционного "
                                 "обжалования (")
                + criminal::RESTORE_BASIS + QStringLiteral(")?")))
        return *last_deadline;
    return {};
}

// Everything the builder needs from the form is read now and captured by value, so running it
// touches no widget. It keeps a plain pointer to the core, which therefore has to outlive it.
std::function<procedural::PreviewItems()> CriminalTab::_preview_builder(std::int64_t cid, const QString&)
{
    const criminal::FieldValues values = field_values();
    // A copy on purpose: the reference from fields_of() points into a temporary Spec that is gone
    // after this statement.
    const std::vector<criminal::MotionField> fields = fields_of(spec());
    core::Core* core = ctx.core.get();
    return [core, cid, fields, values] {
        const std::vector<procedural::PreviewEventPtr> events = procedural::build_preview(*core, cid);
        procedural::PreviewItems items(events.begin(), events.end());
        // Has to stay the last item: _start_tasks() takes the group from the end of the list.
        items.push_back(criminal::fields_group(*core, cid, fields, values));
        return items;
    };
}

// Queues the document and, if with_motion holds a term, a second task for the restore motion that
// refers to the first. The kind must be the one selected in the form, since the title and the
// field set come from there.
void CriminalTab::_start_tasks(
    std::int64_t cid, const QString& kind, const procedural::PreviewItems& items, const RestoreTerm& with_motion)
{
    const storage::DbRow case_row = repo::get_case(ctx.db(), cid).value_or(storage::DbRow {});
    auto [goal_anon, rest] = procedural::split_general(items);
    // The defender's group comes last; its texts travel in the instruction.
    const auto* group = rest.empty() ? nullptr : dynamic_cast<const procedural::Group*>(rest.back().get());
    // With a group at the end, {e1, e2, group} leaves {e1, e2} as events. Without one the list is
    // passed whole. The raw group pointer stays valid because rest still holds the item.
    const procedural::PreviewItems events = group ? procedural::PreviewItems(rest.begin(), rest.end() - 1) : rest;
    const QString goal_text = util::strip(goal->text());
    const QString title = _title(kind);

    util::Json params = { { "doc_kind", kind.toStdString() }, { "title", title.toStdString() } };
    criminal::InstructionArgs a;
    a.group = group;
    a.article = opt_col(case_row, "article");
    a.stage = opt_col(case_row, "stage");
    // Kept in a local because a.motion points into it until the instruction is built.
    const Spec s = spec();
    if (kind == criminal::MOTION) {
        const auto& m = std::get<criminal::CrimMotion>(s);
        // A free motion is recorded under the common name «иное» instead of its catalogue name.
        params["motion_type"] = (m.free ? QStringLiteral("иное") : m.name).toStdString();
        a.motion = &m;
        a.addressee = addressee->currentText();
    } else if (kind == criminal::SPEECH) {
        a.style = speech_style->currentData().toString();
        params["style"] = a.style.toStdString();
        a.positions = selected_positions();
    } else {
        a.appeal_obj = appeal_obj->currentData().toString();
        // Set by _deadline_motion(), which therefore has to run before this method for the same
        // creation.
        a.deadline = last_deadline;
    }
    criminal::CrimStartOptions o;
    o.goal = goal_text.isEmpty() ? std::nullopt : std::optional(goal_text);
    o.events = events;
    o.params = params;
    o.instruction = criminal::instruction(kind, a);
    o.expert_consent = expert_consent;
    o.goal_anon = goal_anon;
    const std::int64_t tid = ctx.criminal->start(cid, title, o);
    tasks.insert(tid, title);

    // The pointer form of any_cast gives null for an empty value instead of throwing, which ends
    // the method after the main task.
    const auto* term = std::any_cast<criminal::AppealDeadline>(&with_motion);
    if (!term)
        return;
    const criminal::CrimMotion& m = criminal::crim_motion(criminal::RESTORE_MOTION);
    // Stands in for the preview group of a motion filled in by hand: its one item names the act
    // and its date, as in «приговор от …». It must outlive the instruction() call below, which
    // gets its address.
    procedural::Group rgroup(QStringLiteral("Сведения для ходатайства"),
        { std::make_shared<procedural::FieldItem>(QStringLiteral("act"), QStringLiteral("Обжалуемый судебный акт"),
            a.appeal_obj + QStringLiteral(" от ") + deadlines::ru_date(term->act_date)) });
    criminal::InstructionArgs r;
    r.group = &rgroup;
    r.article = a.article;
    r.stage = a.stage;
    r.motion = &m;
    // The court is fixed here; the addressee box is hidden for an appeal and may hold another
    // choice.
    r.addressee = QStringLiteral("Суду");
    r.related = QStringLiteral("Ходатайство подаётся вместе с апелляционной жалобой. ") + term->message()
        + QStringLiteral(" Обоснуй уважительность причин пропуска по материалам дела.");
    // Titled without field values, exactly as _done() builds the title it searches for. The two
    // calls must stay alike, or the finished motion would not be recognised in the table.
    const QString mtitle = criminal::motion_title(m, {});
    criminal::CrimStartOptions ro;
    ro.goal = QStringLiteral("восстановить срок апелляционного обжалования");
    ro.events = events;
    ro.params = { { "doc_kind", criminal::MOTION.toStdString() }, { "motion_type", m.name.toStdString() },
        { "title", mtitle.toStdString() } };
    ro.instruction = criminal::instruction(criminal::MOTION, r);
    // The link needs the appeal's task id, so the appeal has to be started first.
    ro.related_to = tid;
    ro.expert_consent = expert_consent;
    tasks.insert(ctx.criminal->start(cid, mtitle, ro), mtitle);
}

bool CriminalTab::_own_task(const tasks::Task& task)
{
    return task.kind == criminal::KIND && _of_shown_case(task);
}

void CriminalTab::_settled_done(std::int64_t task_id)
{
    // Fetches the criminal result, so that the overload below, which knows the speech length and
    // the missed term, handles it.
    _done(ctx.criminal->crim_result(task_id));
}

// Lets the base write its notice, then puts the lines of this module above that text, and offers
// the restore motion where it is still lacking.
void CriminalTab::_done(const criminal::CrimResult& result)
{
    ProceduralTab::_done(result);
    QStringList lines { notice_->text() };
    // A missing length and a length of zero both add no line. With 12 estimated minutes the line
    // reads «≈ 12 мин (оценка по объёму текста)».
    if (result.doc_kind == criminal::SPEECH && result.speech_minutes.value_or(0) != 0)
        lines.prepend(QStringLiteral("Ориентировочная длительность речи: ≈ ") + QString::number(*result.speech_minutes)
            + QStringLiteral(" мин") + (result.speech_estimate ? QStringLiteral(" (оценка по объёму текста)") : QString())
            + QStringLiteral(". «Текст для чтения» — крупный шрифт без шапки."));
    if (last_deadline && result.doc_kind == criminal::APPEAL)
        lines.prepend(last_deadline->message());
    notice_->show_text(lines.join(u'\n'), QStringLiteral("warn"));

    const QString restore_title = criminal::motion_title(criminal::crim_motion(criminal::RESTORE_MOTION), {});
    const bool has_restore = std::any_of(
        rows.begin(), rows.end(), [&](const storage::DbRow& r) { return col(r, "doc_type") == restore_title; });
    btn_motion->setText(QStringLiteral("Подготовить &ходатайство о восстановлении срока (") + criminal::RESTORE_BASIS
        + QStringLiteral(")"));
    // Offered only for an appeal whose result reports a missed term, and only while no listed
    // document bears the restore motion's title.
    btn_motion->setVisible(result.doc_kind == criminal::APPEAL && result.missed_deadline && !has_restore);
}

// Prepares the form as if the user had chosen the restore motion, then starts the usual creation
// with all its checks.
void CriminalTab::create_restore_motion()
{
    btn_motion->hide();
    doc_type->setCurrentIndex(doc_type->findData(criminal::MOTION));
    // The kind is selected before this, and the field afterwards: changing the motion rebuilds the
    // rows, and set_field() throws if «act» is not among them. Without a known term the field is
    // left for the user.
    motion_type->setCurrentIndex(motion_type->findData(criminal::RESTORE_MOTION));
    if (last_deadline)
        set_field(QStringLiteral("act"), QStringLiteral("акт от ") + deadlines::ru_date(last_deadline->act_date));
    create(criminal::MOTION);
}

// Opens the reading copy of the selected speech or, with nothing selected, of the first listed
// speech that has a DOCX file.
void CriminalTab::open_reading()
{
    const QVariant gid = selected_id(table);
    const auto row = gid.isNull()
        ? std::find_if(rows.begin(), rows.end(),
              [](const storage::DbRow& r) {
                  return col(r, "doc_type").startsWith(SPEECH_PREFIX) && !col(r, "docx_path").isEmpty();
              })
        : std::find_if(
              rows.begin(), rows.end(), [&](const storage::DbRow& r) { return r.to_int("id") == gid.toLongLong(); });
    // A selected row was looked up by id alone, so its type and file are checked here; this also
    // covers a search that found nothing.
    if (row == rows.end() || col(*row, "docx_path").isEmpty() || !col(*row, "doc_type").startsWith(SPEECH_PREFIX)) {
        msg::info(this, QStringLiteral("Выберите в таблице готовую речь в прениях."));
        return;
    }
    // The reading copy may have got another free name than the usual one
    // when a stale file held it: the task's result knows which.
    std::optional<std::filesystem::path> path;
    const std::int64_t generation_id = row->to_int("id");
    for (const tasks::Task& t : ctx.core->queue->list({ tasks::TaskStatus::DONE }, criminal::KIND)) {
        const auto g = t.payload.find("generation_id");
        // The integer check comes before get(), which would throw on a value of another type.
        if (g != t.payload.end() && g->is_number_integer() && g->get<std::int64_t>() == generation_id) {
            path = ctx.criminal->crim_result(t.id).reading_path;
            break;
        }
    }
    // No finished task for this document in the queue, or no path in its result: fall back to the
    // usual name derived from the DOCX path.
    if (!path)
        path = docx::reading_path_for(util::path_from_qstring(col(*row, "docx_path")));
    // A folder gone out of reach is "not found" too, never an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        msg::warn(this, QStringLiteral("Файл «Текст для чтения» не найден (перемещён или удалён)."));
        return;
    }
    // The file can still fail to open after the check above, for instance when no program handles
    // it; the user then gets the error text.
    try {
        open_file(util::path_to_qstring(*path));
    } catch (const OpenFileError& e) {
        msg::warn(this, error_text(e));
    }
}

void CriminalTab::_deadline_hint()
{
    // The pointer is null until the constructor has created the box.
    if (!appeal_obj)
        return;
    const std::optional<std::int64_t> cid = card.case_id;
    if (doc_type->currentData().toString() != criminal::APPEAL || !cid) {
        mode_hint->hide();
        return;
    }
    const QString obj = appeal_obj->currentData().toString();
    // Read once for both questions: this runs on every change of kind or act.
    const std::vector<procedural::CaseDoc> docs = procedural::_case_docs(ctx.db(), *cid);
    QString text;
    // The starting point comes first, because no appeal is prepared without it and a term would be
    // of no use yet.
    if (const std::optional<QString> lack = criminal::appeal_starting_point(docs, obj); lack && !lack->isEmpty()) {
        text = *lack + QStringLiteral(" в события дела — без него жалоба не готовится.");
    } else {
        const std::shared_ptr<const deadlines::ProdCalendar> cal = deadlines_ui::calendar(ctx);
        // Only the calendar is passed, not the typed dates, so the hint speaks for the case
        // documents alone. The term asked about on creation also takes the form's dates and may
        // differ.
        criminal::AppealOptions o;
        o.cal = cal.get();
        const std::optional<criminal::AppealDeadline> dl = criminal::appeal_deadline(docs, obj, o);
        if (!dl)
            text = QStringLiteral("Дата обжалуемого акта не определена: укажите её в поле «Дата приговора / "
                                  "постановления».");
        else
            text = dl->message()
                + (dl->missed ? QStringLiteral(" Вместе с жалобой можно подготовить ходатайство о восстановлении срока (")
                        + criminal::RESTORE_BASIS + QStringLiteral(").")
                              : QString());
    }
    mode_hint->setText(text);
    mode_hint->show();
}

} // namespace verdolina::ui
