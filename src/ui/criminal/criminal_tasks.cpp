/*
 * Generates a defence document as a task, from the request text to the finished file.
 * instruction() writes the request, and start() stores it with the form's parameters under
 * "criminal" in the payload, where _task_xml and _build_docx look them up again. _build_docx
 * returns the file's path with extra values, and crim_result reads values of the same names from
 * the payload's "result" object, so the keys on both sides must agree. generate() goes through the
 * whole chain in one call.
 */
#include "ui/criminal/criminal_tasks.h"

#include "core/core.h"
#include "docx/criminal.h"
#include "tasks/context.h"
#include "ui/repo.h"
#include "util/iso_date.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <algorithm>
#include <cmath>

namespace verdolina::criminal {

using util::Json;

// Added to the instruction after the part that depends on the kind, so a change here reaches
// motions, speeches and appeals alike.
const QString _DEFENCE = QStringLiteral(
    "Позиция — защита подзащитного (лицо из <represent>) в рамках УПК РФ и 63-ФЗ; не занимай позицию вопреки воле "
    "доверителя (кроме самооговора — пп. 3 п. 4 ст. 6 63-ФЗ). Защитника обозначай [ПРЕДСТАВИТЕЛЬ]. Учитывай историю "
    "дела; комментарии с приоритетом важнее прочих данных. Номера статей указывай только те, в которых уверен, иначе — "
    "[ТРЕБУЕТ ПРОВЕРКИ].");

namespace {

// A missing column and one without text both give an empty string, so callers need just isEmpty().
// It also lets them work with the empty row used when the case is not found.
QString col_text(const storage::DbRow& row, const char* name)
{
    const storage::DbValue* v = row.find(QLatin1StringView(name));
    return v ? v->opt_text().value_or(QString()) : QString();
}

// Returns a copy, or an empty object when the key is absent or holds another type, so the result
// can be searched without further checks.
Json object_of(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    return it != obj.end() && it->is_object() ? *it : Json::object();
}

// A value that is not a string is counted by its JSON text: {"text":"один два"} splits at its one
// space and counts as two words.
int words_of(const Json& paragraph)
{
    const QString text = paragraph.is_string() ? QString::fromStdString(paragraph.get<std::string>())
                                               : QString::fromStdString(paragraph.dump());
    return static_cast<int>(util::split_ws(text).size());
}

} // namespace

// Null items and blank texts are skipped. An empty return tells instruction() to leave the block
// out.
QString _user_data(const procedural::Group* group)
{
    if (!group)
        return {};
    QStringList lines;
    for (const procedural::FieldItemPtr& item : group->documents) {
        const QString text = item ? util::strip(item->text) : QString();
        if (!text.isEmpty())
            lines << QStringLiteral("- ") + item->file + QStringLiteral(": ") + text;
    }
    // Checked before the heading is added, so a group of blank items does not leave a lone
    // heading.
    if (lines.isEmpty())
        return {};
    lines.prepend(QStringLiteral("Сведения от защитника:"));
    return lines.join(u'\n');
}

// The order is fixed: the request for the kind, the defence rules, the defender's data if there
// are any, and last the demand for JSON. An unknown kind, or MOTION without a motion, adds no
// request line but still gets the rest.
QString instruction(const QString& doc_kind, const InstructionArgs& a)
{
    const QString article = a.article.value_or(QString());
    const QString q = !article.isEmpty() ? QStringLiteral("Квалификация по обвинению: ") + article + u'.'
                                         : QStringLiteral("Квалификация: [УТОЧНИТЬ] по материалам дела.");
    QStringList lines;
    if (doc_kind == MOTION && a.motion) {
        const QString b = !a.motion->basis.isEmpty()
            ? QStringLiteral("Процессуальное основание: ") + a.motion->basis + u'.'
            : QStringLiteral("Процессуальное основание определи сам по УПК РФ.");
        // The chosen addressee is lowered below to fit the sentence: "Суду" becomes "суду".
        const QString addressee = a.addressee.isEmpty() ? QStringLiteral("по стадии дела") : a.addressee;
        lines << QStringLiteral("Подготовь ходатайство защитника по уголовному делу: «") + a.motion->name
                + QStringLiteral("». Адресат: ") + util::lower(addressee) + QStringLiteral(". ") + b + u' ' + q;
        if (!a.related.isEmpty())
            lines << a.related;
    } else if (doc_kind == SPEECH) {
        QString p = a.positions.join(QStringLiteral(", "));
        if (p.isEmpty())
            p = QStringLiteral("по материалам дела");
        lines << QStringLiteral("Подготовь речь защитника в судебных прениях (ст. 292 УПК РФ). Стиль: ")
                + (a.style.isEmpty() ? QStringLiteral("развёрнутый") : a.style) + QStringLiteral(". Позиция защиты: ")
                + p + QStringLiteral(". ") + q
                + QStringLiteral(" Оцени доказательства по относимости, допустимости и достоверности (ст. 88 УПК РФ). "
                                 "Укажи ориентировочную длительность речи в минутах в поле speech_minutes.");
    } else if (doc_kind == APPEAL) {
        const QString obj = a.appeal_obj.isEmpty() ? QStringLiteral("приговор") : a.appeal_obj;
        // This wording stays for an act that is not in APPEAL_OBJECTS; unlike _act_needles,
        // nothing throws here.
        QString w = QStringLiteral("на приговор");
        for (const auto& [key, phrase] : APPEAL_OBJECTS())
            if (key == obj)
                w = phrase;
        lines << QStringLiteral("Подготовь апелляционную жалобу защитника ") + w
                + QStringLiteral(" суда первой инстанции по ст. 389.6 УПК РФ (основания — ст. 389.15 УПК РФ). ") + q;
        // A term that was worked out is quoted whether or not it has passed; a missed one also
        // asks for a warning in first place.
        if (a.deadline)
            lines << a.deadline->message()
                    + (a.deadline->missed ? QStringLiteral(" Предупреди об этом первым пунктом warnings.") : QString());
    }
    lines << _DEFENCE;
    if (const QString data = _user_data(a.group); !data.isEmpty())
        lines << data;
    lines << QStringLiteral("Верни JSON по схеме criminal_document.");
    return lines.join(u'\n');
}

// Adds the chosen parameters as attributes to the opening tag of the common task block. A motion,
// for example, gains doc_kind="motion" just before the tag closes.
QString task_xml(const Json& payload, const QString& instruction_text, const QString& today)
{
    QString block = tasks::build_task_xml(TASK_TYPE, instruction_text, today);
    const Json params = object_of(payload, "criminal");
    QString attrs;
    // A missing or empty parameter leaves no attribute at all. The attributes follow this order,
    // whatever the order in the payload.
    for (const char* key : { "doc_kind", "motion_type", "style" }) {
        const auto it = params.find(key);
        if (it == params.end() || !util::truthy(*it))
            continue;
        // quoteattr supplies the quotes as well as the escaping, so none are written here.
        attrs += u' ' + QLatin1StringView(key) + u'=' + tasks::quoteattr(util::text_form(*it));
    }
    // Quoted values hold no bare ">": the first one closes the opening tag.
    if (!attrs.isEmpty())
        block.insert(block.indexOf(u'>'), attrs);
    return block;
}

// The body may be a list of sections with paragraphs, a list of bare paragraphs, or a single
// value. In a section only "paragraphs" is counted, so a heading adds no time.
int estimate_minutes(const Json& data)
{
    long long words = 0;
    const auto body = data.is_object() ? data.find("body") : data.end();
    if (data.is_object() && body != data.end()) {
        const auto count = [&](const Json& paragraph) { words += words_of(paragraph); };
        if (body->is_array()) {
            for (const Json& el : *body) {
                if (el.is_object()) {
                    const auto ps = el.find("paragraphs");
                    if (ps == el.end() || !util::truthy(*ps))
                        continue;
                    // A single value in place of a list is counted as one paragraph.
                    if (ps->is_array())
                        std::for_each(ps->begin(), ps->end(), count);
                    else
                        count(*ps);
                } else {
                    count(el);
                }
            }
        } else if (util::truthy(*body)) {
            count(*body);
        }
    }
    // At 120 words a minute, 300 words give 2.5, which rounds to the even 2, and 420 give 3.5,
    // which rounds to 4. The lower bound turns an empty body into one minute.
    const double minutes = util::round_half_even(static_cast<double>(words) / 120.0);
    return std::max(1, static_cast<int>(minutes));
}

// Begins with the procedural traits, so settings not replaced here follow the base. KIND is also
// the key by which generate() looks for a registered runner.
tasks::RunnerTraits criminal_traits()
{
    tasks::RunnerTraits t = procedural::procedural_traits();
    t.kind = KIND;
    t.stage_labels[QStringLiteral("generate")] = QStringLiteral("Нейромодуль готовит документ защиты");
    return t;
}

// The database and the folder analysis are dereferenced here, so the core must already have both
// when the runner is made.
CriminalTasks::CriminalTasks(core::Core& c, std::optional<QString> today_)
    : ProceduralTasks(
        procedural::GenerationEnv { *c.db, *c.folder_analysis, c.paths.root }, &c, criminal_traits(), std::move(today_))
{
}

CriminalTasks::CriminalTasks(procedural::GenerationEnv env, std::optional<QString> today_)
    : ProceduralTasks(env, nullptr, criminal_traits(), std::move(today_))
{
}

// Queues the task and returns its id without running it. The task type and module are set here and
// cannot come from the options. Parameters that are not an object are stored as an empty one.
std::int64_t CriminalTasks::start(std::int64_t case_id, const QString& doc_type, const CrimStartOptions& o)
{
    procedural::StartOptions so;
    so.goal = o.goal;
    so.events = o.events;
    so.mode = o.mode;
    so.related_to = o.related_to;
    so.task_type = TASK_TYPE;
    so.instruction = o.instruction;
    so.module = MODULE;
    so.expert_consent = o.expert_consent;
    so.goal_anon = o.goal_anon;
    // The parameters land with the row and the task, in one transaction.
    return _enqueue(case_id, doc_type, so, Json { { "criminal", o.params.is_object() ? o.params : Json::object() } });
}

QString CriminalTasks::_task_xml(const Json& payload, const QString& instruction_text) const
{
    // A day given to the constructor replaces the current date; an empty one counts as not given.
    const QString day = today && !today->isEmpty() ? *today : util::iso_date_text(QDate::currentDate());
    return task_xml(payload, instruction_text, day);
}

std::pair<std::filesystem::path, Json> CriminalTasks::_build_docx(
    const Json& answer, const Json& payload, anon::AnonStore& store, const std::filesystem::path& out_dir)
{
    // The case id is required, and at() throws without it. The form's parameters are optional and
    // fall back to defaults.
    const std::int64_t case_id = payload.at("case_id").get<std::int64_t>();
    const storage::DbRow case_row = ui::repo::get_case(db, case_id).value_or(storage::DbRow {});
    const Json params = object_of(payload, "criminal");
    QString kind = util::get_string(params, "doc_kind");
    if (kind.isEmpty())
        kind = MOTION;

    docx::CriminalOptions o;
    // Captures store by reference, so the options must not be used after the store is gone.
    o.restore = [&store](const QString& t) { return store.restore(t); };
    o.out_dir = out_dir;
    o.doc_kind = kind;
    if (const auto party = ui::repo::represent_party(db, case_id)) {
        docx::Record defendant;
        defendant.set(QStringLiteral("name"), col_text(*party, "name"));
        const auto role = ui::repo::represent_role(db, case_id);
        defendant.set(QStringLiteral("role"), role ? storage::DbValue(*role) : storage::DbValue());
        o.defendant = std::move(defendant);
    }
    // Without a saved profile the record starts empty. A case with no order number of its own
    // keeps the profile's.
    docx::Record defender = docx::representative_from_profile(db).value_or(docx::Record {});
    // The warrant is issued for this case: it wins over the profile's.
    if (const QString order = col_text(case_row, "order_no"); !order.isEmpty())
        defender.set(QStringLiteral("order_no"), order);
    // Copied rather than moved, because the reading copy of a speech takes the name from defender
    // below.
    o.defender = defender;
    o.article = col_text(case_row, "article");
    o.case_no = col_text(case_row, "criminal_case_no");

    // The answer is const, so a copy takes the title. The form's title fills a gap and does not
    // replace one the answer already has.
    Json data = answer;
    if (const QString title = util::get_string(params, "title"); !title.isEmpty() && util::get_string(data, "title").isEmpty())
        data["title"] = title.toStdString();
    const std::filesystem::path path = docx::build_criminal_docx(data, o);

    Json extra = Json { { "doc_kind", kind.toStdString() } };
    if (kind == SPEECH) {
        // Stays empty unless the answer gives a finite positive number. The cap at 1e9 comes
        // before the cast, since a double can exceed what the integer holds.
        std::optional<std::int64_t> minutes;
        const auto m = data.find("speech_minutes");
        // A number only: a text or a boolean is no length.
        if (m != data.end() && m->is_number() && m->get<double>() > 0 && std::isfinite(m->get<double>()))
            minutes = static_cast<std::int64_t>(std::min(m->get<double>(), 1e9));
        // Set before the fallback fills minutes; afterwards the flag would be false for each
        // speech.
        extra["speech_estimate"] = !minutes.has_value();
        if (!minutes)
            minutes = estimate_minutes(data);
        extra["speech_minutes"] = *minutes;
        // The reading copy comes after the main document because its path is derived from that
        // one.
        const QString name = docx::record_text(defender, "full_name");
        const auto reading = docx::build_reading_docx(data, o.restore, docx::reading_path_for(path), name);
        extra["reading_path"] = util::path_to_utf8(reading);
    }
    return { path, extra };
}

CrimResult CriminalTasks::crim_result(std::int64_t task_id)
{
    CrimResult r;
    // Assigns the inherited part alone; the fields that CrimResult adds are filled below and keep
    // their defaults when a key is absent.
    static_cast<procedural::GenResult&>(r) = result(task_id);
    const Json res = object_of(queue.get(task_id).payload, "result");
    if (const QString kind = util::get_string(res, "doc_kind"); !kind.isEmpty())
        r.doc_kind = kind;
    if (const auto it = res.find("speech_minutes"); it != res.end() && it->is_number())
        r.speech_minutes = static_cast<std::int64_t>(it->get<double>());
    const auto est = res.find("speech_estimate");
    // Anything but a boolean true, a missing key included, counts as not estimated.
    r.speech_estimate = est != res.end() && est->is_boolean() && est->get<bool>();
    if (const QString reading = util::get_string(res, "reading_path"); !reading.isEmpty())
        r.reading_path = util::path_from_qstring(reading);
    return r;
}

// Uses the runner registered on the core if it is of the right type, and otherwise makes one that
// lives until the result has been read. options.today reaches only a runner made here.
CrimResult generate(core::Core& core, std::int64_t case_id, const QString& doc_type,
    const procedural::PreviewItems& events, const Json& params, const QString& instruction_text,
    const CrimGenerateOptions& options)
{
    CriminalTasks* runner = nullptr;
    for (const auto& [kind, r] : core.runners())
        if (kind == KIND)
            runner = dynamic_cast<CriminalTasks*>(r);
    std::unique_ptr<CriminalTasks> own;
    if (!runner) {
        own = std::make_unique<CriminalTasks>(core, options.today);
        runner = own.get();
    }
    CrimStartOptions so;
    so.goal = options.goal;
    so.events = events;
    so.params = params;
    so.instruction = instruction_text;
    const std::int64_t id = runner->start(case_id, doc_type, so);
    const tasks::Task t = runner->run(id);
    // Any status but DONE becomes an exception, so the result is read only for a finished task. A
    // failure without a text is reported as "internal".
    if (t.status != tasks::TaskStatus::DONE)
        throw tasks::TaskFailure(t.error && !t.error->isEmpty() ? *t.error : QStringLiteral("internal"));
    return runner->crim_result(id);
}

} // namespace verdolina::criminal
