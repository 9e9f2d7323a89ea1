/*
 * Keeps a fixed catalogue of court motions, each with its form fields and legal bases, and turns a
 * filled-in form into the text of a generation request. A motion type is looked up by name and
 * drives the rest: its required fields decide what is missing, and its field list decides which
 * values are read. The values pass through the case's anonymizer into a group, and the instruction
 * is written from that group and the legal basis, not from the raw form values. A separate check
 * tells whether the case itself is ready and returns the message to show if it is not.
 */
#include "ui/motions.h"

#include "core/core.h"
#include "tasks/folder_analysis.h"
#include "ui/repo.h"
#include "util/text.h"

#include <stdexcept>

namespace verdolina::ui::motions {

namespace {

// The two flags stand side by side, multiline first and required second, so swapping them still
// compiles. A lone true, as in the "objects" field, makes a multi-line field that may stay empty.
MotionField _f(const char* id, const char* label, bool multiline = false, bool required = false, const char* hint = "")
{
    return MotionField { QString::fromUtf8(id), QString::fromUtf8(label), multiline, required, QString::fromUtf8(hint) };
}

// The texts are matched to the codes by position alone: ГПК, АПК, КАС. The same order is kept when
// basis_for lists all three.
std::vector<std::pair<QString, QString>> bases(const char* gpk, const char* apk, const char* kas)
{
    return { { QStringLiteral("ГПК"), QString::fromUtf8(gpk) }, { QStringLiteral("АПК"), QString::fromUtf8(apk) },
        { QStringLiteral("КАС"), QString::fromUtf8(kas) } };
}

// Works on a copy, so the shared list stays unchanged. The common fields come first: the
// postponement form starts with "hearing", then "reason" and "proof".
std::vector<MotionField> with_common(std::vector<MotionField> own)
{
    std::vector<MotionField> all = COMMON();
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// An id absent from the form reads as an empty string. missing_fields and fields_group both read
// through here, so a value reported as missing is also one that the group leaves out.
QString value_of(const FieldValues& values, const QString& id)
{
    return util::strip(values.value(id));
}

} // namespace

// With a known code the result is the bare citation: "АПК" for the witness motion gives "ст. 56,
// 88 АПК РФ", without the code in front. The code must match exactly.
QString MotionType::basis_for(const std::optional<QString>& procedure) const
{
    if (procedure)
        for (const auto& [code, text] : basis)
            if (code == *procedure)
                return text;
    // Reached without a procedure and also with a code that is not in the list. All citations are
    // then joined, each behind its code: "ГПК: ст. 69 ГПК РФ; АПК: ст. 56, 88 АПК РФ; КАС: ст. 51
    // КАС РФ".
    QStringList parts;
    for (const auto& [code, text] : basis)
        parts << code + QStringLiteral(": ") + text;
    return parts.join(QStringLiteral("; "));
}

// Built on the first call, so the list is ready whenever with_common asks for it while
// MOTION_TYPES is still being built.
const std::vector<MotionField>& COMMON()
{
    static const std::vector<MotionField> common = { _f("hearing", "Дата судебного заседания", false, false,
        "если назначено") };
    return common;
}

// Built once and never changed, so references into it stay valid while the program runs. The name
// is both the lookup key of motion_type and the title quoted in the instruction, so rewording it
// affects both. Field ids are unique only within one type: "grounds" and "reason" each occur in
// two, with different labels.
const std::vector<MotionType>& MOTION_TYPES()
{
    static const std::vector<MotionType> types = {
        { QStringLiteral("Ходатайство о назначении экспертизы"),
            bases("ст. 79–80, 87 ГПК РФ", "ст. 82, 108 АПК РФ", "ст. 77 КАС РФ"),
            {
                _f("expertise_kind", "Вид экспертизы", false, true, "строительно-техническая, оценочная…"),
                _f("questions", "Вопросы эксперту", true, true, "каждый вопрос с новой строки"),
                _f("institution", "Экспертное учреждение / эксперт", false, false, "если не указано — [УТОЧНИТЬ]"),
                _f("objects", "Объекты исследования и материалы", true),
                _f("costs", "Кто несёт расходы, внесение на депозит суда"),
            } },
        { QStringLiteral("Ходатайство об истребовании доказательств"),
            bases("ч. 2 ст. 57 ГПК РФ", "ч. 4 ст. 66 АПК РФ", "ч. 1 ст. 63 КАС РФ"),
            {
                _f("evidence", "Какие доказательства истребовать", true, true),
                _f("holder", "У кого находятся", false, true),
                _f("circumstances", "Какие обстоятельства подтверждают", true, true),
                _f("obstacles", "Почему нельзя получить самостоятельно", true, false, "запрос, ответ/отказ"),
            } },
        { QStringLiteral("Заявление об обеспечении иска (обеспечительных мерах)"),
            bases("ст. 139–141 ГПК РФ", "ст. 90–93 АПК РФ", "ст. 85–87 КАС РФ"),
            {
                _f("measures", "Какие меры", true, true, "арест имущества/счетов, запрет действий"),
                _f("grounds", "Почему без мер исполнение затруднится", true, true),
                _f("amount", "Сумма (размер) обеспечения"),
                _f("counter", "Встречное обеспечение (АПК)"),
            } },
        { QStringLiteral("Ходатайство об отложении судебного заседания"),
            bases("ст. 167, 169 ГПК РФ", "ст. 158 АПК РФ", "ст. 150, 152 КАС РФ"),
            with_common({
                _f("reason", "Причина отложения", true, true),
                _f("proof", "Подтверждающие документы", true),
            }) },
        { QStringLiteral("Ходатайство о приобщении документов к материалам дела"),
            bases("ст. 35, 57 ГПК РФ", "ст. 41, 66 АПК РФ", "ст. 45, 63 КАС РФ"),
            {
                _f("documents", "Перечень документов", true, true, "каждый документ с новой строки"),
                _f("relevance", "Какие обстоятельства подтверждают", true),
                _f("late_reason", "Причины непредставления ранее (для апелляции)", true),
            } },
        { QStringLiteral("Ходатайство о восстановлении пропущенного процессуального срока"),
            bases("ст. 112 ГПК РФ", "ст. 117 АПК РФ", "ст. 95 КАС РФ"),
            {
                _f("deadline", "Какой срок пропущен", false, true, "апелляционное обжалование решения от …"),
                _f("reasons", "Уважительные причины пропуска", true, true),
                _f("received", "Когда получена копия судебного акта"),
                _f("action", "Процессуальное действие, совершаемое одновременно", false, false,
                    "подача апелляционной жалобы"),
            } },
        { QStringLiteral("Ходатайство о вызове свидетелей"), bases("ст. 69 ГПК РФ", "ст. 56, 88 АПК РФ", "ст. 51 КАС РФ"),
            {
                _f("witnesses", "Свидетели (ФИО, адрес)", true, true, "данные обезличиваются перед отправкой"),
                _f("facts", "Какие обстоятельства могут подтвердить", true, true),
            } },
        { QStringLiteral("Заявление об отводе"), bases("ст. 16–21 ГПК РФ", "ст. 21–25 АПК РФ", "ст. 31–36 КАС РФ"),
            {
                _f("target", "Кому заявлен отвод", false, true, "судье, эксперту, специалисту, переводчику"),
                _f("grounds", "Основания отвода", true, true, "обстоятельства, вызывающие сомнение в беспристрастности"),
            } },
        { QStringLiteral("Ходатайство об участии в заседании путём ВКС / веб-конференции"),
            bases("ст. 155.1, 155.2 ГПК РФ", "ст. 153.1, 153.2 АПК РФ", "ст. 142, 142.1 КАС РФ"),
            with_common({
                _f("format", "Формат", false, true, "ВКС при содействии суда / веб-конференция"),
                _f("court_assist", "Суд, при содействии которого проводится ВКС"),
                _f("reason", "Причины невозможности явки", true),
            }) },
    };
    return types;
}

// The name must match in full, including case; an unknown one throws and has no fallback. The
// result refers to the catalogue entry itself, not to a copy.
const MotionType& motion_type(const QString& name)
{
    for (const MotionType& t : MOTION_TYPES())
        if (t.name == name)
            return t;
    throw std::out_of_range("unknown motion type");
}

// Gives labels in form order, ready to show to the user; an empty list means the form is complete.
// A witness motion with only "facts" filled in gives «Свидетели (ФИО, адрес)».
QStringList missing_fields(const MotionType& mt, const FieldValues& values)
{
    QStringList missing;
    for (const MotionField& f : mt.fields)
        if (f.required && value_of(values, f.id).isEmpty())
            missing << QStringLiteral("«") + f.label + QStringLiteral("»");
    return missing;
}

// Required fields are not enforced here: an empty one is skipped like an optional one, so
// completeness has to be checked with missing_fields. With nothing filled in, the group comes back
// without documents.
procedural::GroupPtr fields_group(
    core::Core& core, std::int64_t case_id, const MotionType& mt, const FieldValues& values)
{
    // The parties are registered on the same anonymizer before the first field is analysed, so
    // every value is processed with them already in place.
    const auto ca = core.folder_analysis->_anonymizer(case_id);
    anon::Anonymizer& anon = ca->anon();
    procedural::_register_parties(anon, *core.folder_analysis, case_id);
    auto group = std::make_shared<procedural::Group>(FIELDS_GROUP);
    for (const MotionField& f : mt.fields) {
        const QString value = value_of(values, f.id);
        if (value.isEmpty())
            continue;
        // Saved once below, for every field together.
        const QString text = anon.analyze(value, anon::AnalyzeCall { .hide = {}, .reveal = {}, .save = false }).text;
        // The group receives the text returned by the anonymizer; the value as typed goes no
        // further than the analyze call.
        group->documents.push_back(std::make_shared<procedural::FieldItem>(f.id, f.label, text));
    }
    // Runs even when every field was empty. If an analyze call throws, this save is not reached.
    ca->store().save();
    return group;
}

// Expects a group whose texts have already been anonymized, since it copies them into the
// instruction as they are, apart from stripping.
QString instruction_for(const MotionType& mt, const std::optional<QString>& procedure, const procedural::Group& group)
{
    QStringList lines;
    lines << QStringLiteral("Подготовь «") + mt.name
            + QStringLiteral("» в интересах представляемой стороны (заявитель — сторона из <represent>). "
                             "Процессуальное основание: ")
            + mt.basis_for(procedure)
            + QStringLiteral(". Представителя обозначай [ПРЕДСТАВИТЕЛЬ]. Учитывай историю дела; комментарии с "
                             "приоритетом важнее прочих данных.");
    // Null items and blank texts give no line. If none remain, the heading is dropped as well, and
    // the instruction consists of its opening paragraph and the closing JSON request.
    QStringList entries;
    for (const procedural::FieldItemPtr& item : group.documents) {
        const QString text = item ? util::strip(item->text) : QString();
        if (!text.isEmpty())
            entries << QStringLiteral("- ") + item->file + QStringLiteral(": ") + text;
    }
    if (!entries.isEmpty())
        lines << QStringLiteral("Сведения от пользователя:\n") + entries.join(u'\n');
    lines << QStringLiteral("Верни JSON по схеме generate_motion.");
    return lines.join(u'\n');
}

// The result is the obstacle, not a success flag: a message means the case is not ready, and
// nullopt means it is. Only the first obstacle is reported.
std::optional<QString> need_case_ready(storage::Database& db, std::optional<std::int64_t> case_id)
{
    // An id of 0 counts as an unsaved case, just like no id. This check has to come first, because
    // the role lookup below dereferences the id.
    if (!case_id || *case_id == 0)
        return QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");
    if (!repo::represent_role(db, *case_id))
        return QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения».");
    return std::nullopt;
}

} // namespace verdolina::ui::motions
