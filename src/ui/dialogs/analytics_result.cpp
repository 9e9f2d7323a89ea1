/*
 * Builds the result window of an analysis from loosely structured JSON. The constructor picks a
 * view method by the result's key; that method turns the data into HTML pages and coloured tables
 * and adds them to the shared tab widget. Helpers read the JSON leniently: a missing field becomes
 * null, then empty text, and an empty section disappears. Exporting opens a Word file that already
 * exists or else starts a rebuild through the application context, whose callbacks update the
 * banner and buttons. While a rebuild runs, release() postpones the deletion of the dialog until
 * it settles.
 */
#include "ui/dialogs/analytics_result.h"

#include "docx/analytics.h"
#include "ui/app_context.h"
#include "ui/dialogs/consent.h"
#include "ui/errors.h"
#include "ui/pages/general_tab.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace verdolina::ui {

using util::Json;

namespace analytics_result {

namespace {

// Each pair is background first, text colour second; badge_css and _item rely on that order. The
// palettes further down copy these values, so the pairs have to be defined above them to be
// initialised first.
const Colors GREEN { QStringLiteral("#d7ebd3"), QStringLiteral("#1f6b42") };
const Colors AMBER { QStringLiteral("#fbe5b0"), QStringLiteral("#7a5000") };
const Colors RED { QStringLiteral("#f6c9c6"), QStringLiteral("#9b1c25") };
const Colors GREY { QStringLiteral("#eef0f4"), QStringLiteral("#4a5163") };
const Colors BLUE { QStringLiteral("#dbe6fb"), QStringLiteral("#1d3f8a") };
const Colors MUTED { QStringLiteral("#ffffff"), QStringLiteral("#6b7487") };

const QString DASH = QStringLiteral(" \u2014 ");

// Lets nested reads go on without checks: a missing key, or a value that is no object, gives a
// shared null, on which member can be called again. The returned reference may point into obj, so
// obj must outlive it.
const Json& member(const Json& obj, const char* key)
{
    static const Json null;
    if (!obj.is_object())
        return null;
    auto it = obj.find(key);
    return it == obj.end() ? null : *it;
}

// A list position: its elements; a lone value stands as a one-item list.
std::vector<Json> elements(const Json& v)
{
    // Null yields no elements, so a loop over an absent field simply does not run.
    if (v.is_null())
        return {};
    if (v.is_array())
        return { v.begin(), v.end() };
    return { v };
}

// The number of elements shown in a tab title.
qsizetype count_of(const Json& v)
{
    // A lone value counts as one, in line with elements; an empty text, zero or false counts as
    // none.
    return v.is_array() ? static_cast<qsizetype>(v.size()) : (util::truthy(v) ? 1 : 0);
}

QString esc(const Json& v)
{
    return html_escaped(text_of(v));
}

// Blank items are left out, and a list with nothing left gives an empty string instead of an empty
// pair of tags, which lets _section drop its heading as well. For example, ["a", " "] with the ul
// tags gives one list item, "a".
QString list_html(const Json& items, const QString& open, const QString& close)
{
    QString body;
    for (const Json& item : elements(items)) {
        const QString t = text_of(item);
        if (!util::strip(t).isEmpty())
            body += QStringLiteral("<li>") + html_escaped(t) + QStringLiteral("</li>");
    }
    return body.isEmpty() ? QString() : open + body + close;
}

QTextBrowser* tab_page(QTabWidget* tabs, const QString& html, const QString& title)
{
    QTextBrowser* b = _browser(html);
    // The tab widget takes ownership of the page; the returned pointer is for later access and
    // must not be deleted by the caller.
    tabs->addTab(b, title);
    return b;
}

QString counted(const QString& title, qsizetype n)
{
    return title + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")");
}

// Cells follow the order of keys, which therefore has to match the column headers of the table
// being filled. A key that an element lacks gives null, shown by _fill as a blank cell.
Rows rows_of(const Json& list, std::initializer_list<const char*> keys)
{
    Rows rows;
    for (const Json& e : elements(list)) {
        std::vector<Json> row;
        row.reserve(keys.size());
        for (const char* k : keys)
            row.push_back(member(e, k));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps the row heights of a table following its column widths. After a
// change of width the rows on screen are measured at once, on the next turn
// of the event loop (so that every section of one layout pass has its final
// width), and the other rows in chunks on the turns after, so that dragging
// a column's edge over a long table stays within a frame.
class RowHeights : public QObject {
public:
    static constexpr int CHUNK_ROWS = 24;

    // Made a child of the table, so it is destroyed together with it and needs no owner of its
    // own. An interval of 0 makes each timer fire once the event loop gets its next turn, leaving
    // room for input and painting between chunks.
    explicit RowHeights(QTableWidget* table)
        : QObject(table)
        , t(table)
    {
        visible_pass.setSingleShot(true);
        visible_pass.setInterval(0);
        rest_pass.setSingleShot(true);
        rest_pass.setInterval(0);
        QObject::connect(&visible_pass, &QTimer::timeout, this, [this] { measure_visible(); });
        QObject::connect(&rest_pass, &QTimer::timeout, this, [this] { measure_chunk(); });
    }
    void connect_to(QHeaderView* h)
    {
        QObject::connect(h, &QHeaderView::sectionResized, this, [this](int, int, int) {
            // Heights from a running background pass belong to the old width, so that pass is
            // stopped. Starting the visible pass again while it waits only restarts it, so a burst
            // of resized sections leads to one measurement.
            rest_pass.stop();
            visible_pass.start();
        });
    }

private:
    void measure_visible()
    {
        const int rows = t->rowCount();
        // rowAt gives -1 when no row lies at the top edge; measuring then begins at row 0.
        first = std::max(0, t->rowAt(0));
        last = first;
        const int height = t->viewport()->height();
        // The sum uses the new heights, so the loop stops as soon as the viewport is filled. In a
        // viewport of 300 pixels with rows that become 120 high, y runs 120, 240, 360 and three
        // rows are measured. Afterwards first..last is the measured range, with last excluded.
        for (int y = 0; last < rows && y < height; ++last) {
            t->resizeRowToContents(last);
            y += t->rowHeight(last);
        }
        // The background pass walks the table from the top; it skips the range just measured.
        next = 0;
        if (next < rows)
            rest_pass.start();
    }
    void measure_chunk()
    {
        const int rows = t->rowCount();
        // Skipped rows do not use up the chunk. With 60 rows of which 5 to 9 were visible, the
        // first turn measures 0 to 4 and 10 to 28, which is 24 rows; the next takes 29 to 52 and
        // the last 53 to 59.
        for (int done = 0; next < rows && done < CHUNK_ROWS; ++next) {
            if (next >= first && next < last)
                continue;
            t->resizeRowToContents(next);
            ++done;
        }
        // Starting the timer again, instead of looping on, gives control back to the event loop
        // between chunks.
        if (next < rows)
            rest_pass.start();
    }

    QTableWidget* t;
    QTimer visible_pass;
    QTimer rest_pass;
    int first = 0, last = 0, next = 0;
};

} // namespace

// Rates the opponent's objections, so high is red here, while in ASSESSMENT, which rates our own
// prospects, high is green. Keys are lower case because _fill lowers the cell text before looking
// it up.
const Palette STRENGTH = {
    { QStringLiteral("высокая"), RED },
    { QStringLiteral("средняя"), AMBER },
    { QStringLiteral("низкая"), GREEN },
};
// The entry with the empty key gives the neutral colours for an unknown value. Both the outcome
// and the expert view fetch it without a check, so it must stay in the palette.
const Palette ASSESSMENT = {
    { QStringLiteral("высокая"), GREEN },
    { QStringLiteral("средняя"), AMBER },
    { QStringLiteral("низкая"), RED },
    { QString(), GREY },
};
const Palette WEIGHT = {
    { QStringLiteral("сильный"), BLUE },
    { QStringLiteral("средний"), GREY },
    { QStringLiteral("слабый"), MUTED },
};
// Serves two tables: the first three words belong to the formal requirements, the last three to
// the completeness of the answers.
const Palette STATUS = {
    { QStringLiteral("соблюдено"), GREEN },
    { QStringLiteral("нарушено"), RED },
    { QStringLiteral("не установлено"), AMBER },
    { QStringLiteral("да"), GREEN },
    { QStringLiteral("частично"), AMBER },
    { QStringLiteral("нет"), RED },
};
const Palette OVERALL = {
    { QStringLiteral("допустимо"), GREEN },
    { QStringLiteral("есть существенные недостатки"), AMBER },
    { QStringLiteral("недопустимое доказательство"), RED },
};

// A string is returned without the quotes a JSON dump would put around it, and null becomes empty
// text instead of the word null. The result is plain text and must be escaped before it goes into
// HTML.
QString text_of(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return util::text_form(value);
}

QString _ul(const Json& items)
{
    return list_html(items, QStringLiteral("<ul>"), QStringLiteral("</ul>"));
}

QString _ol(const Json& items)
{
    return list_html(items, QStringLiteral("<ol>"), QStringLiteral("</ol>"));
}

QString _paras(const Json& text)
{
    const QString t = text_of(text);
    QString out;
    // Blank lines only separate paragraphs: "a\n\nb" gives two paragraphs, without an empty one
    // between them.
    for (const QString& piece : t.split(QLatin1Char('\n')))
        if (!util::strip(piece).isEmpty())
            out += QStringLiteral("<p>") + html_escaped(piece) + QStringLiteral("</p>");
    return out;
}

// The title is escaped here, but body is inserted as finished HTML, so callers must have escaped
// the values in it. An empty body removes the heading too, which is how absent fields vanish from
// a page.
QString _section(const QString& title, const QString& body)
{
    if (body.isEmpty())
        return {};
    return QStringLiteral("<h3>") + html_escaped(title) + QStringLiteral("</h3>") + body;
}

QString badge_css(const Colors& colors)
{
    return QStringLiteral("background:") + colors.first + QStringLiteral("; color:") + colors.second
        + QStringLiteral("; border-radius:8px; padding:8px 14px; font-weight:600; font-size:11pt;");
}

QTextBrowser* _browser(const QString& html)
{
    auto* b = new QTextBrowser;
    // A click on a link in the page neither loads it in the browser widget nor hands it to the
    // system.
    b->setOpenLinks(false);
    b->setOpenExternalLinks(false);
    b->setHtml(html.isEmpty() ? NO_DATA_HTML : html);
    return b;
}

// Creates an empty table with headers; _fill adds the rows and sets the column widths. Text is
// wrapped and not shortened, and there is no horizontal scroll bar, so the row heights must follow
// the column widths for the text to be readable in full.
QTableWidget* _table(const QStringList& headers)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setVisible(false);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(true);
    t->setTextElideMode(Qt::ElideNone);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return t;
}

QTableWidgetItem* _item(const QString& text, const std::optional<Colors>& colors, bool bold)
{
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A tool tip that looks like markup would be rendered as rich text; the
    // answer's text is shown as it is.
    it->setToolTip(Qt::mightBeRichText(text)
            ? QStringLiteral("<p style='white-space:pre-wrap'>") + html_escaped(text) + QStringLiteral("</p>")
            : text);
    // A pair of two empty strings counts as no colour. A coloured cell is made bold whatever the
    // caller asked for.
    if (colors && !(colors->first.isEmpty() && colors->second.isEmpty())) {
        it->setBackground(QBrush(QColor(colors->first)));
        it->setForeground(QBrush(QColor(colors->second)));
        bold = true;
    }
    if (bold) {
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
    }
    return it;
}

// Appends to the rows already present, then sets the column modes. The numbers in colored, stretch
// and fixed are column indexes counted from 0. The palettes are read during the call only; each
// item keeps its own copy of the colours.
QTableWidget* _fill(QTableWidget* t, const Rows& rows, const std::map<int, const Palette*>& colored,
    const std::vector<int>& stretch, const std::map<int, int>& fixed)
{
    const int columns = t->columnCount();
    for (const auto& row : rows) {
        const int r = t->rowCount();
        t->insertRow(r);
        // Values beyond the last column have no cell to go to.
        const int n = std::min(columns, static_cast<int>(row.size()));
        for (int c = 0; c < n; ++c) {
            // Null, false, zero and empty text leave the cell blank.
            const QString text = util::truthy(row[c]) ? text_of(row[c]) : QString();
            std::optional<Colors> colors;
            auto pal = colored.find(c);
            if (pal != colored.end() && pal->second && !pal->second->empty()) {
                // The lookup ignores case and surrounding spaces, so " Высокая " finds the entry
                // "высокая". A word outside the palette is shown without colour.
                auto hit = pal->second->find(util::lower(util::strip(text)));
                if (hit != pal->second->end())
                    colors = hit->second;
            }
            t->setItem(r, c, _item(text, colors, c == 0));
        }
    }
    QHeaderView* h = t->horizontalHeader();
    for (int c = 0; c < columns; ++c) {
        if (std::find(stretch.begin(), stretch.end(), c) != stretch.end()) {
            // Stretched columns share the width left by the others, and the user cannot drag them.
            // The rest can be dragged and start at their fixed width, or at 130.
            h->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            h->setSectionResizeMode(c, QHeaderView::Interactive);
            auto w = fixed.find(c);
            t->setColumnWidth(c, w != fixed.end() ? w->second : 130);
        }
    }
    // Wrapped text is measured again whenever a column changes width.
    (new RowHeights(t))->connect_to(h);
    // Measures at the widths known now. When the table is laid out later and the stretched columns
    // get their real width, the resize signal starts the passes of RowHeights.
    t->resizeRowsToContents();
    return t;
}

// Assembles the draft in the order of a court decision: draft mark, case number, title, date and
// court, introduction, findings, operative part, signature. The mark is added unconditionally, so
// the text does not appear without it. An absent case number is left out, while an absent title,
// date or judge is replaced by fixed wording or a blank to fill in.
QString decision_html(const Json& d)
{
    const Json& header = member(d, "header");
    auto head = [&header](const char* key) -> const Json& { return member(header, key); };
    QString out = QStringLiteral("<p align='center' style='color:#9b1c25'><i>[") + html_escaped(docx::DRAFT_MARK)
        + QStringLiteral("]</i></p>");
    if (util::truthy(head("case_no")))
        out += QStringLiteral("<p align='right'>Дело № ") + esc(head("case_no")) + QStringLiteral("</p>");
    const QString title = util::truthy(member(d, "title")) ? text_of(member(d, "title")) : QStringLiteral("РЕШЕНИЕ");
    out += QStringLiteral("<p align='center'><b>") + html_escaped(util::upper(title))
        + QStringLiteral("</b><br><b>ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ</b></p>");
    const QString date = util::truthy(head("date")) ? text_of(head("date"))
                                                    : QStringLiteral("«___» ____________ 20__ г.");
    out += QStringLiteral("<p>") + html_escaped(date) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")
        + (util::truthy(head("court")) ? esc(head("court")) : QString()) + QStringLiteral("</p>");
    out += _paras(member(d, "intro"));
    const Json& descriptive = member(d, "descriptive");
    const Json& reasoning = member(d, "reasoning");
    // One heading covers both parts, so it appears when either of them has content.
    if (util::truthy(descriptive) || util::truthy(reasoning)) {
        out += QStringLiteral("<p align='center'><b>УСТАНОВИЛ:</b></p>");
        for (const Json& e : elements(descriptive))
            out += _paras(e);
        for (const Json& e : elements(reasoning))
            out += _paras(e);
    }
    const Json& operative = member(d, "operative");
    if (util::truthy(operative)) {
        out += QStringLiteral("<p align='center'><b>РЕШИЛ:</b></p>");
        for (const Json& e : elements(operative))
            out += _paras(e);
    }
    out += QStringLiteral("<p>Судья&nbsp;&nbsp;&nbsp;&nbsp;")
        + (util::truthy(head("judge")) ? esc(head("judge")) : QStringLiteral("[СУДЬЯ]")) + QStringLiteral("</p>");
    return out;
}

} // namespace analytics_result

