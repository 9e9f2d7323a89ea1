/*
 * Turns an analysis result, held as loosely shaped JSON, into readable text and HTML, and shows it
 * in a window with three tabs. item_text and value_text call each other to flatten a nested value,
 * while to_html and to_text lay out the top level as headings, paragraphs and lists on top of
 * them. collect_problems gathers findings and failures from several parts of the result into one
 * list. ResultDialog fills its tabs once in the constructor; after that it only copies text or
 * emits create_case.
 */
#include "ui/dialogs/result.h"

#include "ui/dialogs/consent.h"
#include "ui/widgets.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace verdolina::ui {

using util::Json;

namespace result {

const QMap<QString, QString> LABELS = {
    { QStringLiteral("overview"), QStringLiteral("Общее описание") },
    { QStringLiteral("chronology"), QStringLiteral("Хронология") },
    { QStringLiteral("summary"), QStringLiteral("Резюме") },
    { QStringLiteral("problems"), QStringLiteral("Выявленные проблемы") },
    { QStringLiteral("doc_type"), QStringLiteral("Вид документа") },
    { QStringLiteral("date"), QStringLiteral("Дата") },
    { QStringLiteral("parties"), QStringLiteral("Стороны") },
    { QStringLiteral("subject"), QStringLiteral("Предмет") },
    { QStringLiteral("key_terms"), QStringLiteral("Ключевые условия") },
    { QStringLiteral("facts"), QStringLiteral("Факты") },
    { QStringLiteral("legal_significance"), QStringLiteral("Правовое значение") },
    { QStringLiteral("deadlines"), QStringLiteral("Сроки") },
    { QStringLiteral("red_flags"), QStringLiteral("Замечания") },
    { QStringLiteral("dispute"), QStringLiteral("Предмет спора") },
    { QStringLiteral("debts"), QStringLiteral("Обязательства") },
    { QStringLiteral("norms"), QStringLiteral("Применимые нормы") },
    { QStringLiteral("contradictions"), QStringLiteral("Противоречия") },
    { QStringLiteral("missing_documents"), QStringLiteral("Недостающие документы") },
    { QStringLiteral("raw"), QStringLiteral("Ответ") },
    { QStringLiteral("parts"), QStringLiteral("Частей") },
    { QStringLiteral("obligations"), QStringLiteral("Обязательства сторон") },
    { QStringLiteral("subject_of_dispute"), QStringLiteral("Предмет спора") },
    { QStringLiteral("applicable_law"), QStringLiteral("Применимые нормы") },
    { QStringLiteral("weak_points"), QStringLiteral("Слабые места") },
    { QStringLiteral("events"), QStringLiteral("События") },
    { QStringLiteral("placeholder"), QStringLiteral("Участник") },
    { QStringLiteral("role"), QStringLiteral("Роль") },
    { QStringLiteral("debtor"), QStringLiteral("Должник") },
    { QStringLiteral("creditor"), QStringLiteral("Кредитор") },
    { QStringLiteral("amount"), QStringLiteral("Сумма") },
    { QStringLiteral("basis"), QStringLiteral("Основание") },
    { QStringLiteral("source"), QStringLiteral("Источник") },
    { QStringLiteral("norm"), QStringLiteral("Норма") },
    { QStringLiteral("relevance"), QStringLiteral("Значение") },
    { QStringLiteral("status"), QStringLiteral("Статус") },
    { QStringLiteral("description"), QStringLiteral("Описание") },
    { QStringLiteral("sources"), QStringLiteral("Источники") },
    { QStringLiteral("document"), QStringLiteral("Документ") },
    { QStringLiteral("why_needed"), QStringLiteral("Зачем нужен") },
    { QStringLiteral("what"), QStringLiteral("Что") },
    { QStringLiteral("event"), QStringLiteral("Событие") },
    { QStringLiteral("text"), QStringLiteral("Текст") },
    { QStringLiteral("page"), QStringLiteral("Стр.") },
    { QStringLiteral("comment"), QStringLiteral("Комментарий") },
};

// A key without an entry is shown as it stands, so an unexpected member of the answer still
// appears, under its raw name.
QString label(const QString& key)
{
    return LABELS.value(key, key);
}

namespace {

const QString NO_DATA = QStringLiteral("<p><i>Нет данных.</i></p>");
const QString DASH = QStringLiteral(" \u2014 ");

// The text of a member: texts as they are, numbers in decimal with a point;
// a yes/no in words and nested values as their item text, since a lawyer
// reads them.
QString value_text(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("да") : QStringLiteral("нет");
    // Tested before is_number(), which is true for floats as well; whole numbers fall through to
    // the next check.
    if (v.is_number_float())
        return util::number_text(v.get<double>());
    if (v.is_number())
        return util::text_form(v);
    // Arrays, objects and null go to item_text, which sends only scalars back here, so the mutual
    // recursion goes deeper with each round and ends.
    return item_text(v);
}

// Returns a reference in both cases, so a caller may keep it as long as `obj` lives. An absent
// key, or an `obj` that is not a JSON object, yields the shared null.
const Json& member(const Json& obj, const char* key)
{
    static const Json null;
    auto it = obj.find(key);
    return it == obj.end() ? null : *it;
}

// Presence alone counts: a member holding null or an empty text still selects its branch in
// object_text.
bool has(const Json& obj, const char* key)
{
    return obj.contains(key);
}

// The texts of the non-empty members among `keys`, joined by `sep`.
QString join_present(const Json& obj, std::initializer_list<const char*> keys, const QString& sep)
{
    QStringList parts;
    for (const char* k : keys)
        if (util::truthy(member(obj, k)))
            parts << value_text(member(obj, k));
    return parts.join(sep);
}

// Empty parts are dropped so that no separator is left dangling when one side is missing.
QString joined_nonempty(const QStringList& parts, const QString& sep)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(sep);
}

// false and 0 are not blank: they are answers, and stay visible as "нет" and as a number.
bool blank(const Json& v)
{
    return v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty())
        || (v.is_object() && v.empty());
}

