/*
 * Prepares the legal analyses of a case and turns their answers into text. Before a request,
 * case_documents lists the candidate reports, split_preview sorts the preview into events, expert
 * report and court questions, instruction_for and build_task_xml word the task, and build_messages
 * joins it with the case context. After the answer, normalize cleans the outcome estimate and
 * as_text renders the data by analysis key. The keys in ANALYSES tie these stages together, since
 * the branches compare against the same strings. The JSON helpers at the top let the renderers
 * read absent or oddly typed fields without throwing.
 */
#include "ui/analytics/analytics.h"

#include "tasks/context.h"
#include "tasks/jsonparse.h"
#include "util/error.h"
#include "util/regex.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <algorithm>

namespace verdolina::analytics {

namespace {

QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const Json& member(const Json& obj, const char* key)
{
    // A shared null stands for a missing key or a parent that is not an object, so lookups can be
    // chained without checks. Otherwise the result refers into obj, which must outlive it.
    static const Json none;
    if (!obj.is_object())
        return none;
    const auto it = obj.find(key);
    return it != obj.end() ? *it : none;
}

bool present(const Json& obj, const char* key)
{
    return util::truthy(member(obj, key));
}

// A value in a text position: a text unchanged, a number in its decimal
// form, anything else as compact JSON.
QString text_of(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number())
        return util::text_form(v);
    return util::dumps_q(v);
}

// A parameter in its text form; empty when absent.
QString param(const Json& params, const char* key)
{
    const Json& v = member(params, key);
    return util::truthy(v) ? text_of(v) : QString();
}

// The entries of a list; any other value has none.
const Json& list_or_empty(const Json& v)
{
    // The static empty array gives the returned reference something to point to once the call has
    // ended.
    static const Json empty = Json::array();
    return v.is_array() ? v : empty;
}

} // namespace

// --- records ---

const std::vector<Analysis>& ANALYSES()
{
    // Built at the first call and kept for the life of the program, so the references handed out
    // by analysis() stay valid. A new key here also needs a branch in instruction_for, which
    // throws for unknown ones, and in as_text, which renders any key it does not name as an expert
    // review.
    static const std::vector<Analysis> all = {
        { qs("opponent_view"), qs("Прогноз позиции оппонента"),
            qs("Нейромодуль «думает наоборот»: слабые места вашей позиции, вероятные возражения другой стороны с "
               "нормами, их сила, контраргументы и доказательства, которые стоит собрать."),
            qs("deep"), qs("Прогноз позиции оппонента") },
        { qs("court_decision_draft"), qs("Проект решения суда"),
            qs("Проект решения в форме судебного акта (вводная, описательная, мотивировочная, резолютивная части) по "
               "выбранной гипотезе исхода — чтобы увидеть дело глазами суда. Отдельно — слабые места."),
            qs("deep"), qs("Проект решения суда") },
        { qs("outcome_estimate"), qs("Справка о вероятном исходе"),
            qs("Качественная оценка (высокая / средняя / низкая) с обоснованием: факторы за и против, условия, "
               "которые могут изменить оценку, рекомендации. Без процентов."),
            qs("standard"), qs("Справка о вероятном исходе") },
        { qs("expert_review"), qs("Рецензия на заключение эксперта"),
            qs("Проверка заключения на соответствие 73-ФЗ и процессуальному закону, методика, полнота ответов на "
               "вопросы суда, квалификация эксперта, противоречия, вопросы для допроса; при основаниях — ходатайство "
               "о повторной или дополнительной экспертизе."),
            qs("deep"), qs("Рецензия на заключение эксперта") },
    };
    return all;
}

const Analysis& analysis(const QString& key)
{
    for (const Analysis& a : ANALYSES())
        if (a.key == key)
            return a;
    throw ValueError(QStringLiteral("Неизвестный вид анализа: «%1».").arg(key));
}