namespace ar = analytics_result;

// Maps the key of an analysis to the method that builds its tabs. The constructor also uses it as
// the list of supported keys, so a new kind of analysis needs an entry here besides its method.
const std::map<QString, AnalyticsResultDialog::View>& AnalyticsResultDialog::VIEWS()
{
    static const std::map<QString, View> views = {
        { QStringLiteral("opponent_view"), &AnalyticsResultDialog::_build_opponent_view },
        { QStringLiteral("court_decision_draft"), &AnalyticsResultDialog::_build_court_decision_draft },
        { QStringLiteral("outcome_estimate"), &AnalyticsResultDialog::_build_outcome_estimate },
        { QStringLiteral("expert_review"), &AnalyticsResultDialog::_build_expert_review },
    };
    return views;
}

namespace {

QLabel* plain_label(const QString& text, const char* object_name)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QString::fromLatin1(object_name));
    return l;
}

bool file_exists(const std::optional<std::filesystem::path>& p)
{
    std::error_code ec;
    // With an error code passed, the check does not throw on a failure of the file system. An
    // unset path, a missing file and a directory all give false.
    return p && !p->empty() && std::filesystem::is_regular_file(*p, ec);
}

} // namespace

// The parameter r is moved into result at once, so the body reads result only. A given runner
// takes the place of the one in the context. Both may be null: the window still opens, and the
// missing module is reported when a rebuild is tried.
AnalyticsResultDialog::AnalyticsResultDialog(
    AppContext& context, analytics::AnalyticsResult r, QWidget* parent, analytics::AnalyticsTasks* given_runner)
    : QDialog(parent)
    , ctx(context)
    , result(std::move(r))
    , runner(given_runner ? given_runner : context.analytics)
{
    // Before anything is built: a key without a view gives no window.
    const auto view = VIEWS().find(result.key);
    if (view == VIEWS().end())
        throw UnknownAnalysisView(QStringLiteral("Нет окна для анализа «") + result.key + QStringLiteral("»."));

    QVBoxLayout* lay = dialog_layout(this, result.title);
    resize(1120, 760);

    QStringList items;
    // A label equal to the title would only repeat the heading.
    if (result.label != result.title)
        items << result.label;
    if (result.goal && !result.goal->isEmpty())
        items << QStringLiteral("цель: ") + *result.goal;
    items << fmt_dt(result.created_at.value_or(QString()));
    // Removes parts that came out empty, which would otherwise leave separators with nothing
    // between them.
    items.removeAll(QString());
    if (!items.isEmpty()) {
        hint = plain_label(items.join(QStringLiteral(" \u00B7 ")), "PageHint");
        hint->setWordWrap(true);
        lay->addWidget(hint);
    }

    notice = new Banner(result.notice, QStringLiteral("warn"));
    lay->addWidget(notice);
    // Must exist before the view method runs, as that method adds its pages to it. It enters the
    // layout only afterwards, so a badge or banner added by the view stands above the tabs.
    tabs = new QTabWidget;
    (this->*(view->second))(result.data, lay);
    lay->addWidget(tabs, 1);

    export_banner = new Banner(QString(), QStringLiteral("info"));
    export_banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    export_banner->hide();
    lay->addWidget(export_banner);

    btn_copy = button(QStringLiteral("&Копировать"), [this] { copy(); });
    btn_motion = button(QStringLiteral("&Ходатайство в Word"), [this] { export_motion(); });
    // value() throws on anything but an object, so other kinds of data are turned into null first.
    const Json motion = result.data.is_object() ? result.data.value("motion", Json()) : Json();
    // Shown only for an expert review whose data names a kind of motion that docx::motion_kind
    // recognises.
    btn_motion->setVisible(result.key == QLatin1String("expert_review") && docx::motion_kind(motion).has_value());
    btn_export = button(QStringLiteral("Выгрузить в &Word"), Primary, [this] { export_docx(); });
    btn_close = button(QStringLiteral("&Закрыть"), [this] { accept(); });
    lay->addLayout(hrow({ btn_copy, nullptr, btn_motion, btn_export, btn_close }));
}