// Flattens one object by recognising its shape from its keys. The shapes are tried in a fixed
// order and the first key found decides, so moving a branch changes the output: an object with
// both "what" and "date" is read as a "what" entry, not as an event. An object that matches no
// shape is listed as label and value pairs.
QString object_text(const Json& o)
{
    if (has(o, "text")) {
        QString out = value_text(member(o, "text"));
        // The page is optional: text T with page 3 gives "T (стр. 3)", and without a page just
        // "T".
        if (util::truthy(member(o, "page")))
            out += QStringLiteral(" (стр. ") + value_text(member(o, "page")) + QStringLiteral(")");
        return out;
    }
    if (has(o, "what")) {
        // "what" X with date D and basis B gives "X — D, B"; with neither of the two, the dash
        // goes as well and "X" remains.
        const QString head = join_present(o, { "date", "basis" }, QStringLiteral(", "));
        return value_text(member(o, "what")) + (head.isEmpty() ? QString() : DASH + head);
    }
    if (has(o, "event") || has(o, "date")) {
        // The comment stands in for a missing event: date D and comment C give "D — C". When the
        // event is filled, the comment is not shown.
        const char* ev = util::truthy(member(o, "event")) ? "event" : "comment";
        QString out = join_present(o, { "date", ev }, DASH);
        if (util::truthy(member(o, "source")))
            out += QStringLiteral(" (") + value_text(member(o, "source")) + QStringLiteral(")");
        return out;
    }
    if (has(o, "debtor") || has(o, "creditor")) {
        // Debtor A, creditor B, subject S, amount 500 and basis C give "A → B: S, 500 (основание:
        // C)". With only a creditor, `who` is that name without an arrow, and with no subject or
        // amount the colon is dropped too.
        const QString who = join_present(o, { "debtor", "creditor" }, QStringLiteral(" \u2192 "));
        const QString what = join_present(o, { "subject", "amount" }, QStringLiteral(", "));
        QStringList extra;
        for (const char* k : { "basis", "source" })
            if (util::truthy(member(o, k)))
                extra << util::lower(label(QString::fromLatin1(k))) + QStringLiteral(": ") + value_text(member(o, k));
        const QString main = joined_nonempty({ who, what }, QStringLiteral(": "));
        return extra.isEmpty() ? main : main + QStringLiteral(" (") + extra.join(QStringLiteral("; ")) + ")";
    }
    static const std::pair<const char*, const char*> pairs[] = {
        { "norm", "relevance" },
        { "description", "sources" },
        { "document", "why_needed" },
        { "placeholder", "role" },
    };
    for (const auto& [main, partner] : pairs)
        if (has(o, main)) {
            // A missing partner is null, which item_text turns into an empty text, so no dash is
            // added. An array partner is joined: description X with sources a and b gives "X — a;
            // b".
            const QString tail = item_text(member(o, partner));
            return value_text(member(o, main)) + (tail.isEmpty() ? QString() : DASH + tail);
        }
    // The general form for unknown shapes: role R and status S give "Роль: R; Статус: S". Nested
    // values are flattened into the same text.
    QStringList parts;
    for (const auto& [k, v] : o.items()) {
        if (v.is_null() || (v.is_string() && v.get<std::string>().empty()) || (v.is_array() && v.empty()))
            continue;
        parts << label(QString::fromStdString(k)) + QStringLiteral(": ") + item_text(v);
    }
    return parts.join(QStringLiteral("; "));
}

