/*
 * Holds the catalogue of defence documents and works out the last day for an appeal. The catalogue
 * functions return references to local statics, built on the first call and unchanged afterwards.
 * Form values arrive as texts keyed by field id, so the ids written in the catalogue are part of
 * the contract with whoever fills the form. For the term, a typed date or the dates of the case
 * documents give the starting day, the length is added, the day is moved to a working one, and
 * message() words the outcome. The overloads that take a database fetch the documents and pass
 * them to the overloads over a list.
 */
#include "ui/criminal/criminal.h"

#include "deadlines/rules.h"
#include "util/text.h"

#include <algorithm>
#include <stdexcept>

namespace verdolina::criminal {

namespace {

// The literals are decoded as UTF-8, so Cyrillic text can be written in place. A field is
// single-line and optional unless the flags say otherwise.
MotionField _f(const char* id, const char* label, bool multiline = false, bool required = false, const char* hint = "")
{
    return { QString::fromUtf8(id), QString::fromUtf8(label), multiline, required, QString::fromUtf8(hint) };
}

// Trimmed, so a subject made of spaces counts as empty in motion_title.
QString value_of(const FieldValues& values, const QString& id)
{
    return util::strip(values.value(id));
}

// Lowers the first character and keeps the rest as it is: "Об отводе" becomes "об отводе", ready
// to stand inside a sentence.
QString lower_first(const QString& s)
{
    return s.isEmpty() ? s : util::lower(s.left(1)) + s.mid(1);
}

} // namespace

const std::vector<std::pair<QString, QString>>& DOC_KINDS()
{
    static const std::vector<std::pair<QString, QString>> v
        = { { MOTION, QStringLiteral("Ходатайство по УПК") }, { SPEECH, QStringLiteral("Речь в прениях") },
              { APPEAL, QStringLiteral("Апелляционная жалоба (ст. 389.6 УПК РФ)") } };
    return v;
}

const QStringList& STYLES()
{
    static const QStringList v
        = { QStringLiteral("лаконичный"), QStringLiteral("развёрнутый"), QStringLiteral("ораторский") };
    return v;
}

const QStringList& POSITIONS()
{
    static const QStringList v
        = { QStringLiteral("оправдание"), QStringLiteral("переквалификация"), QStringLiteral("смягчение наказания") };
    return v;
}

const QStringList& ADDRESSEES()
{
    static const QStringList v = { QStringLiteral("Следователю"), QStringLiteral("Дознавателю"),
        QStringLiteral("Прокурору"), QStringLiteral("Суду") };
    return v;
}

// The first text of each pair is a key that _act_needles must also know. A kind added here alone
// would make the document search throw std::out_of_range.
const std::vector<std::pair<QString, QString>>& APPEAL_OBJECTS()
{
    static const std::vector<std::pair<QString, QString>> v
        = { { QStringLiteral("приговор"), QStringLiteral("на приговор") },
              { QStringLiteral("постановление"), QStringLiteral("на постановление") } };
    return v;
}

const MotionField& GROUNDS()
{
    static const MotionField f = _f("grounds", "Обоснование", true, true, "обстоятельства и доводы защиты");
    return f;
}

// "Об отводе" with the basis "гл. 9 УПК РФ" gives "Об отводе (гл. 9 УПК РФ)"; a motion with an
// empty basis shows its bare name.
QString CrimMotion::label() const
{
    return basis.isEmpty() ? name : name + QStringLiteral(" (") + basis + u')';
}

// Each name doubles as the lookup key of crim_motion, which returns the first match, so names must
// stay distinct. An empty basis makes the instruction ask for the legal ground to be determined
// from the code. Field ids need to differ only within one entry: "basis" serves two motions with
// different labels. The last entry sets free, so its title is made from its "subject" field, and
// that id must keep its spelling.
const std::vector<CrimMotion>& MOTIONS()
{
    static const std::vector<CrimMotion> v = [] {
        const MotionField& G = GROUNDS();
        return std::vector<CrimMotion> {
            { QStringLiteral("Об избрании более мягкой меры пресечения / об изменении меры пресечения"),
                QStringLiteral("ст. 110 УПК РФ"),
                { _f("current", "Действующая мера пресечения", false, false, "заключение под стражу, домашний арест…"),
                    _f("requested", "Предлагаемая мера пресечения", false, true,
                        "домашний арест, запрет определённых действий, залог…"),
                    G } },
            { QStringLiteral("О прекращении уголовного дела (уголовного преследования)"), {},
                { _f("basis", "Основание прекращения", false, true,
                      "отсутствие события / состава, примирение, истечение сроков давности…"),
                    G } },
            { QStringLiteral("О признании доказательства недопустимым"), QStringLiteral("ст. 75, 235 УПК РФ"),
                { _f("evidence", "Какое доказательство", true, true,
                      "протокол, заключение, вещественное доказательство"),
                    _f("violation", "Какое нарушение УПК допущено", true, true), G } },
            { QStringLiteral("О назначении экспертизы"), QStringLiteral("ст. 195–198 УПК РФ"),
                { _f("expertise_kind", "Вид экспертизы", false, true, "судебно-медицинская, почерковедческая…"),
                    _f("questions", "Вопросы эксперту", true, true, "каждый вопрос с новой строки"),
                    _f("institution", "Экспертное учреждение / эксперт", false, false, "если не указано — [УТОЧНИТЬ]"),
                    G } },
            { QStringLiteral("О допросе свидетеля"), {},
                { _f("witnesses", "Свидетели", true, true, "данные обезличиваются перед отправкой"),
                    _f("facts", "Какие обстоятельства могут подтвердить", true, true) } },
            { QStringLiteral("О приобщении доказательств"), {},
                { _f("documents", "Перечень доказательств", true, true, "каждое с новой строки"), G } },
            { QStringLiteral("О возвращении уголовного дела прокурору"), QStringLiteral("ст. 237 УПК РФ"),
                { _f("defects", "Нарушения, препятствующие рассмотрению дела", true, true,
                    "недостатки обвинительного заключения и т. п.") } },
            { QStringLiteral("О проведении предварительного слушания"), QStringLiteral("ст. 229 УПК РФ"),
                { _f("basis", "Основание проведения", false, true,
                      "исключение доказательства, возвращение дела прокурору…"),
                    G } },
            { QStringLiteral("Об ознакомлении с материалами уголовного дела"), {},
                { _f("scope", "Какие материалы", true, false, "все материалы дела, протокол судебного заседания…"),
                    G } },
            { QStringLiteral("О рассмотрении дела в особом порядке"), QStringLiteral("гл. 40 УПК РФ"), { G } },
            { QStringLiteral("О рассмотрении дела с участием присяжных заседателей"), QStringLiteral("гл. 42 УПК РФ"),
                { G } },
            { QStringLiteral("Об отводе"), QStringLiteral("гл. 9 УПК РФ"),
                { _f("target", "Кому заявлен отвод", false, true, "судье, прокурору, следователю, эксперту…"), G } },
            { RESTORE_MOTION, RESTORE_BASIS,
                { _f("act", "Обжалуемый судебный акт", false, true, "приговор от …"),
                    _f("reasons", "Уважительные причины пропуска", true, true) } },
            { QStringLiteral("Иное"), {},
                { _f("subject", "Предмет ходатайства", false, true, "о чём ходатайствует защита"), G }, true },
        };
    }();
    return v;
}

// Neither field is required, so missing() has nothing to report for a speech, however little was
// filled in.
const std::vector<MotionField>& SPEECH_FIELDS()
{
    static const std::vector<MotionField> v = {
        _f("arguments", "Ключевые доводы защиты", true, false, "что обязательно сказать; можно оставить пустым"),
        _f("personality", "Данные о личности подзащитного", true, false,
            "характеристики, семья, здоровье — для смягчения"),
    };
    return v;
}

// No field is required here either. The date hints ask for ДД.ММ.ГГГГ, the first format that
// _parse_ru_date tries.
const std::vector<MotionField>& APPEAL_FIELDS()
{
    static const std::vector<MotionField> v = {
        _f("act_date", "Дата приговора / постановления", false, false, "ДД.ММ.ГГГГ; если пусто — из документов дела"),
        _f("grounds", "Доводы жалобы", true, false, "с чем не согласна защита; можно оставить пустым"),
        _f("received", "Дата вручения копии", false, false, "если подзащитный под стражей — ДД.ММ.ГГГГ"),
    };
    return v;
}

const FormSpec& SPEECH_SPEC()
{
    static const FormSpec s { QStringLiteral("Речь в прениях"), SPEECH_FIELDS() };
    return s;
}

const FormSpec& APPEAL_SPEC()
{
    static const FormSpec s { QStringLiteral("Апелляционная жалоба"), APPEAL_FIELDS() };
    return s;
}

// The comparison is exact, so a label with the article in parentheses finds nothing. The returned
// reference points into the MOTIONS list and stays valid as long as that list does.
const CrimMotion& crim_motion(const QString& name)
{
    for (const CrimMotion& m : MOTIONS())
        if (m.name == name)
            return m;
    throw std::out_of_range("no such motion: " + name.toStdString());
}

// A catalogue motion ignores the values: "Об отводе" gives "Ходатайство об отводе". For the free
// one, the subject "о вызове эксперта" gives "Ходатайство о вызове эксперта", "вызов эксперта"
// gives "Ходатайство: вызов эксперта", and a blank subject gives "Ходатайство: иное".
QString motion_title(const CrimMotion& m, const FieldValues& values)
{
    if (!m.free)
        return QStringLiteral("Ходатайство ") + lower_first(m.name);
    const QString subject = value_of(values, QStringLiteral("subject"));
    // The lowered copy serves the test below, so "О вызове" matches as well as "о вызове". The
    // space after the preposition matters: without it "образцы почерка" would pass for a subject
    // that opens with one.
    const QString low = util::lower(subject);
    if (low.startsWith(QStringLiteral("о ")) || low.startsWith(QStringLiteral("об ")))
        return QStringLiteral("Ходатайство ") + subject;
    return QStringLiteral("Ходатайство: ") + (subject.isEmpty() ? QStringLiteral("иное") : subject);
}

// The shared check takes a whole MotionType, so the list is wrapped in a temporary one whose first
// two members stay empty.
QStringList missing(const std::vector<MotionField>& fields, const FieldValues& values)
{
    return ui::motions::missing_fields(ui::motions::MotionType { {}, {}, fields }, values);
}

procedural::GroupPtr fields_group(
    core::Core& core, std::int64_t case_id, const std::vector<MotionField>& fields, const FieldValues& values)
{
    // The motions' group under the defender's title: same anonymisation, one save.
    auto group = ui::motions::fields_group(core, case_id, ui::motions::MotionType { {}, {}, fields }, values);
    group->title = FIELDS_GROUP;
    return group;
}

// --- appeal term ---

const QStringList& _act_needles(const QString& obj)
{
    // The ruling's needle stops before the case ending, so it is found in both "постановление" and
    // "постановления". The verdict's needle is already the bare stem and is found in "приговора"
    // too.
    static const QStringList verdict = { QStringLiteral("приговор") };
    static const QStringList ruling = { QStringLiteral("постановлени") };
    if (obj == QStringLiteral("приговор"))
        return verdict;
    if (obj == QStringLiteral("постановление"))
        return ruling;
    throw std::out_of_range("no such appealed act: " + obj.toStdString());
}

bool is_act_document(const procedural::CaseDoc& doc, const QStringList& needles)
{
    // Stored paths may use either separator; the file name is after the last.
    const qsizetype slash = std::max(doc.path.lastIndexOf(u'/'), doc.path.lastIndexOf(u'\\'));
    // When the path has no separator both searches give -1, so the name starts at 0 and is the
    // whole path. For "приговор/справка.pdf" the name is "справка.pdf", and the folder cannot
    // match.
    const QStringView name = QStringView(doc.path).mid(slash + 1);
    return std::any_of(
        needles.begin(), needles.end(), [&](const QString& n) { return name.contains(n) || doc.doc_type.contains(n); });
}

// Both wordings name the day the count began, receipt or ruling. The missed one leaves out
// days_left, which is negative by then.
QString AppealDeadline::message() const
{
    const QString start = from_receipt ? QStringLiteral("вручения копии") : QStringLiteral("постановления");
    const QString days = QString::number(APPEAL_DAYS);
    if (missed)
        return QStringLiteral("Срок апелляционного обжалования, по-видимому, пропущен: акт от ")
            + deadlines::ru_date(act_date) + QStringLiteral(", срок ") + days + QStringLiteral(" суток (")
            + APPEAL_BASIS + QStringLiteral(") со дня ") + start + QStringLiteral(" истёк ")
            + deadlines::ru_date(deadline) + u'.';
    return QStringLiteral("Срок апелляционного обжалования — ") + days + QStringLiteral(" суток (") + APPEAL_BASIS
        + QStringLiteral(") со дня ") + start + QStringLiteral(": последний день ")
        + deadlines::ru_date(deadline) + QStringLiteral(" (осталось ") + QString::number(days_left) + QStringLiteral(" сут.).");
}

// With a readable typed date the document list stays empty and obj is not checked. An unknown obj
// throws only when the documents have to be searched.
std::optional<AppealDeadline> appeal_deadline(
    storage::Database& db, std::int64_t case_id, const QString& obj, const AppealOptions& o)
{
    // A typed act date needs no documents.
    if (_parse_ru_date(o.act_date))
        return appeal_deadline(std::vector<procedural::CaseDoc> {}, obj, o);
    return appeal_deadline(procedural::_case_docs(db, case_id), obj, o);
}

// Example: an act of 01.03.2024 with no receipt date plus 15 days gives Saturday 16.03.2024, which
// moves to Monday 18.03.2024 if the calendar has that as the next working day. On the 18th the
// result is not missed with 0 days left; on the 19th it is missed with -1.
std::optional<AppealDeadline> appeal_deadline(
    const std::vector<procedural::CaseDoc>& docs, const QString& obj, const AppealOptions& o)
{
    // Text that cannot be read as a date is treated like an absent one, for the receipt and the
    // act alike.
    const auto start = _parse_ru_date(o.received);
    auto act = _parse_ru_date(o.act_date);
    if (!act) {
        const QStringList& needles = _act_needles(obj);
        // The latest date among the matching documents wins: with acts of 01.02.2024 and
        // 10.04.2024 the term runs from the second.
        for (const procedural::CaseDoc& doc : docs) {
            if (!is_act_document(doc, needles))
                continue;
            auto d = procedural::_parse_date(doc.date);
            // The event date is a fallback, read only when the document's own date cannot be
            // parsed.
            if (!d)
                d = procedural::_parse_date(doc.event_date);
            // A placeholder such as 31.12.9999 is no date of the act.
            if (d && deadlines::within_case_years(*d) && (!act || *d > *act))
                act = d;
        }
    }
    // A receipt date alone is not enough, since the message also has to name the date of the act.
    if (!act)
        return std::nullopt;
    // Receipt of the copy moves the start of the count, while act_date in the result stays the
    // date of the act.
    const QDate base = start ? *start : *act;
    AppealDeadline r;
    r.act_date = *act;
    r.deadline = next_workday(base.addDays(APPEAL_DAYS), o.cal);
    // An invalid day would spoil the comparison with today and the printed date, so no term is
    // given at all.
    if (!r.deadline.isValid())
        return std::nullopt;
    const QDate today = o.today.value_or(QDate::currentDate());
    // Strictly later: on the last day itself the term still runs.
    r.missed = today > r.deadline;
    r.days_left = static_cast<int>(today.daysTo(r.deadline));
    r.from_receipt = start.has_value();
    return r;
}

std::optional<QString> appeal_starting_point(storage::Database& db, std::int64_t case_id, const QString& obj)
{
    return appeal_starting_point(procedural::_case_docs(db, case_id), obj);
}

// A matching document is enough here even if it has no readable date. So this hint and the term
// can both be absent for the same case.
std::optional<QString> appeal_starting_point(const std::vector<procedural::CaseDoc>& docs, const QString& obj)
{
    const QStringList& needles = _act_needles(obj);
    for (const procedural::CaseDoc& doc : docs)
        if (is_act_document(doc, needles))
            return std::nullopt;
    // The needles have checked that the act is one of the two kinds.
    return QStringLiteral("Добавьте ") + obj + QStringLiteral(" суда первой инстанции");
}

namespace {

// Reads `width_min`..`width_max` ASCII digits at `pos`; -1 when fewer.
int read_number(QStringView s, qsizetype& pos, int width_min, int width_max)
{
    // pos moves past the digits read even when the result is -1, so the caller has to give up
    // then, as read_format does. The width limit also keeps value small: at most two digits of
    // "2024" are read for a day, which leaves pos on the second "2".
    int value = 0;
    int n = 0;
    while (n < width_max && pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n < width_min ? -1 : value;
}

// One format of the three: the pieces in order, each a number or a
// separator; the whole text must be read.
enum class Piece { Day, Month, Year4, Year2, Dot, Dash };

std::optional<QDate> read_format(QStringView s, std::initializer_list<Piece> pieces)
{
    qsizetype pos = 0;
    int day = -1, month = -1, year = -1;
    for (Piece p : pieces) {
        if (p == Piece::Dot || p == Piece::Dash) {
            if (pos >= s.size() || s[pos] != (p == Piece::Dot ? u'.' : u'-'))
                return std::nullopt;
            ++pos;
            continue;
        }
        // Day and month take one or two digits, the years exactly their width.
        const int width_min = p == Piece::Year4 ? 4 : p == Piece::Year2 ? 2 : 1;
        const int width_max = p == Piece::Year4 ? 4 : 2;
        const int value = read_number(s, pos, width_min, width_max);
        if (value < 0)
            return std::nullopt;
        // Two-digit years split at 69: 69 becomes 1969 and 68 becomes 2068.
        if (p == Piece::Day)
            day = value;
        else if (p == Piece::Month)
            month = value;
        else
            year = p == Piece::Year4 ? value : value + (value >= 69 ? 1900 : 2000);
    }
    // Leftover text rejects the format. The two-digit-year form reads 20 from "01.02.2024", stops
    // before "24" and fails here, so it cannot turn 2024 into 2020.
    if (pos != s.size() || year < 1)
        return std::nullopt;
    // QDate does the check on ranges and month lengths: 31.02.2024 fits the pattern but is not a
    // valid date.
    const QDate d(year, month, day);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

} // namespace

// For " 5.3.24 " the trimmed text fails the first form, whose year needs four digits, then the
// second, which starts with such a year; the third reads 5 March 2024.
std::optional<QDate> _parse_ru_date(const std::optional<QString>& s)
{
    const QString text = util::strip(s.value_or(QString()));
    if (text.isEmpty())
        return std::nullopt;
    // The cut drops a time after a full-width date: "2024-03-05T10:00" keeps "2024-03-05". After a
    // shorter date the tail stays inside the ten characters, so "5.3.2024 г." is not read. The
    // view points into text, which must outlive it.
    const QStringView head = QStringView(text).left(10);
    using enum Piece;
    for (auto pieces : { std::initializer_list<Piece> { Day, Dot, Month, Dot, Year4 },
             std::initializer_list<Piece> { Year4, Dash, Month, Dash, Day },
             std::initializer_list<Piece> { Day, Dot, Month, Dot, Year2 } })
        if (auto d = read_format(head, pieces))
            return d;
    return std::nullopt;
}

// A day that is already a working one comes back unchanged. The calendar passed in is used for
// this call and not kept.
QDate next_workday(const QDate& d, const deadlines::ProdCalendar* cal)
{
    if (cal)
        return cal->next_workday(d);
    // The built-in calendar is a resource: read once.
    static const deadlines::ProdCalendar builtin = deadlines::ProdCalendar::load();
    return builtin.next_workday(d);
}

} // namespace verdolina::criminal