void AnalyticsResultDialog::copy()
{
    QGuiApplication::clipboard()->setText(analytics::as_text(result));
}

// A file still on disk is opened at once. If it was not made yet, or has been deleted or moved
// since, the document is built again, and the function passed to _rebuild selects which of the
// resulting files to open.
void AnalyticsResultDialog::export_docx()
{
    if (file_exists(result.docx_path)) {
        const QString path = util::path_to_qstring(*result.docx_path);
        export_banner->show_text(QStringLiteral("Документ Word: ") + path, QStringLiteral("info"));
        _open(path);
        return;
    }
    _rebuild([](const analytics::AnalyticsResult& res) { return res.docx_path; });
}

void AnalyticsResultDialog::export_motion()
{
    if (file_exists(result.motion_path)) {
        const QString path = util::path_to_qstring(*result.motion_path);
        export_banner->show_text(QStringLiteral("Ходатайство: ") + path, QStringLiteral("info"));
        _open(path);
        return;
    }
    // The same rebuild as for the analysis document; only the file opened at the end differs.
    _rebuild([](const analytics::AnalyticsResult& res) { return res.motion_path; });
}

void AnalyticsResultDialog::set_rebuilding(bool on)
{
    // Read by release() to decide whether the dialog may be deleted now.
    rebuilding_ = on;
    // Both buttons: a motion rebuild rewrites the analysis DOCX as well.
    btn_export->setEnabled(!on);
    btn_motion->setEnabled(!on);
}