// The items of a problem key: an array's elements, or the one value.
std::vector<Json> items_of(const Json& v)
{
    if (v.is_array())
        return { v.begin(), v.end() };
    return { v };
}

} // namespace

// Flattens a value without adding line breaks. Elements are joined with "; " at whatever depth
// they stand, so the nesting itself cannot be seen in the result. Null gives an empty text, which
// callers use to leave out a separator.
QString item_text(const Json& value)
{
    if (value.is_object())
        return object_text(value);
    if (value.is_array()) {
        QStringList parts;
        for (const Json& e : value)
            parts << item_text(e);
        return parts.join(QStringLiteral("; "));
    }
    if (value.is_null())
        return {};
    return value_text(value);
}

// Builds markup for Qt's rich-text widgets. Labels and texts from the value pass through
// html_escaped, so only the tags written here act as markup; keep that when adding a branch.
// `skip` applies to the object's own members and is not handed down the recursion. Null, or an
// object with nothing left to show, gives the NO_DATA paragraph; an empty string or array does
// not.
QString to_html(const Json& value, const QStringList& skip)
{
    if (value.is_null())
        return NO_DATA;
    if (value.is_string()) {
        QString out;
        // strip only decides whether a line is blank; the line itself goes out untrimmed, in a
        // paragraph of its own.
        for (const QString& line : QString::fromStdString(value.get<std::string>()).split(QLatin1Char('\n')))
            if (!util::strip(line).isEmpty())
                out += QStringLiteral("<p>") + html_escaped(line) + QStringLiteral("</p>");
        return out;
    }
    if (value.is_array()) {
        QString out = QStringLiteral("<ul>");
        for (const Json& e : value)
            out += QStringLiteral("<li>") + html_escaped(item_text(e)) + QStringLiteral("</li>");
        return out + QStringLiteral("</ul>");
    }
    if (value.is_object()) {
        QString out;
        for (const auto& [k, v] : value.items()) {
            const QString key = QString::fromStdString(k);
            if (skip.contains(key) || blank(v))
                continue;
            out += QStringLiteral("<h4 style='margin:10px 0 4px 0'>") + html_escaped(label(key))
                + QStringLiteral("</h4>");
            // Only lists and texts get a layout of their own. A nested object, number or yes/no
            // becomes one paragraph, so headings stay one level deep.
            if (v.is_array() || v.is_string())
                out += to_html(v);
            else
                out += QStringLiteral("<p>") + html_escaped(item_text(v)) + QStringLiteral("</p>");
        }
        return out.isEmpty() ? NO_DATA : out;
    }
    return QStringLiteral("<p>") + html_escaped(value_text(value)) + QStringLiteral("</p>");
}

// The plain-text counterpart of to_html, without a skip list. Facts a and b with summary S give
// the lines "Факты", "• a", "• b", then an empty line, "Резюме" and "S". Null gives an empty text
// here, not a notice.
QString to_text(const Json& value)
{
    if (value.is_string()) {
        QStringList lines;
        for (const QString& line : QString::fromStdString(value.get<std::string>()).split(QLatin1Char('\n')))
            if (!util::strip(line).isEmpty())
                lines << line;
        return lines.join(u'\n');
    }
    if (value.is_array()) {
        QStringList lines;
        for (const Json& e : value)
            lines << QStringLiteral("\u2022 ") + item_text(e);
        return lines.join(u'\n');
    }
    if (value.is_object()) {
        QStringList sections;
        for (const auto& [k, v] : value.items()) {
            if (blank(v))
                continue;
            const QString body = v.is_array() || v.is_string() ? to_text(v) : item_text(v);
            sections << label(QString::fromStdString(k)) + u'\n' + body;
        }
        return sections.join(QStringLiteral("\n\n"));
    }
    return value.is_null() ? QString() : value_text(value);
}

// Takes the first filled member in the order overview, summary, chronology, so a summary is used
// only when the overview is empty. A value there that is not a text is flattened. If none of the
// three is filled, the whole object is flattened instead. ResultDialog passes the outcome on with
// create_case.
QString overview_text(const tasks::AnalysisResult& r)
{
    const Json& ov = r.overview;
    if (ov.is_object()) {
        for (const char* k : { "overview", "summary", "chronology" }) {
            const Json& v = member(ov, k);
            if (util::truthy(v))
                return v.is_string() ? QString::fromStdString(v.get<std::string>()) : item_text(v);
        }
        return item_text(ov);
    }
    if (!util::truthy(ov))
        return {};
    return item_text(ov);
}

