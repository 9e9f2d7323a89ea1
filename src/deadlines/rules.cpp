/*
 * Calculates procedural deadlines from dated case events and describes their status and legal
 * basis. append_event_deadlines chooses the base date and the rule by document kind; _mk then
 * moves the raw end to a working day, and force_after or claim_court_deadline derives a second
 * deadline from that moved end. The texts of the three codes are prepared once and shared. Done
 * and notified marks are stored under the keys built here, so a changed suffix would separate a
 * deadline from its marks.
 */
#include "deadlines/rules.h"

#include "deadlines/reminders.h"

#include <algorithm>

namespace verdolina::deadlines {

namespace {

// Terms longer than this (in days) end past any date worth counting; such a
// stored or entered number gives no deadline rather than an overflow.
constexpr std::int64_t MAX_TERM_DAYS = 36600;

// What differs between the codes: the articles cited, the cassation term in months, and whether a
// private complaint is counted in working days or as one month.
struct Code {
    QString appeal_basis;
    QString force_basis;
    int cassation_months;
    QString cassation_basis;
    bool private_in_days;
    QString private_basis;
};

// The texts of one code made once: collect() builds tens of thousands of
// deadlines at a time. [known] is whether the case names its code.
struct CodeTexts {
    // Not owned: it must point to a Code that outlives these texts, as the statics in code_of do.
    const Code* code;
    QString decision_basis;
    QString force_basis;
    QString cassation_basis;
    QString decision_note_final[2];
    QString decision_note_event[2];
    QString cassation_note[2];
    QString private_note[2];
};

const QString PROC_NOTE = QStringLiteral("процесс в деле не указан — расчёт по ГПК");

CodeTexts texts_of(const Code& c)
{
    // Filled by position, so the order must follow the members of CodeTexts; the four empty pairs
    // are set in the loop below.
    CodeTexts t { &c, QStringLiteral("1 месяц со дня принятия решения в окончательной форме, ") + c.appeal_basis,
        QStringLiteral("по истечении срока на апелляционное обжалование, ") + c.force_basis,
        QString::number(c.cassation_months) + QStringLiteral(" мес. со дня вступления в силу обжалуемого акта, ")
            + c.cassation_basis,
        {}, {}, {}, {} };
    const QString hint = QStringLiteral(
        "считается от даты события — укажите дату изготовления решения в окончательной форме");
    // Index 0 is for a case whose code is not known and 1 for a known one, so the bool serves
    // directly as the index.
    for (int known = 0; known < 2; ++known) {
        const QString proc = known ? QString() : PROC_NOTE;
        t.decision_note_final[known] = proc;
        t.decision_note_event[known] = _join({ hint, proc });
        t.cassation_note[known] = _join({ QStringLiteral("акт апелляционной инстанции вступает в силу со дня принятия"), proc });
        t.private_note[known]
            = _join({ QStringLiteral("если определение обжалуется отдельно и иной срок не установлен"), proc });
    }
    return t;
}

const CodeTexts& code_of(const QString& proc)
{
    static const Code gpk { QStringLiteral("ч. 2 ст. 321 ГПК РФ"), QStringLiteral("ч. 1 ст. 209 ГПК РФ"), 3,
        QStringLiteral("ч. 1 ст. 376.1 ГПК РФ"), true, QStringLiteral("15 рабочих дней, ст. 332 ГПК РФ") };
    static const Code apk { QStringLiteral("ч. 1 ст. 259 АПК РФ"), QStringLiteral("ч. 1 ст. 180 АПК РФ"), 2,
        QStringLiteral("ч. 1 ст. 276 АПК РФ"), false, QStringLiteral("1 месяц, ч. 3 ст. 188 АПК РФ") };
    static const Code kas { QStringLiteral("ч. 1 ст. 298 КАС РФ"), QStringLiteral("ч. 1 ст. 186 КАС РФ"), 6,
        QStringLiteral("ч. 2 ст. 318 КАС РФ"), true, QStringLiteral("15 рабочих дней, ч. 1 ст. 314 КАС РФ") };
    // Built after the three Code objects, whose addresses they keep, and only on the first call.
    static const CodeTexts t_gpk = texts_of(gpk), t_apk = texts_of(apk), t_kas = texts_of(kas);
    if (proc == QStringLiteral("АПК"))
        return t_apk;
    if (proc == QStringLiteral("КАС"))
        return t_kas;
    // Serves ГПК and any other text; the caller passes ГПК when the case names no known code.
    return t_gpk;
}

bool known_code(const std::optional<QString>& p)
{
    return p && (*p == QStringLiteral("ГПК") || *p == QStringLiteral("АПК") || *p == QStringLiteral("КАС"));
}

// The dates a deadline may fall on: those of the stored ISO form.
bool on_calendar(const QDate& d)
{
    // QDate itself reaches beyond year 9999, which a four-digit ISO year cannot express.
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

QString upper_first(const QString& s)
{
    if (s.isEmpty())
        return s;
    // Only the first character changes, so abbreviations further on keep their case.
    return s.left(1).toUpper() + s.mid(1);
}

// The entry into force the day after an appeal deadline, never moved.
std::optional<Deadline> force_after(const Deadline& appeal, const QString& key, const QString& title,
    const QString& basis, const DeadlineContext& ctx, const QDate& base)
{
    // Counts from the moved end of the appeal term: an appeal shifted from Saturday to Monday puts
    // the entry into force on Tuesday.
    if (!on_calendar(appeal.due.addDays(1)))
        return std::nullopt;
    Deadline d;
    d.key = key;
    d.title = title;
    d.due = appeal.due.addDays(1);
    d.raw_due = d.due;
    d.basis = basis;
    d.case_id = ctx.case_id;
    d.case_title = ctx.case_title;
    d.start = base;
    d.event_id = ctx.event_id;
    d.note = FORCE_NOTE;
    // The date rests on the appeal deadline, so its doubt carries over.
    d.check = appeal.check;
    return d;
}

} // namespace

const std::vector<std::pair<QString, QString>>& STATUS_LABELS()
{
    // The codes are the strings that Deadline::status returns; keep the two in step.
    static const std::vector<std::pair<QString, QString>> labels = {
        { QStringLiteral("overdue"), QStringLiteral("Просрочен") },
        { QStringLiteral("today"), QStringLiteral("Сегодня") },
        { QStringLiteral("soon"), QStringLiteral("Скоро") },
        { QStringLiteral("ok"), QStringLiteral("В срок") },
        { QStringLiteral("done"), QStringLiteral("Выполнен") },
    };
    return labels;
}

QString status_label(const QString& status)
{
    return label_in(STATUS_LABELS(), status, status);
}

QString ru_date(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString Deadline::status(const QDate& today, int soon_days) const
{
    // The order of the tests matters: done outranks overdue, and an opened right is settled before
    // the overdue test could catch it. With soon_days of 3, three days left are soon and four are
    // ok.
    if (done)
        return QStringLiteral("done");
    const qint64 n = days_left(today);
    if (opens_right && n <= 0)
        return QStringLiteral("ok");
    if (n < 0)
        return QStringLiteral("overdue");
    if (n == 0)
        return QStringLiteral("today");
    if (n <= soon_days)
        return QStringLiteral("soon");
    return QStringLiteral("ok");
}

QString Deadline::basis_text() const
{
    QStringList parts;
    // raw_due is dereferenced only when moved() holds, so moved() must imply that a raw date is
    // present.
    for (const QString& p : { basis,
             moved() ? QStringLiteral("окончание ") + ru_date(*raw_due)
                     + QStringLiteral(" — нерабочий день, перенесено на следующий рабочий")
                     : QString(),
             note })
        if (!p.isEmpty())
            parts << upper_first(p);
    return parts.join(QStringLiteral(". "));
}

QDate add_years(const QDate& d, int years)
{
    return add_months(d, 12 * years);
}

std::optional<Deadline> _mk(const ProdCalendar& cal, const QString& key, const QString& title, const QDate& raw,
    const QString& basis, const DeadlineContext& ctx, const QDate& start, const QString& note, bool check)
{
    // The raw end is checked before the calendar is asked, and the result again below, since a
    // move from the last days of 9999 could leave the range.
    if (!on_calendar(raw))
        return std::nullopt;
    const QDate due = cal.next_workday(raw);
    if (!on_calendar(due))
        return std::nullopt;
    Deadline d;
    d.key = key;
    d.title = title;
    d.due = due;
    d.basis = basis;
    d.case_id = ctx.case_id;
    d.case_title = ctx.case_title;
    d.raw_due = raw;
    d.start = start;
    d.event_id = ctx.event_id;
    d.note = note;
    // Set on the caller's request, or when the calendar does not cover the raw or the moved date,
    // so that the working-day shift is not confirmed there.
    d.check = check || !cal.covers(d.due) || !cal.covers(raw);
    return d;
}

QString _join(std::initializer_list<QString> parts)
{
    QStringList kept;
    // Empty parts are left out, so no separator stands alone.
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QStringLiteral("; "));
}

Deadline claim_court_deadline(const Deadline& response, const QString& key, const std::optional<QString>& procedure)
{
    Deadline d;
    d.key = key;
    d.title = CLAIM_COURT_TITLE;
    // Starts from the already moved response date and is not moved itself: a response due on
    // Friday opens the right on Saturday.
    d.due = response.due.addDays(1);
    d.raw_due = d.due;
    // Makes status and the reminders treat the day as one that opens a right, not as one that can
    // be missed.
    d.opens_right = true;
    // The claim procedure of ч. 5 ст. 4 governs arbitration cases only;
    // elsewhere a law or the contract sets it, if anything does.
    d.basis = procedure == QStringLiteral("АПК")
        ? QStringLiteral("по истечении срока ответа на претензию, ч. 5 ст. 4 АПК РФ")
        : QStringLiteral("по истечении срока ответа на претензию; проверьте претензионный срок по закону или договору");
    d.note = QStringLiteral("ориентир: со следующего дня после последнего дня ответа на претензию");
    d.case_id = response.case_id;
    d.case_title = response.case_title;
    d.start = response.start;
    d.event_id = response.event_id;
    d.manual_id = response.manual_id;
    // A doubtful response date makes this one doubtful too.
    d.check = response.check;
    return d;
}

std::vector<Deadline> event_deadlines(const EventFacts& event, const std::optional<QString>& procedure,
    const ProdCalendar& cal, const QString& case_title, std::int64_t claim_days, bool criminal)
{
    std::vector<Deadline> out;
    append_event_deadlines(out, event, procedure, cal, case_title, claim_days, criminal);
    return out;
}

void append_event_deadlines(std::vector<Deadline>& out, const EventFacts& event,
    const std::optional<QString>& procedure, const ProdCalendar& cal, const QString& case_title,
    std::int64_t claim_days, bool criminal)
{
    const QString kind = event.doc_kind.value_or(QString());
    std::optional<QDate> base;
    const std::optional<QDate> final_date = parse_date(event.final_date);
    // For these kinds the final date comes first; when it is absent or unreadable, the event date
    // is used instead.
    if (FINAL_DATE_KINDS.contains(kind))
        base = final_date;
    if (!base)
        base = parse_date(event.date);
    // Without a kind or a usable date within the case years the event gives nothing.
    if (kind.isEmpty() || !base || !within_case_years(*base))
        return;
    const bool known = known_code(procedure);
    // An unnamed or unfamiliar code is counted by ГПК, and known then selects the notes that say
    // so.
    const CodeTexts& t = code_of(known ? *procedure : QStringLiteral("ГПК"));
    const Code& code = *t.code;
    const DeadlineContext ctx { event.case_id, case_title, event.id };
    // Event 12 gives keys such as ev12:appeal; delete_event_marks and sweep_marks rely on the ev,
    // the number and the colon.
    const QString prefix = QStringLiteral("ev") + QString::number(event.id);
    const QDate b = *base;
    // Drops an empty result, so a rule whose end leaves the calendar adds no deadline.
    const auto put = [&out](std::optional<Deadline> d) {
        if (d)
            out.push_back(std::move(*d));
    };

    if (kind == QLatin1String("decision")) {
        // Without a final date the note asks for it and the deadline is flagged for checking.
        const bool no_final = !final_date;
        // A base of 15 May 2024 gives a raw end of 15 June, a Saturday; moved to Monday 17 June,
        // it puts the entry into force on 18 June.
        auto appeal = _mk(cal, prefix + QStringLiteral(":appeal"), QStringLiteral("Апелляционная жалоба на решение"),
            add_months(b, 1), t.decision_basis, ctx, b,
            no_final ? t.decision_note_event[known] : t.decision_note_final[known], no_final);
        if (!appeal)
            return;
        // Must be derived before the appeal is moved into out.
        auto force = force_after(*appeal, prefix + QStringLiteral(":force"),
            QStringLiteral("Вступление решения в законную силу"), t.force_basis, ctx, b);
        put(std::move(appeal));
        put(std::move(force));
    } else if (kind == QLatin1String("appeal_ruling")) {
        put(_mk(cal, prefix + QStringLiteral(":cassation"), QStringLiteral("Кассационная жалоба"),
            add_months(b, code.cassation_months), t.cassation_basis, ctx, b, t.cassation_note[known]));
    } else if (kind == QLatin1String("resolution")) {
        // A resolution gives a deadline in АПК cases only, and is flagged for checking because the
        // note makes it depend on which court issued it.
        if (procedure && *procedure == QStringLiteral("АПК"))
            put(_mk(cal, prefix + QStringLiteral(":cassation"), QStringLiteral("Кассационная жалоба на постановление"),
                add_months(b, 2), QStringLiteral("2 мес. со дня вступления в силу, ч. 1 ст. 276 АПК РФ"), ctx, b,
                QStringLiteral("если это постановление арбитражного апелляционного суда"), true));
    } else if (kind == QLatin1String("ruling")) {
        // Fifteen working days or one month, as the code says; the result is flagged for checking
        // in either case.
        put(_mk(cal, prefix + QStringLiteral(":private"), QStringLiteral("Частная жалоба на определение"),
            code.private_in_days ? cal.add_workdays(b, 15) : add_months(b, 1), code.private_basis, ctx, b,
            t.private_note[known], true));
    } else if (kind == QLatin1String("verdict")) {
        // The case's own code plays no part here: the term and the texts are the same for any
        // procedure.
        auto appeal = _mk(cal, prefix + QStringLiteral(":upk_appeal"),
            QStringLiteral("Апелляционная жалоба на приговор"), b.addDays(UPK_APPEAL_DAYS),
            QStringLiteral("15 суток со дня постановления приговора, ч. 1 ст. 389.4 УПК РФ; перенос с нерабочего "
                           "дня — ч. 2 ст. 128 УПК РФ"),
            ctx, b, QStringLiteral("осуждённому, содержащемуся под стражей, — со дня вручения копии приговора"));
        if (!appeal)
            return;
        auto force = force_after(*appeal, prefix + QStringLiteral(":upk_force"),
            QStringLiteral("Вступление приговора в законную силу"), QStringLiteral("ч. 1 ст. 390 УПК РФ"), ctx, b);
        put(std::move(appeal));
        put(std::move(force));
    } else if (kind == QLatin1String("decision_copy")) {
        // criminal comes from the caller; collect sets it when the case has a verdict event. In
        // other cases a copy starts no term.
        if (criminal)
            put(_mk(cal, prefix + QStringLiteral(":upk_appeal_copy"),
                QStringLiteral("Апелляционная жалоба (от вручения копии приговора)"), b.addDays(UPK_APPEAL_DAYS),
                QStringLiteral(
                    "15 суток со дня вручения копии приговора осуждённому под стражей, ч. 1 ст. 389.4 УПК РФ"),
                ctx, b));
    } else if (kind == QLatin1String("claim")) {
        const std::int64_t own = event.claim_days.value_or(0);
        // The event's own term wins, then the caller's, then the default; zero counts as not set.
        // With 10 on the event and 30 from the caller the term is 10, with 0 on the event it is
        // 30.
        const std::int64_t days = own != 0 ? own : (claim_days != 0 ? claim_days : DEFAULT_CLAIM_DAYS);
        // Tested before the days are added to the date; a term beyond the limit drops the court
        // deadline as well.
        if (days > MAX_TERM_DAYS || days < -MAX_TERM_DAYS)
            return;
        auto claim = _mk(cal, prefix + QStringLiteral(":claim"), CLAIM_TITLE, b.addDays(days),
            calendar_days(days) + QStringLiteral(" со дня направления претензии, ")
                + (own != 0 ? QStringLiteral("срок из договора или претензии")
                            : QStringLiteral("ч. 5 ст. 4 АПК РФ (если договором не установлен иной срок)"))
                + QStringLiteral("; перенос с нерабочего дня — ст. 193 ГК РФ"),
            ctx, b);
        if (!claim)
            return;
        // The suffix is added to the claim's key, giving ev12:claim:claim_court. sweep_marks still
        // finds the id because it cuts at the first colon. The deadline is built before claim is
        // moved away.
        Deadline court = claim_court_deadline(*claim, claim->key + QStringLiteral(":claim_court"), procedure);
        put(std::move(claim));
        out.push_back(std::move(court));
    }
}

} // namespace verdolina::deadlines