// Starts the rebuild and returns; the rest happens in the callbacks. The dialog may be destroyed
// before they run, so they reach it through a QPointer and stop when it is null. The job itself
// uses copies of the runner pointer and the id and does not touch the dialog.
void AnalyticsResultDialog::_rebuild(Pick pick)
{
    set_rebuilding(true);
    export_banner->show_text(QStringLiteral("Формирование документа Word\u2026"), QStringLiteral("info"));
    const std::int64_t gid = result.generation_id;
    analytics::AnalyticsTasks* r = runner;
    QPointer<AnalyticsResultDialog> self(this);
    // The common end of success and failure, called only after self was checked. The signal goes
    // out before the deletion that release() may have asked for, and deleteLater defers that
    // deletion until control is back in the event loop.
    auto settle = [self] {
        self->set_rebuilding(false);
        emit self->rebuild_finished();
        if (self->release_pending_)
            self->deleteLater();
    };
    ctx.call(
        [r, gid]() -> analytics::AnalyticsResult {
            // Thrown inside the job, so that a missing module is reported through the failure
            // callback like any other export error.
            if (!r)
                throw Error(QStringLiteral("Модуль аналитики недоступен."));
            return r->export_docx(gid);
        },
        [self, pick = std::move(pick), settle](analytics::AnalyticsResult res) {
            if (!self)
                return;
            // Both paths are stored, whichever button was pressed, so the next click on either one
            // can open its file without a rebuild.
            self->result.docx_path = res.docx_path;
            self->result.motion_path = res.motion_path;
            const std::optional<std::filesystem::path> target = pick(res);
            const QString path = target ? util::path_to_qstring(*target) : QString();
            self->export_banner->show_text(QStringLiteral("Документ Word: ") + path, QStringLiteral("info"));
            self->set_rebuilding(false);
            if (target && !target->empty())
                self->_open(path);
            settle();
        },
        [self, settle](std::exception_ptr e) {
            if (!self)
                return;
            self->export_banner->show_text(
                QStringLiteral("Не удалось выгрузить в Word. ") + error_text(e), QStringLiteral("danger"));
            settle();
        });
}