const std::vector<std::pair<QString, QString>>& TITLES()
{
    // The titles come from ANALYSES, so the two tables cannot drift apart. The motion task is
    // appended by hand because it has a title here but no Analysis record, which means title_of
    // knows it and analysis() throws for it.
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> t;
        for (const Analysis& a : ANALYSES())
            t.emplace_back(a.key, a.title);
        t.emplace_back(MOTION_TASK, qs("Ходатайство об экспертизе"));
        return t;
    }();
    return all;
}

std::optional<QString> title_of(const QString& task_type)
{
    for (const auto& [k, t] : TITLES())
        if (k == task_type)
            return t;
    return std::nullopt;
}

const std::vector<std::pair<QString, QString>>& EXPERT_NORMS()
{
    // The codes are compared exactly with the "procedure" parameter in instruction_for, so their
    // spelling is part of the contract.
    static const std::vector<std::pair<QString, QString>> all = {
        { qs("ГПК"), qs("ст. 79–87 ГПК РФ (заключение эксперта — ст. 86 ГПК РФ)") },
        { qs("АПК"), qs("ст. 82–87 АПК РФ (заключение эксперта — ст. 86 АПК РФ)") },
        { qs("КАС"), qs("ст. 77–79, 82–83 КАС РФ") },
    };
    return all;
}

// --- preview ---

std::vector<ReportCandidate> case_documents(storage::Database& db, std::int64_t case_id)
{
    // The inner join drops documents that have no document_anon row, while the left join keeps
    // those without a summary; for these the json column is null and the kind stays empty.
    const auto rows = db.query("SELECT d.id, d.path, s.json FROM document d JOIN document_anon a ON a.document_id=d.id "
                               "LEFT JOIN document_summary s ON s.document_id=d.id WHERE d.case_id=? ORDER BY d.path",
        { case_id });
    std::vector<ReportCandidate> out;
    out.reserve(rows.size());
    for (const storage::DbRow& r : rows) {
        QString kind;
        const std::string summary = r.opt_text("json").value_or(QString()).toStdString();
        if (!summary.empty()) {
            // A damaged summary only costs the document its kind.
            const std::optional<Json> parsed = util::parse_or_none(summary);
            if (parsed && (parsed->is_object() || !util::truthy(*parsed))) {
                const Json& t = member(*parsed, "doc_type");
                if (util::truthy(t))
                    kind = text_of(t);
            }
        }
        const QString path = r.to_text("path");
        // The file path and the summary's document type are searched together, in lower case, so
        // either can mark a report. The space keeps the end of the path and the start of the kind
        // from forming a word between them.
        const QString probe = util::lower(path + u' ' + kind);
        out.push_back({ r.to_int("id"), path, probe.contains(QStringLiteral("эксперт")) });
    }
    // Likely expert reports come first, and each of the two halves is ordered by path.
    std::stable_sort(out.begin(), out.end(), [](const ReportCandidate& a, const ReportCandidate& b) {
        if (a.expert != b.expert)
            return a.expert;
        return a.path < b.path;
    });
    return out;
}

SplitPreview split_preview(const procedural::PreviewItems& items)
{
    SplitPreview out;
    // A group is taken out of the events when it has a document and carries one of the two special
    // titles; just its first document is read. An empty group with such a title goes to the events
    // like any other item. If a title occurs twice, the later group replaces the earlier one.
    for (const procedural::PreviewGroupPtr& item : items) {
        const auto* g = dynamic_cast<const procedural::Group*>(item.get());
        if (g && !g->documents.empty() && g->title == EXPERT_GROUP) {
            const procedural::FieldItemPtr& first = g->documents.front();
            const auto* r = dynamic_cast<const ReportItem*>(first.get());
            Json report = Json::object();
            // A ReportItem brings its own name and perhaps a page count. Any other item type falls
            // back to its file name, with pages set to null.
            report["name"] = (r ? r->name : first->file).toStdString();
            report["text"] = first->text.toStdString();
            report["pages"] = r && r->pages ? Json(*r->pages) : Json(nullptr);
            out.expert = std::move(report);
        } else if (g && !g->documents.empty() && g->title == QUESTIONS_GROUP) {
            const QString q = util::strip(g->documents.front()->text);
            // Blank questions count as none, yet the group is still kept out of the events.
            out.questions = q.isEmpty() ? std::nullopt : std::optional(q);
        } else {
            out.events.push_back(item);
        }
    }
    return out;
}