// Builds a flat list in a fixed order: findings of the overview, flags and deadlines by document,
// files waiting for recognition, files with a reason or an error, skipped files, then warnings.
// One document can add lines at several of these steps, so the size of the list, which the dialog
// shows in the tab title, is not a number of documents.
QStringList collect_problems(const tasks::AnalysisResult& r)
{
    QStringList out;
    if (r.overview.is_object()) {
        static const std::pair<const char*, const char*> keys[] = {
            { "problems", "" },
            { "weak_points", "Слабое место: " },
            { "contradictions", "Противоречие: " },
            { "missing_documents", "Не хватает документа: " },
        };
        for (const auto& [k, prefix] : keys) {
            const Json& v = member(r.overview, k);
            // An unfilled key has to be dropped here: items_of wraps anything but an array in a
            // one-element vector, so a null would otherwise add a line made of the prefix alone.
            if (!util::truthy(v))
                continue;
            for (const Json& item : items_of(v))
                out << QString::fromUtf8(prefix) + item_text(item);
        }
    }
    for (const Json& doc : r.documents) {
        const QString file = value_text(member(doc, "file"));
        const Json& s = member(doc, "summary");
        // A summary that is absent or plain text has no flags or deadlines to look up. The
        // document is still considered by the later loop over reasons and errors.
        if (!s.is_object())
            continue;
        if (util::truthy(member(s, "red_flags")))
            for (const Json& e : items_of(member(s, "red_flags")))
                out << file + QStringLiteral(": ") + item_text(e);
        if (util::truthy(member(s, "deadlines")))
            for (const Json& e : items_of(member(s, "deadlines")))
                out << file + QStringLiteral(": срок — ") + item_text(e);
    }
    // The waiting files share one line, so three of them raise the count in the tab title by one.
    if (!r.pending_ocr.isEmpty())
        out << QStringLiteral("Не распознаны (нет согласия или нет сети): ") + r.pending_ocr.join(QStringLiteral(", "));
    // Every file that was not analysed, with why.
    for (const Json& doc : r.documents) {
        // A given reason takes the place of the general error text, so a failed file gets one line
        // from this loop, not two.
        if (has(doc, "reason"))
            out << value_text(member(doc, "file")) + QStringLiteral(": ") + value_text(member(doc, "reason"));
        else if (value_text(member(doc, "status")) == QLatin1String("error"))
            out << value_text(member(doc, "file")) + QStringLiteral(": не удалось обработать файл");
    }
    for (const Json& f : r.skipped)
        out << value_text(member(f, "file")) + QStringLiteral(": ") + value_text(member(f, "reason"));
    out << r.warnings;
    return out;
}

} // namespace result

// A status without an entry is shown as it stands, because the lookup in ResultDialog passes the
// status as its own default.
const QMap<QString, QString> DOC_STATUS = {
    { QStringLiteral("summarized"), QStringLiteral("Обработан") },
    { QStringLiteral("pending_ocr"), QStringLiteral("Ожидает распознавания") },
    { QStringLiteral("error"), QStringLiteral("Ошибка") },
    { QStringLiteral("anonymized"), QStringLiteral("Обезличен") },
    { QStringLiteral("recognized"), QStringLiteral("Распознан") },
    { QStringLiteral("new"), QStringLiteral("Новый") },
};

const QString NOT_RECOGNIZED_LABEL = QStringLiteral("Не распознан");

Accordion::Accordion(QWidget* parent)
    : QWidget(parent)
    , lay(new QVBoxLayout(this))
{
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
}