// The path is recorded before the check of auto_open, so opened lists each requested file even
// when nothing is launched.
void AnalyticsResultDialog::_open(const QString& path)
{
    opened << path;
    if (!auto_open)
        return;
    try {
        open_file(path);
    } catch (const OpenFileError&) {
        // The banner shows the path, which the user can copy.
    }
}

// To be used in place of deleting the dialog directly. During a rebuild it only leaves a mark, and
// settle deletes the dialog once the result or the error has been handled.
void AnalyticsResultDialog::release()
{
    if (rebuilding_)
        release_pending_ = true;
    else
        deleteLater();
}

// Adds a coloured verdict above the tabs. The text is set as plain text, since part of it comes
// from the analysis data. A hint takes the rest of the row; without one a stretch fills it, so
// that the badge keeps its own width.
void AnalyticsResultDialog::_badge(QVBoxLayout* lay, const QString& text, const ar::Colors& colors, const QString& hint_text)
{
    badge = new QLabel(text);
    badge->setTextFormat(Qt::PlainText);
    badge->setStyleSheet(ar::badge_css(colors));
    badge->setAccessibleName(QStringLiteral("Оценка"));
    auto* row = new QHBoxLayout;
    row->addWidget(badge);
    if (!hint_text.isEmpty()) {
        QLabel* h = plain_label(hint_text, "PageHint");
        h->setWordWrap(true);
        row->addWidget(h, 1);
    } else {
        row->addStretch(1);
    }
    lay->addLayout(row);
}