// --- request ---

QString instruction_for(const QString& key, const Json& params)
{
    // Left empty when the parameter is absent; the court decision then asks for the procedure to
    // be determined from the case, and the expert review cites the norms of all codes.
    const QString procedure = param(params, "procedure");
    if (key == QStringLiteral("opponent_view"))
        return qs("Спрогнозируй позицию противной стороны («думай наоборот»): найди слабые места позиции стороны из "
                  "<represent>, сформулируй 5–10 вероятных возражений оппонента с нормами, оценкой силы "
                  "(высокая|средняя|низкая), контраргументами и доказательствами, которые нужно собрать; процессуальные "
                  "риски и рекомендации. Ссылайся на документы дела (Документ «…», стр. N). Комментарии с приоритетом "
                  "важнее прочих данных. Верни JSON по схеме opponent_view.");
    if (key == QStringLiteral("court_decision_draft")) {
        // With a hypothesis the draft is written towards that outcome; without one the text asks
        // for the outcome to be determined from the case materials.
        const QString hypothesis = param(params, "outcome_hypothesis");
        return qs("Подготовь проект решения суда первой инстанции по делу (")
            + (procedure.isEmpty() ? qs("процесс определи по делу") : procedure)
            + qs(") в форме решения: вводная, описательная, мотивировочная (с нормами материального и процессуального "
                 "права) и резолютивная части. ")
            + (hypothesis.isEmpty() ? qs("Исход определи сам по материалам дела и нормам права.")
                                    : qs("Гипотеза исхода по заявленным требованиям: ") + hypothesis + u'.')
            + qs(" Судью обозначай [СУДЬЯ]. Отдельно перечисли слабые места: где суд может усомниться и каких "
                 "доказательств не хватает. Проект нужен для анализа позиции и не является судебным актом. Верни JSON "
                 "по схеме court_decision_draft.");
    }
    if (key == QStringLiteral("outcome_estimate"))
        return qs("Оцени вероятный исход дела для стороны из <represent> качественно: высокая|средняя|низкая, с "
                  "обоснованием; факторы за и против (вес: сильный|средний|слабый, источник в деле), условия, которые "
                  "могут изменить оценку, рекомендации. Числовые проценты и вероятности не указывай, statistics = null. "
                  "Верни JSON по схеме outcome_estimate.");
    if (key == QStringLiteral("expert_review")) {
        QString norms;
        for (const auto& [code, text] : EXPERT_NORMS())
            if (code == procedure)
                norms = text;
        // A known code such as "АПК" gives its single entry. An empty or unknown procedure finds
        // no match, so all entries are joined with "; " and the instruction still names the law to
        // apply.
        if (norms.isEmpty()) {
            QStringList all;
            for (const auto& [code, text] : EXPERT_NORMS())
                all << text;
            norms = all.join(QStringLiteral("; "));
        }
        // The wording refers to the <expert_report> block written by build_messages and to the
        // <court_questions> element written by build_task_xml. Renaming either tag there means
        // changing it here as well.
        return qs("Подготовь рецензию на заключение эксперта (текст — в <expert_report>) в интересах стороны из "
                  "<represent>: соответствие Федеральному закону от 31.05.2001 № 73-ФЗ «О государственной "
                  "судебно-экспертной деятельности в Российской Федерации» и ")
            + norms
            + qs("; методика и её применимость, полнота исследования, квалификация эксперта, противоречия, вопросы для "
                 "допроса эксперта. ")
            + (param(params, "court_questions").isEmpty()
                    ? qs("Вопросы суда возьми из заключения эксперта.")
                    : qs("Вопросы суда — в <court_questions>; оцени полноту ответа на каждый."))
            + qs(" Если есть основания — предложи ходатайство о повторной или дополнительной экспертизе (motion), иначе "
                 "motion.type = «нет». Верни JSON по схеме expert_review.");
    }
    throw ValueError(QStringLiteral("Неизвестный вид анализа: «%1».").arg(key));
}