// Appends a collapsed section below the earlier ones: a checkable button as header, and a label
// that its toggled signal shows or hides. `body_html` is rendered as rich text, so the caller must
// escape any data in it, while the title is taken as plain text.
void Accordion::add(const QString& title, const QString& body_html)
{
    auto* head = new QToolButton;
    head->setObjectName(QStringLiteral("Accordion"));
    // A file name is data: its "&" is a character, never a mnemonic.
    head->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    head->setCheckable(true);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* body = new QLabel;
    body->setTextFormat(Qt::RichText);
    body->setText(body_html);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setContentsMargins(12, 4, 12, 10);
    body->setVisible(false);
    // Naming `body` as the context object ends the connection when the label is destroyed, so the
    // lambda cannot reach a dead widget.
    connect(head, &QToolButton::toggled, body, [head, body](bool on) {
        body->setVisible(on);
        head->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    lay->addWidget(head);
    lay->addWidget(body);
    sections.emplace_back(head, body);
}

// Fills the three tabs once; nothing refreshes them later. Read from the field and not from `r`,
// which has been moved from by the time the body runs. The field shares its name with the
// namespace, but `result::` still reaches the namespace, because name lookup before `::` ignores
// variables.
ResultDialog::ResultDialog(tasks::AnalysisResult r, bool case_listed, QWidget* parent)
    : QDialog(parent)
    , result(std::move(r))
{
    QVBoxLayout* root = dialog_layout(this, QStringLiteral("Содержание документов"));
    resize(940, 700);

    tabs = new QTabWidget;
    overview = new QTextBrowser;
    overview->setOpenLinks(false);
    overview->setOpenExternalLinks(false);
    // The members under PROBLEM_KEYS are left out here because the third tab is the place for
    // findings. A skip list has a meaning only for an object, hence the two calls.
    overview->setHtml(result.overview.is_object() ? result::to_html(result.overview, result::PROBLEM_KEYS)
                                                  : result::to_html(result.overview));
    tabs->addTab(overview, QStringLiteral("Общее описание"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    accordion = new Accordion;
    for (const Json& doc : result.documents) {
        // Yields an empty string for a missing member and for one that is not a text, so get() is
        // never called on a type that would make it throw.
        auto text_of = [&doc](const char* key) {
            auto it = doc.find(key);
            return it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        const QString status = text_of("status");
        auto summary = doc.find("summary");
        const bool summarized = summary != doc.end() && !summary->is_null();
        const QString reason = text_of("reason");
        // Pages the service refused leave the document waiting with why.
        const QString label = status == QLatin1String("pending_ocr") && !reason.isEmpty()
            ? NOT_RECOGNIZED_LABEL
            : DOC_STATUS.value(status, status);
        QString body = result::to_html(summarized ? *summary : Json());
        // With both a summary and a reason, the reason stands above the summary. A reason alone
        // replaces the "no data" paragraph that to_html made from null. Without a reason the body
        // stays as it was rendered.
        if (!reason.isEmpty())
            body = summarized
                ? QStringLiteral("<p>") + html_escaped(reason) + QStringLiteral(".</p>") + body
                : QStringLiteral("<p>Не проанализирован: ") + html_escaped(reason) + QStringLiteral(".</p>");
        accordion->add(text_of("file") + QStringLiteral("   \u00B7   ") + label, body);
    }
    // Has to follow the last add(), since sections go to the end of this same layout. The stretch
    // takes up the spare height and keeps the headers together at the top.
    accordion->lay->addStretch(1);
    auto* frame = new QFrame;
    auto* frame_lay = new QVBoxLayout(frame);
    frame_lay->addWidget(accordion);
    // The frame already has its layout at this point, as QScrollArea requires for the widget to be
    // shown; the scroll area owns the frame from here on.
    scroll->setWidget(frame);
    tabs->addTab(scroll, QStringLiteral("Описание по документам (%1)").arg(result.documents.size()));

    problems = new QTextBrowser;
    problems->setOpenLinks(false);
    const QStringList lines = result::collect_problems(result);
    // Putting the lines into a JSON array lets to_html build the list and escape the texts.
    // toStdString gives UTF-8, the encoding JSON strings hold.
    Json list = Json::array();
    for (const QString& l : lines)
        list.push_back(l.toStdString());
    problems->setHtml(lines.isEmpty() ? QStringLiteral("<p>Проблем не выявлено.</p>") : result::to_html(list));
    tabs->addTab(problems, QStringLiteral("Выявленные проблемы (%1)").arg(lines.size()));
    root->addWidget(tabs, 1);

    btn_copy = button(QStringLiteral("&Копировать"), [this] { _copy(); });
    // `case_listed` changes only the caption; both variants run _create and emit the same signal
    // with the case id.
    btn_case = button(case_listed ? QStringLiteral("Открыть &дело") : QStringLiteral("&Создать дело"), Primary,
        [this] { _create(); });
    btn_close = button(QStringLiteral("&Закрыть"), [this] { accept(); });
    root->addLayout(hrow({ btn_copy, nullptr, btn_case, btn_close }));
}

void ResultDialog::_copy()
{
    // Takes the displayed text, without tags, of the first and third tabs; the descriptions by
    // document are not copied.
    QApplication::clipboard()->setText(overview->toPlainText() + QStringLiteral("\n\n") + problems->toPlainText());
}

void ResultDialog::_create()
{
    // Emitted before accept(), so directly connected slots run while the dialog is still open.
    emit create_case(result.case_id, result::overview_text(result));
    accept();
}

} // namespace verdolina::ui