// Builds two tabs, an overview page and the table of objections. The weak points are put together
// by hand because each has up to three fields, where _ul handles simple values.
void AnalyticsResultDialog::_build_opponent_view(const Json& d, QVBoxLayout*)
{
    using ar::member;
    QString weak_items;
    for (const Json& w : ar::elements(member(d, "our_weak_points"))) {
        QString li = QStringLiteral("<li><b>") + ar::esc(member(w, "point")) + QStringLiteral("</b>");
        if (util::truthy(member(w, "why")))
            li += ar::DASH + ar::esc(member(w, "why"));
        if (util::truthy(member(w, "source")))
            li += QStringLiteral(" <span style='color:#6b7487'>(") + ar::esc(member(w, "source"))
                + QStringLiteral(")</span>");
        weak_items += li + QStringLiteral("</li>");
    }
    const QString weak_body = weak_items.isEmpty() ? QString() : QStringLiteral("<ul>") + weak_items + QStringLiteral("</ul>");
    const QString html = ar::_section(QStringLiteral("Краткий вывод"), ar::_paras(member(d, "summary")))
        + ar::_section(QStringLiteral("Слабые места нашей позиции"), weak_body)
        + ar::_section(QStringLiteral("Процессуальные риски"), ar::_ul(member(d, "procedural_risks")))
        + ar::_section(QStringLiteral("Рекомендации"), ar::_ol(member(d, "recommendations")))
        + ar::_section(QStringLiteral("Нужно уточнить"), ar::_ul(member(d, "missing_info")));
    overview = ar::tab_page(tabs, html, QStringLiteral("Слабые места и риски"));

    ar::Rows rows;
    for (const Json& o : ar::elements(member(d, "objections"))) {
        // The evidence list becomes one cell with a line for each item. It is turned back into
        // Json because Rows holds Json values.
        QStringList evidence;
        for (const Json& e : ar::elements(member(o, "evidence_to_collect")))
            evidence << QStringLiteral("\u2013 ") + ar::text_of(e);
        // The order of the cells has to match the headers below; column 2 is the strength, which
        // the STRENGTH palette colours.
        rows.push_back({ member(o, "objection"), member(o, "legal_basis"), member(o, "strength"),
            member(o, "counterargument"), Json(evidence.join(QLatin1Char('\n')).toStdString()) });
    }
    objections = ar::_fill(ar::_table({ QStringLiteral("Возражение"), QStringLiteral("Норма"), QStringLiteral("Сила"),
                               QStringLiteral("Контраргумент"), QStringLiteral("Доказательства собрать") }),
        rows, { { 2, &ar::STRENGTH } }, { 0, 3, 4 }, { { 1, 150 }, { 2, 90 } });
    const int at = tabs->addTab(objections, ar::counted(QStringLiteral("Возражения оппонента"), objections->rowCount()));
    // The window opens on the objections when there are any, and on the overview, the tab at index
    // 0, when there are none.
    tabs->setCurrentIndex(objections->rowCount() > 0 ? at : 0);
}