QString build_task_xml(const QString& key, const QString& instruction, const QString& today, const Json& params)
{
    QString attrs = QStringLiteral("type=") + tasks::quoteattr(key) + QStringLiteral(" today=") + tasks::quoteattr(today);
    // Short values become attributes and longer texts become child elements below. Empty ones are
    // left out altogether, so no blank attribute or tag appears. The names come from fixed lists,
    // and the values pass through quoteattr or escape, so markup in user text cannot break the
    // structure.
    for (const char* name : { "procedure", "outcome_hypothesis" }) {
        const QString v = param(params, name);
        if (!v.isEmpty())
            attrs += u' ' + QLatin1String(name) + u'=' + tasks::quoteattr(v);
    }
    QString body;
    for (const char* name : { "represent", "goal", "court_questions" }) {
        const QString v = param(params, name);
        if (!v.isEmpty())
            body += QStringLiteral("  <%1>").arg(QLatin1String(name)) + tasks::escape(v)
                + QStringLiteral("</%1>\n").arg(QLatin1String(name));
    }
    return QStringLiteral("<task ") + attrs + QStringLiteral(">\n") + body + QStringLiteral("  ")
        + tasks::escape(instruction) + QStringLiteral("\n</task>");
}

Json build_messages(const QString& context_xml, const QString& task_xml, const Json& expert)
{
    Json content = Json::array();
    // The order of the parts matters: the case context comes first and is the part marked for
    // caching, then the optional report, and the task closes the message. A change to the report
    // or the task leaves the marked part the same.
    content.push_back({ { "type", "text" }, { "text", context_xml.toStdString() }, { "cache", true } });
    if (expert.is_object() && !expert.empty()) {
        const Json& pages = member(expert, "pages");
        // split_preview stores null for an unknown page count, and the attribute is then omitted.
        const QString pages_attr
            = util::truthy(pages) ? QStringLiteral(" pages=") + tasks::quoteattr(text_of(pages)) : QString();
        const QString block = QStringLiteral("<expert_report name=") + tasks::quoteattr(param(expert, "name"))
            + pages_attr + u'>' + tasks::escape(param(expert, "text")) + QStringLiteral("</expert_report>");
        content.push_back({ { "type", "text" }, { "text", block.toStdString() } });
    }
    content.push_back({ { "type", "text" }, { "text", task_xml.toStdString() } });
    // Json::array is spelled out so that the list around the single message stays an array,
    // whatever the braces inside could be read as.
    return Json::array({ Json { { "role", "user" }, { "content", std::move(content) } } });
}

// --- outcome sanitising ---