void AnalyticsResultDialog::_build_outcome_estimate(const Json& d, QVBoxLayout* lay)
{
    using ar::member;
    const QString level = util::truthy(member(d, "assessment")) ? ar::text_of(member(d, "assessment")) : QString();
    auto pair = ar::ASSESSMENT.find(level);
    // A word outside the palette keeps its text on the badge but gets the neutral colours. An
    // absent assessment has the empty text as its level, finds the same entry directly and is
    // shown as "НЕ ОПРЕДЕЛЕНА".
    if (pair == ar::ASSESSMENT.end())
        pair = ar::ASSESSMENT.find(QString());
    _badge(lay,
        QStringLiteral("Вероятность благоприятного исхода: ")
            + util::upper(level.isEmpty() ? QStringLiteral("не определена") : level),
        pair->second, QStringLiteral("Качественная оценка по материалам дела; числовые проценты не приводятся."));

    const QString html = ar::_section(QStringLiteral("Обоснование"), ar::_paras(member(d, "summary")))
        + ar::_section(QStringLiteral("Что может изменить оценку"), ar::_ul(member(d, "conditions")))
        + ar::_section(QStringLiteral("Рекомендации"), ar::_ol(member(d, "recommendations")));
    summary = ar::tab_page(tabs, html, QStringLiteral("Обоснование"));

    // Builds one table and its tab for either side, so both keep the same columns. The count in
    // the tab title is taken from the filled rows.
    auto factors = [&](const char* key, const QString& label) {
        QTableWidget* t = ar::_fill(
            ar::_table({ QStringLiteral("Фактор"), QStringLiteral("Вес"), QStringLiteral("Источник") }),
            ar::rows_of(member(d, key), { "factor", "weight", "source" }), { { 1, &ar::WEIGHT } }, { 0 },
            { { 1, 100 }, { 2, 260 } });
        tabs->addTab(t, ar::counted(label, t->rowCount()));
        return t;
    };
    factors_for = factors("factors_for", QStringLiteral("Факторы за"));
    factors_against = factors("factors_against", QStringLiteral("Факторы против"));
}

void AnalyticsResultDialog::_build_court_decision_draft(const Json& d, QVBoxLayout* lay)
{
    using ar::member;
    draft_mark = new Banner(
        docx::DRAFT_MARK + QStringLiteral(". Слабые места показаны только здесь и в документ не входят."),
        QStringLiteral("danger"));
    // Added to the layout before the constructor adds the tabs, so the warning stays in view
    // whichever tab is open.
    lay->addWidget(draft_mark);
    decision = ar::tab_page(tabs, ar::decision_html(d), QStringLiteral("Проект решения"));

    Json refs = Json::array();
    for (const Json& c : ar::elements(member(d, "citations"))) {
        // Only objects can hold a claim and a source; anything else in the list is passed over.
        if (!c.is_object())
            continue;
        // A claim "Долг признан" with the source "акт" gives "Долг признан — акт". When one half
        // is absent the dash still shows which half is there.
        const QString line = (util::truthy(member(c, "claim")) ? ar::text_of(member(c, "claim")) : QString()) + ar::DASH
            + (util::truthy(member(c, "source")) ? ar::text_of(member(c, "source")) : QString());
        refs.push_back(line.toStdString());
    }
    const QString html
        = ar::_section(QStringLiteral("Где суд может усомниться и чего не хватает"), ar::_ul(member(d, "weak_spots")))
        + ar::_section(QStringLiteral("Нужно уточнить"), ar::_ul(member(d, "missing_info")))
        + ar::_section(QStringLiteral("Ссылки на материалы дела"), ar::_ul(refs));
    weak = ar::tab_page(tabs, html, ar::counted(QStringLiteral("Слабые места"), ar::count_of(member(d, "weak_spots"))));
}

void AnalyticsResultDialog::_build_expert_review(const Json& d, QVBoxLayout* lay)
{
    using ar::member;
    // Lowered to match the keys of OVERALL, then raised again for display. An absent conclusion
    // gives no badge at all, while an unknown one gets a badge in the neutral colours.
    const QString overall = util::lower(util::truthy(member(d, "overall")) ? ar::text_of(member(d, "overall")) : QString());
    if (!overall.isEmpty()) {
        auto pair = ar::OVERALL.find(overall);
        const ar::Colors colors = pair != ar::OVERALL.end() ? pair->second : ar::ASSESSMENT.at(QString());
        _badge(lay, QStringLiteral("Общий вывод: ") + util::upper(overall), colors);
    }

    const Json& motion_value = member(d, "motion");
    // A null, false or empty motion becomes an empty object, so the lines below need no case of
    // their own for it.
    const Json motion = util::truthy(motion_value) ? motion_value : Json::object();
    QString motion_html;
    // The motion part is built only when a kind is recognised, and that kind completes the
    // heading. If the grounds, questions and institutions are all absent, body stays empty and
    // _section leaves the heading out too.
    if (const std::optional<QString> kind = docx::motion_kind(motion)) {
        QString body = ar::_ul(member(motion, "grounds"));
        if (util::truthy(member(motion, "proposed_questions")))
            body += QStringLiteral("<p><b>Предлагаемые вопросы:</b></p>") + ar::_ol(member(motion, "proposed_questions"));
        if (util::truthy(member(motion, "proposed_institutions")))
            body += QStringLiteral("<p><b>Экспертные учреждения:</b></p>")
                + ar::_ul(member(motion, "proposed_institutions"));
        motion_html = ar::_section(QStringLiteral("Ходатайство о назначении ") + *kind + QStringLiteral(" экспертизы"), body);
    }
    // The motion comes last on the first tab, after the summary, the expert's qualification and
    // the contradictions.
    const QString conclusion = ar::_paras(member(d, "summary"))
        + ar::_section(QStringLiteral("Квалификация эксперта"), ar::_paras(member(d, "expert_qualification")))
        + ar::_section(QStringLiteral("Противоречия"), ar::_ul(member(d, "contradictions"))) + motion_html;
    summary = ar::tab_page(tabs, conclusion, QStringLiteral("Вывод"));

    // Column 2 is coloured by STATUS; the requirement and the comment share the width left by the
    // two fixed columns.
    formal = ar::_fill(ar::_table({ QStringLiteral("Требование"), QStringLiteral("Норма"), QStringLiteral("Статус"),
                           QStringLiteral("Комментарий") }),
        ar::rows_of(member(d, "formal_requirements"), { "requirement", "norm", "status", "comment" }),
        { { 2, &ar::STATUS } }, { 0, 3 }, { { 1, 200 }, { 2, 120 } });
    tabs->addTab(formal, ar::counted(QStringLiteral("Формальные требования"), formal->rowCount()));

    // Items are built by hand to set the issue in bold with an optional comment after it. With no
    // items the body is empty, and the page falls back to the text for missing data.
    QString method_items;
    for (const Json& m : ar::elements(member(d, "methodology"))) {
        method_items += QStringLiteral("<li><b>") + ar::esc(member(m, "issue")) + QStringLiteral("</b>");
        if (util::truthy(member(m, "comment")))
            method_items += QStringLiteral(": ") + ar::esc(member(m, "comment"));
        method_items += QStringLiteral("</li>");
    }
    methodology = ar::tab_page(tabs,
        ar::_section(QStringLiteral("Методика исследования"),
            method_items.isEmpty() ? QString() : QStringLiteral("<ul>") + method_items + QStringLiteral("</ul>")),
        QStringLiteral("Методика"));

    // Uses the same STATUS palette as the formal requirements, here for the answer in column 1.
    completeness = ar::_fill(
        ar::_table({ QStringLiteral("Вопрос суда"), QStringLiteral("Ответ дан"), QStringLiteral("Комментарий") }),
        ar::rows_of(member(d, "completeness"), { "question", "answered", "comment" }), { { 1, &ar::STATUS } }, { 0, 2 },
        { { 1, 100 } });
    tabs->addTab(completeness, ar::counted(QStringLiteral("Полнота по вопросам"), completeness->rowCount()));

    questions = ar::tab_page(tabs,
        ar::_section(QStringLiteral("Вопросы для допроса эксперта"), ar::_ol(member(d, "questions_for_expert"))),
        QStringLiteral("Вопросы эксперту"));
}

} // namespace verdolina::ui