namespace {

const util::Regex& PCT()
{
    // Matches one to three digits, an optional fraction and then a percent sign or word, as in
    // "75%", "12,5 %" or "30 процентов".
    static const util::Regex re(qs("\\d{1,3}(?:[.,]\\d+)?\\s*(?:%|процент\\w*)"), util::Regex::CaseInsensitive);
    return re;
}

const util::Regex& PROB()
{
    // Word stems that mark a sentence as speaking of the chances in the case. strip_percents uses
    // them to tell a forecast from an ordinary percentage such as a penalty rate.
    static const util::Regex re(
        qs("вероятн|шанс|успех|исход|удовлетвор|выигр|проигр|прогноз|оценк"), util::Regex::CaseInsensitive);
    return re;
}

const util::Regex& SENTENCE_END()
{
    // The lookbehind splits at the space after the mark, so each sentence keeps its own
    // punctuation and can be joined again unchanged.
    static const util::Regex re(qs("(?<=[.!?;])\\s+"));
    return re;
}

const QString& EDGE()
{
    static const QString e = qs(" .,:;–-()");
    return e;
}

const QStringList& LEVELS()
{
    static const QStringList l = { qs("высокая"), qs("средняя"), qs("низкая") };
    return l;
}

// Top-level keys that sanitize_outcome drops. "statistics" is among them but is written back as
// null at the end.
const char* const REMOVED[] = { "statistics", "probability", "percent", "percentage", "chance" };

bool word_char(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Whether `stem` starts a word of `text` that no «не» negates: «невысокая»
// and «не высокая» say the opposite of «высокая».
bool stem_stands(const QString& text, const QString& stem)
{
    // Goes through every occurrence until one stands. A letter, digit or underscore right before
    // the stem means it lies inside a longer word, so the search moves on.
    for (qsizetype at = text.indexOf(stem); at >= 0; at = text.indexOf(stem, at + 1)) {
        if (at > 0 && word_char(text[at - 1]))
            continue;
        // Finds the word before the stem by walking back over separators and then over word
        // characters. In "не высокая" the stem is at 3, end becomes 2 and start 0, so the word is
        // "не" and this occurrence is rejected.
        qsizetype end = at;
        while (end > 0 && !word_char(text[end - 1]))
            --end;
        qsizetype start = end;
        while (start > 0 && word_char(text[start - 1]))
            --start;
        if (text.mid(start, end - start) == QStringLiteral("не"))
            continue;
        return true;
    }
    return false;
}

QString level_of(const Json& assessment)
{
    if (!util::truthy(assessment))
        return {};
    const QString t = util::lower(util::strip(assessment.is_string() ? text_of(assessment) : util::text_form(assessment)));
    // An exact level wins at once. Otherwise the first four letters are searched for, so "низкой"
    // matches "низк" and gives "низкая". The levels are tried from high to low, so a text naming
    // several gets the highest one that stands. Nothing found gives an empty string.
    if (LEVELS().contains(t))
        return t;
    for (const QString& level : LEVELS())
        if (stem_stands(t, level.left(4)))
            return level;
    return {};
}

Json kept_entries(const Json& v, bool factors)
{
    Json out = Json::array();
    for (const Json& e : list_or_empty(v)) {
        // A factor must be an object whose "factor" text is not blank, since the rendering builds
        // its line around that text. Conditions and recommendations may be any value except null
        // or blank text.
        if (factors) {
            if (!e.is_object())
                continue;
            const Json& f = member(e, "factor");
            if (util::truthy(f) && !util::strip(text_of(f)).isEmpty())
                out.push_back(e);
        } else if (!e.is_null() && !util::strip(text_of(e)).isEmpty()) {
            out.push_back(e);
        }
    }
    return out;
}

} // namespace

QString strip_percents(const QString& text)
{
    // Text without a percentage is returned untouched, line breaks included. Otherwise it is split
    // into sentences and joined with single spaces.
    if (!PCT().contains(text))
        return text;
    QStringList kept;
    for (const QString& sentence : SENTENCE_END().split(text)) {
        // A sentence with a percentage is dropped when it speaks of chances or when nothing but
        // punctuation is left without the number. From "вероятность 70%. Пеня 0,1% в день. 50%."
        // the first goes by its stem and the last because only "." remains, which leaves "Пеня
        // 0,1% в день."
        if (PCT().contains(sentence)) {
            if (PROB().contains(sentence))
                continue;
            if (util::strip(PCT().sub(sentence, QString()), EDGE()).isEmpty())
                continue;
        }
        kept << sentence;
    }
    return util::strip(kept.join(u' '));
}

Json sanitize_outcome(const Json& d)
{
    Json copy = Json::object();
    Json assessment;
    for (const auto& [k, v] : d.items()) {
        if (std::find(std::begin(REMOVED), std::end(REMOVED), k) != std::end(REMOVED))
            continue;
        // The assessment is set aside so that its level is read from the wording as received,
        // before any sentence is removed.
        if (k == "assessment") {
            assessment = v;
            continue;
        }
        copy[k] = v;
    }
    const QString level = level_of(assessment);
    Json clean = tasks::restore_deep(copy, [](const QString& t) { return strip_percents(t); });
    // The lists are filtered after the percentages are stripped, because stripping can leave an
    // entry blank. All four keys are written even when the answer lacked them, so later code finds
    // an array there.
    for (const char* key : { "factors_for", "factors_against" })
        clean[key] = kept_entries(member(clean, key), true);
    for (const char* key : { "conditions", "recommendations" })
        clean[key] = kept_entries(member(clean, key), false);
    clean["assessment"] = level.toStdString();
    clean["statistics"] = nullptr;
    return clean;
}

Json normalize(const QString& key, const Json& d)
{
    // Other analyses pass through unchanged, so percentages in them are kept.
    return key == QStringLiteral("outcome_estimate") ? sanitize_outcome(d) : d;
}

// --- plain text ---

QStringList _lines(const Json& items, const QString& bullet)
{
    QStringList out;
    if (!util::truthy(items))
        return out;
    // Blank entries are skipped, so no bullet stands alone. A lone value in place of a list gives
    // one line.
    const auto add = [&](const Json& e) {
        const QString t = text_of(e);
        if (!util::strip(t).isEmpty())
            out << bullet + t;
    };
    if (items.is_array())
        for (const Json& e : items)
            add(e);
    else
        add(items);
    return out;
}

namespace {

QString field(const Json& obj, const char* key)
{
    const Json& v = member(obj, key);
    return util::truthy(v) ? text_of(v) : QString();
}

// The entries of a list of objects; a lone value counts as one entry.
std::vector<Json> entries(const Json& v)
{
    if (v.is_array())
        return { v.begin(), v.end() };
    return { v };
}

// A list written one entry per line as it is; a lone value is one line.
void plain(QStringList& L, const Json& v)
{
    // Unlike _lines, this adds no bullet and keeps blank entries: a null or empty paragraph
    // becomes an empty line, which preserves the spacing of the draft's text.
    if (v.is_array()) {
        for (const Json& e : v)
            L << (e.is_null() ? QString() : text_of(e));
    } else if (util::truthy(v)) {
        L << text_of(v);
    }
}

void section(QStringList& L, const Json& d, const char* key, const char* heading)
{
    // An absent or empty list leaves out the heading along with its lines.
    if (!present(d, key))
        return;
    L << QString() << qs(heading);
    L << _lines(member(d, key));
}

void opponent(QStringList& L, const Json& d)
{
    if (present(d, "summary"))
        L << QString() << field(d, "summary");
    if (present(d, "our_weak_points")) {
        L << QString() << qs("Слабые места нашей позиции");
        for (const Json& e : entries(member(d, "our_weak_points"))) {
            QString line = QStringLiteral("• ") + field(e, "point");
            if (present(e, "why"))
                line += QStringLiteral(" — ") + field(e, "why");
            if (present(e, "source"))
                line += QStringLiteral(" (") + field(e, "source") + u')';
            L << line;
        }
    }
    if (present(d, "objections")) {
        L << QString() << qs("Вероятные возражения");
        int n = 0;
        for (const Json& e : entries(member(d, "objections"))) {
            // The counter advances with each entry, and an empty line sets every objection apart.
            // The details below are indented by three spaces and appear when they have a value.
            L << QString() << QString::number(++n) + QStringLiteral(". ") + field(e, "objection");
            for (const auto& [key, label] : { std::pair { "legal_basis", "Норма" }, std::pair { "strength", "Сила" },
                     std::pair { "counterargument", "Контраргумент" } })
                if (present(e, key))
                    L << QStringLiteral("   ") + qs(label) + QStringLiteral(": ") + field(e, key);
            if (present(e, "evidence_to_collect")) {
                QStringList ev;
                for (const Json& x : entries(member(e, "evidence_to_collect")))
                    ev << text_of(x);
                L << QStringLiteral("   Доказательства собрать: ") + ev.join(QStringLiteral("; "));
            }
        }
    }
    section(L, d, "procedural_risks", "Процессуальные риски");
    section(L, d, "recommendations", "Рекомендации");
    section(L, d, "missing_info", "Нужно уточнить");
}

void decision(QStringList& L, const Json& d)
{
    // The draft mark comes before everything else taken from the answer, so the text cannot start
    // out looking like a real court act.
    L << QString() << util::upper(docx::DRAFT_MARK) << QString();
    const Json& header = member(d, "header");
    if (present(header, "court"))
        L << field(header, "court");
    if (present(header, "case_no"))
        L << QStringLiteral("Дело № ") + field(header, "case_no");
    L << (present(d, "title") ? util::upper(field(d, "title")) : qs("РЕШЕНИЕ"));
    L << qs("ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ");
    if (present(d, "intro"))
        L << QString() << field(d, "intro");
    // The words that open the established facts and the ruling are written even when their parts
    // are empty, which keeps the form of a decision recognisable.
    L << QString() << qs("УСТАНОВИЛ:");
    plain(L, member(d, "descriptive"));
    plain(L, member(d, "reasoning"));
    L << QString() << qs("РЕШИЛ:");
    plain(L, member(d, "operative"));
    // The weak spots follow the operative part under a heading that says they do not belong to the
    // draft.
    section(L, d, "weak_spots", "Слабые места (не входят в проект решения)");
    section(L, d, "missing_info", "Нужно уточнить");
}

void factors(QStringList& L, const Json& d, const char* key, const char* heading)
{
    if (!present(d, key))
        return;
    L << QString() << qs(heading);
    for (const Json& e : entries(member(d, key))) {
        // Weight and source are optional and independent: factor "X", weight "сильный" and source
        // "Y" give "• X (вес: сильный) — Y".
        QString line = QStringLiteral("• ") + field(e, "factor");
        if (present(e, "weight"))
            line += QStringLiteral(" (вес: ") + field(e, "weight") + u')';
        if (present(e, "source"))
            line += QStringLiteral(" — ") + field(e, "source");
        L << line;
    }
}

void outcome(QStringList& L, const Json& d)
{
    // sanitize_outcome stores an empty string when it recognises no level, and that shows here as
    // "не определена".
    L << QString()
      << QStringLiteral("Оценка: ")
            + util::upper(present(d, "assessment") ? field(d, "assessment") : qs("не определена"));
    if (present(d, "summary"))
        L << QString() << field(d, "summary");
    factors(L, d, "factors_for", "Факторы в пользу");
    factors(L, d, "factors_against", "Факторы против");
    section(L, d, "conditions", "Что может изменить оценку");
    section(L, d, "recommendations", "Рекомендации");
}

void review(QStringList& L, const Json& d)
{
    if (present(d, "overall"))
        L << QString() << QStringLiteral("Общий вывод: ") + field(d, "overall");
    if (present(d, "summary"))
        L << QString() << field(d, "summary");
    if (present(d, "formal_requirements")) {
        L << QString() << qs("Формальные требования");
        for (const Json& e : entries(member(d, "formal_requirements"))) {
            QString line = QStringLiteral("• ") + field(e, "requirement") + QStringLiteral(" (") + field(e, "norm")
                + QStringLiteral("): ") + field(e, "status");
            if (present(e, "comment"))
                line += QStringLiteral(". ") + field(e, "comment");
            L << line;
        }
    }
    if (present(d, "methodology")) {
        L << QString() << qs("Методика");
        for (const Json& e : entries(member(d, "methodology"))) {
            QString line = QStringLiteral("• ") + field(e, "issue");
            if (present(e, "comment"))
                line += QStringLiteral(": ") + field(e, "comment");
            L << line;
        }
    }
    if (present(d, "completeness")) {
        L << QString() << qs("Полнота по вопросам суда");
        for (const Json& e : entries(member(d, "completeness"))) {
            QString line = QStringLiteral("• ") + field(e, "question") + QStringLiteral(" — ") + field(e, "answered");
            if (present(e, "comment"))
                line += QStringLiteral(". ") + field(e, "comment");
            L << line;
        }
    }
    if (present(d, "expert_qualification"))
        L << QString() << qs("Квалификация эксперта") << field(d, "expert_qualification");
    section(L, d, "contradictions", "Противоречия");
    section(L, d, "questions_for_expert", "Вопросы эксперту");
    const Json& motion = member(d, "motion");
    // A motion that is not an object proposes nothing.
    const std::optional<QString> kind = motion.is_object() ? docx::motion_kind(motion) : std::nullopt;
    // Grounds and proposed questions depend on the motion having a kind. Without one the whole
    // block is left out, even if the object holds grounds.
    if (kind) {
        L << QString() << QStringLiteral("Ходатайство о назначении ") + *kind + QStringLiteral(" экспертизы");
        L << _lines(member(motion, "grounds"));
        if (present(motion, "proposed_questions")) {
            L << qs("Предлагаемые вопросы:");
            L << _lines(member(motion, "proposed_questions"), QStringLiteral("  – "));
        }
    }
}

} // namespace

QString as_text(const AnalyticsResult& res)
{
    QStringList L;
    // The label given to the result takes precedence over the title of the analysis.
    L << (res.label.isEmpty() ? res.title : res.label);
    if (res.goal && !res.goal->isEmpty())
        L << QStringLiteral("Цель: ") + *res.goal;
    if (res.key == QStringLiteral("opponent_view"))
        opponent(L, res.data);
    else if (res.key == QStringLiteral("court_decision_draft"))
        decision(L, res.data);
    else if (res.key == QStringLiteral("outcome_estimate"))
        outcome(L, res.data);
    else
        review(L, res.data);
    // The sections start with an empty line each and may end with one. Stripping the whole and
    // adding one line break makes every text end the same way.
    return util::strip(L.join(u'\n')) + u'\n';
}

// --- documents ---

std::pair<std::optional<QString>, std::optional<QString>> court_info(
    storage::Database& db, std::int64_t case_id, const std::function<QString(const QString&)>& restore)
{
    std::optional<QString> court, number;
    // Finished answers are read from the newest back. Court and number are filled separately, so
    // the court may come from the latest answer and the number from an older one where the latest
    // lacks it.
    const auto rows = db.query("SELECT output_json FROM generation WHERE case_id=? AND status='done' AND output_json "
                               "IS NOT NULL ORDER BY id DESC",
        { case_id });
    // A number or an object in place of the text is not accepted, and neither is a blank string.
    const auto usable = [](const Json& v) { return v.is_string() && !util::strip(text_of(v)).isEmpty(); };
    for (const storage::DbRow& r : rows) {
        std::optional<Json> parsed;
        try {
            parsed = tasks::parse_model_json(r.to_text("output_json"));
        } catch (const Error&) {
            continue; // an answer nested too deep gives nothing
        }
        if (!parsed || !parsed->is_object())
            continue;
        const Json& header = member(*parsed, "header");
        if (!header.is_object())
            continue;
        if (!court && usable(member(header, "court")))
            court = restore(text_of(member(header, "court")));
        const Json& cn = member(header, "case_number");
        // Answers may hold the number under either key; "case_number" is preferred and "case_no"
        // is read when the first is missing or empty.
        const Json& candidate = util::truthy(cn) ? cn : member(header, "case_no");
        // A number still holding the "УТОЧНИТЬ" marker is passed over, and the search goes on in
        // older answers. The chosen value goes through restore before it is returned.
        if (!number && usable(candidate) && !text_of(candidate).contains(QStringLiteral("УТОЧНИТЬ")))
            number = restore(text_of(candidate));
        if (court && number)
            break;
    }
    return { court, number };
}

} // namespace verdolina::analytics
