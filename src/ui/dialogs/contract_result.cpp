/*
 * Shows one finished contract review and exports it to Word. The constructor reads the review's
 * JSON record and fills the risk label, the notices and three tabs. The heights of the clause rows
 * are fitted afterwards in small passes: schedule_refit marks all rows as due, and _refit_pass
 * works through them, restarting a zero-interval timer until none is left. An export goes from
 * export_word through ctx.call to _exported or _export_failed; both end in settle_export, which
 * also carries out a deletion that event() held back while the export ran.
 */
#include "ui/dialogs/contract_result.h"

#include "docx/procedural.h"
#include "tasks/review.h"
#include "ui/app_context.h"
#include "ui/dialogs/analytics_result.h"
#include "ui/dialogs/consent.h"
#include "ui/errors.h"
#include "ui/pages/general_tab.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace verdolina::ui {

using util::Json;

namespace contract_result {

// The keys are the level names as the review record spells them. For a level not listed here
// value() gives an empty string, which _item takes as leaving the table's own colour.
const QMap<QString, QString> RISK_BG = {
    { QStringLiteral("высокий"), QStringLiteral("#f6c9c6") },
    { QStringLiteral("средний"), QStringLiteral("#fbe5b0") },
    { QStringLiteral("низкий"), QStringLiteral("#d7ebd3") },
    { QStringLiteral("нет"), QStringLiteral("#eef0f4") },
};
const QMap<QString, QString> RISK_FG = {
    { QStringLiteral("высокий"), QStringLiteral("#9b1c25") },
    { QStringLiteral("средний"), QStringLiteral("#7a5000") },
    { QStringLiteral("низкий"), QStringLiteral("#1f6b42") },
    { QStringLiteral("нет"), QStringLiteral("#4a5163") },
};
// Paler than RISK_BG, since whole texts are read on it; the two lower levels set plain white.
const QMap<QString, QString> ROW_BG = {
    { QStringLiteral("высокий"), QStringLiteral("#fdf1f0") },
    { QStringLiteral("средний"), QStringLiteral("#fffaf0") },
    { QStringLiteral("низкий"), QStringLiteral("#ffffff") },
    { QStringLiteral("нет"), QStringLiteral("#ffffff") },
};
// fill_clauses addresses these columns by position, 0 for the clause with its level and 1 to 4 for
// the texts, and sets their widths by the same numbers. A change of order here has to be made
// there too.
const QStringList CLAUSE_COLUMNS = { QStringLiteral("Пункт"), QStringLiteral("Текущая редакция"),
    QStringLiteral("Правовые риски"), QStringLiteral("Норма"), QStringLiteral("Рекомендуемая редакция") };

namespace {

// The member `key`, null when absent (or `d` is no object).
const Json& member(const Json& d, const char* key)
{
    // Static because callers hold on to the returned reference, which would dangle if it pointed
    // to a local value.
    static const Json none;
    if (!d.is_object())
        return none;
    auto it = d.find(key);
    return it == d.end() ? none : *it;
}

QString text_of(const Json& d, const char* key)
{
    return util::get_string(d, key);
}

// Present and not empty: a non-empty text or list, any other non-null value.
bool given(const Json& v)
{
    if (v.is_null())
        return false;
    if (v.is_string())
        return !v.get_ref<const std::string&>().empty();
    if (v.is_array() || v.is_object())
        return !v.empty();
    // Numbers and booleans end up here, so 0 and false count as given.
    return true;
}

QString grey(const QString& escaped)
{
    // The argument goes into the markup unchanged, so callers pass it through html_escaped first.
    return QStringLiteral(" <span style='color:#6b7487'>(") + escaped + QStringLiteral(")</span>");
}

} // namespace

QString _html_list(const Json& items)
{
    QString out = QStringLiteral("<ul>");
    // Anything but an array gives the bare "<ul></ul>". general_html asks given() first, so an
    // empty array gets neither list nor heading.
    if (items.is_array())
        for (const Json& e : items)
            out += QStringLiteral("<li>") + html_escaped(tasks::review::text(e)) + QStringLiteral("</li>");
    return out + QStringLiteral("</ul>");
}

// A section is appended when its field has content. If `out` is still empty at the end, no section
// applied, and the no-data text is returned instead.
QString general_html(const Json& d)
{
    QString out;
    if (const QString summary = text_of(d, "summary"); !summary.isEmpty()) {
        QString lines;
        // Blank lines are dropped and the others become paragraphs of their own: "A\n\nB" gives
        // two paragraphs, not three.
        for (const QString& line : summary.split(QLatin1Char('\n')))
            if (!util::strip(line).isEmpty())
                lines += QStringLiteral("<p>") + html_escaped(line) + QStringLiteral("</p>");
        out += QStringLiteral("<h3>Краткое резюме</h3>") + lines;
    }
    if (const QString comment = text_of(d, "overall_comment"); !comment.isEmpty())
        out += QStringLiteral("<p><i>") + html_escaped(comment) + QStringLiteral("</i></p>");
    if (const Json& threats = member(d, "key_threats"); given(threats))
        out += QStringLiteral("<h3>Ключевые угрозы</h3>") + _html_list(threats);
    // given() also accepts a non-empty text, which holds no records to loop over, hence the second
    // test.
    if (const Json& missing = member(d, "missing_essential_terms"); given(missing) && missing.is_array()) {
        out += QStringLiteral("<h3>Отсутствующие существенные условия</h3><ul>");
        for (const Json& m : missing) {
            // The item grows in reading order from the parts that are present: the term, the basis
            // in brackets, the explanation after a full stop, and the proposed wording on a new
            // line. An absent part takes its punctuation with it.
            QString item = html_escaped(text_of(m, "term"));
            if (const QString basis = text_of(m, "basis"); !basis.isEmpty())
                item += grey(html_escaped(basis));
            if (const QString why = text_of(m, "explanation"); !why.isEmpty())
                item += QStringLiteral(". ") + html_escaped(why);
            if (const QString proposed = text_of(m, "proposed_text"); !proposed.isEmpty())
                item += QStringLiteral("<br><i>Рекомендуемая редакция:</i> ") + html_escaped(proposed);
            out += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        }
        out += QStringLiteral("</ul>");
    }
    if (const Json& void_terms = member(d, "void_terms"); given(void_terms) && void_terms.is_array()) {
        out += QStringLiteral("<h3>Условия, противоречащие императивным нормам (ст. 168 ГК РФ)</h3><ul>");
        for (const Json& v : void_terms) {
            // Here the explanation comes before the basis, unlike in the section above: "clause:
            // explanation (basis)".
            QString item = QStringLiteral("<b>") + html_escaped(text_of(v, "clause")) + QStringLiteral("</b>");
            if (const QString why = text_of(v, "explanation"); !why.isEmpty())
                item += QStringLiteral(": ") + html_escaped(why);
            if (const QString basis = text_of(v, "basis"); !basis.isEmpty())
                item += grey(html_escaped(basis));
            out += QStringLiteral("<li>") + item + QStringLiteral("</li>");
        }
        out += QStringLiteral("</ul>");
    }
    if (const Json& info = member(d, "missing_info"); given(info))
        out += QStringLiteral("<h3>Нужно уточнить</h3>") + _html_list(info);
    return out.isEmpty() ? analytics_result::NO_DATA_HTML : out;
}

QTableWidget* _table(const QStringList& headers)
{
    // The analyses' table, less their fixed scroll-bar policy: the parties'
    // table may scroll sideways; the clause table turns it off itself.
    QTableWidget* t = analytics_result::_table(headers);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return t;
}

QTableWidgetItem* _item(const QString& text, const QString& bg, const QString& fg, bool bold)
{
    // The analyses' cell, coloured here: a clause row takes a background alone.
    QTableWidgetItem* item = analytics_result::_item(text, std::nullopt, bold);
    if (!bg.isEmpty())
        item->setBackground(QBrush(QColor(bg)));
    if (!fg.isEmpty())
        item->setForeground(QBrush(QColor(fg)));
    return item;
}

} // namespace contract_result

namespace cr = contract_result;

namespace {

// A record's level; "нет" when it has none.
QString level_of(const Json& d, const char* key)
{
    const QString level = util::get_string(d, key);
    return level.isEmpty() ? QStringLiteral("нет") : level;
}

int count_of(const Json& counts, const QString& level)
{
    // The JSON keys are UTF-8, which is what toStdString() produces. A level that is missing or
    // not an integer counts as 0.
    auto it = counts.find(level.toStdString());
    return it != counts.end() && it->is_number_integer() ? it->get<int>() : 0;
}

const Json& list_of(const Json& d, const char* key)
{
    // Shared by all calls that find no array, so callers can loop over the result or take its size
    // without a check. Static for the same reason as in member(): the reference outlives the call.
    static const Json empty = Json::array();
    if (!d.is_object())
        return empty;
    auto it = d.find(key);
    return it != d.end() && it->is_array() ? *it : empty;
}

} // namespace

ContractResultDialog::ContractResultDialog(
    AppContext& context, docx::ReviewResult r, QWidget* parent, tasks::ContractReview* review_runner)
    : QDialog(parent)
    , ctx(context)
    , result(std::move(r))
    , runner(review_runner ? review_runner : context.core->contract_review)
{
    // Captures the runner's pointer and not the dialog, because the job runs on a worker thread.
    // The runner has to outlive the job.
    export_job = [review = runner](std::int64_t task_id) { return review->export_review(task_id); };
    // Taken from the member, since `r` has been moved from by now. The reference points into
    // `result`, and so do the lists taken from it below when the record has them.
    const Json& d = result.data;
    QVBoxLayout* root = dialog_layout(this, QStringLiteral("Результат проверки документа"));
    resize(1180, 780);

    QStringList head { result.title, QStringLiteral("позиция: ") + result.side_label };
    // Added only when present, so that the joined header does not end in a bare separator.
    if (const QString type = util::get_string(d, "contract_type"); !type.isEmpty())
        head << type;
    auto* header = new QLabel(head.join(QStringLiteral(" · ")));
    header->setObjectName(QStringLiteral("PageHint"));
    header->setWordWrap(true);
    root->addWidget(header);

    const QString level = level_of(d, "overall_risk");
    const Json counts = tasks::count_risks(d);
    risk = new QLabel(QStringLiteral("Общий уровень юридического риска: ") + util::upper(level));
    risk->setStyleSheet(QStringLiteral("background:") + cr::RISK_BG.value(level) + QStringLiteral("; color:")
        + cr::RISK_FG.value(level)
        + QStringLiteral("; border-radius:8px; padding:8px 12px; font-weight:600; font-size:11pt;"));
    risk->setAccessibleName(QStringLiteral("Общий уровень риска"));
    const Json& clause_list = list_of(d, "clauses");
    auto* counts_line = new QLabel(QStringLiteral("Пунктов разобрано: %1 · высокий риск: %2 · средний: %3 · низкий: %4")
                                       .arg(clause_list.size())
                                       .arg(count_of(counts, QStringLiteral("высокий")))
                                       .arg(count_of(counts, QStringLiteral("средний")))
                                       .arg(count_of(counts, QStringLiteral("низкий"))));
    counts_line->setObjectName(QStringLiteral("PageHint"));
    auto* chip_row = new QHBoxLayout;
    chip_row->addWidget(risk);
    chip_row->addWidget(counts_line, 1);
    root->addLayout(chip_row);

    notice = new Banner(docx::AI_NOTICE, QStringLiteral("warn"));
    root->addWidget(notice);
    if (!result.warnings.isEmpty())
        root->addWidget(new Banner(result.warnings.join(QLatin1Char('\n')), QStringLiteral("warn")));

    tabs = new QTabWidget;
    general = new QTextBrowser;
    // A click on a link would otherwise make the browser load its target in place of the sections.
    general->setOpenLinks(false);
    general->setHtml(cr::general_html(d));
    tabs->addTab(general, QStringLiteral("Общие риски"));
    parties = cr::_table({ QStringLiteral("Сторона"), QStringLiteral("Уровень риска"), QStringLiteral("Оценка") });
    // The table is filled before its tab is added because the tab's title shows the row count; the
    // clause table below follows the same order.
    fill_parties(list_of(d, "parties_risk"));
    tabs->addTab(parties, QStringLiteral("Баланс рисков сторон (%1)").arg(parties->rowCount()));
    clauses = cr::_table(cr::CLAUSE_COLUMNS);
    fill_clauses(clause_list);
    tabs->addTab(clauses, QStringLiteral("Постатейный анализ (%1)").arg(clauses->rowCount()));
    root->addWidget(tabs, 1);

    export_banner = new Banner(QString(), QStringLiteral("info"));
    // After an export the banner lists file paths, and this lets the user select and copy them.
    export_banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    export_banner->hide();
    root->addWidget(export_banner);

    btn_copy = button(QStringLiteral("&Копировать"), [this] { copy(); });
    btn_export = button(QStringLiteral("Выгрузить в &Word"), Primary, [this] { export_word(); });
    btn_close = button(QStringLiteral("&Закрыть"), [this] { accept(); });
    root->addLayout(hrow({ btn_copy, nullptr, btn_export, btn_close }));

    // Tabs are numbered in the order they were added, so 2 is the clause table. A review without
    // clauses opens on the general risks.
    tabs->setCurrentIndex(clause_list.empty() ? 0 : 2);
}

void ContractResultDialog::fill_parties(const Json& list)
{
    for (const Json& p : list) {
        const int row = parties->rowCount();
        parties->insertRow(row);
        const QString level = level_of(p, "risk_level");
        parties->setItem(row, 0, cr::_item(util::get_string(p, "party"), {}, {}, true));
        parties->setItem(row, 1, cr::_item(level, cr::RISK_BG.value(level), cr::RISK_FG.value(level), true));
        parties->setItem(row, 2, cr::_item(util::get_string(p, "assessment")));
    }
    QHeaderView* h = parties->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Interactive);
    parties->setColumnWidth(0, 260);
    h->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(2, QHeaderView::Stretch);
    // Comes last because the height of a wrapped cell depends on the column widths set above.
    parties->resizeRowsToContents();
}

void ContractResultDialog::fill_clauses(const Json& list)
{
    // All rows are created at once and filled by index. Their heights are left to the refit
    // passes, as fitting a long table here would delay the window.
    clauses->setRowCount(static_cast<int>(list.size()));
    int row = 0;
    for (const Json& c : list) {
        const QString level = level_of(c, "risk_level");
        const QString row_bg = cr::ROW_BG.value(level);
        QString label = util::get_string(c, "clause");
        if (label.isEmpty())
            label = QStringLiteral("—");
        // The first cell holds two lines, for example "3.1" above "риск: высокий", and takes the
        // strong colours of the level; the other cells of the row get the pale row_bg.
        clauses->setItem(row, 0,
            cr::_item(
                label + QStringLiteral("\nриск: ") + level, cr::RISK_BG.value(level), cr::RISK_FG.value(level), true));
        QString risk_text = util::get_string(c, "risk");
        // The practice note shares the risk column. The blank line before it is added only when
        // there is a risk text to separate it from.
        if (const QString practice = util::get_string(c, "practice_note"); !practice.isEmpty())
            risk_text
                += (risk_text.isEmpty() ? QString() : QStringLiteral("\n\n")) + QStringLiteral("Практика: ") + practice;
        const QString cells[] = { util::get_string(c, "current_text"), risk_text, util::get_string(c, "legal_basis"),
            util::get_string(c, "proposed_text") };
        // Column 0 has been set already and has no entry in `cells`, hence the shift by one:
        // column 3, the legal basis, is cells[2].
        for (int col = 1; col <= 4; ++col)
            clauses->setItem(row, col, cr::_item(cells[col - 1], row_bg));
        ++row;
    }
    QHeaderView* h = clauses->horizontalHeader();
    // These three share the width that columns 0 and 3 leave, which start at 120 + 160 = 280
    // pixels and can be dragged by the user.
    for (int col : { 1, 2, 4 })
        h->setSectionResizeMode(col, QHeaderView::Stretch);
    for (int col : { 0, 3 })
        h->setSectionResizeMode(col, QHeaderView::Interactive);
    clauses->setColumnWidth(0, 120);
    clauses->setColumnWidth(3, 160);
    clauses->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    refit_timer_ = new QTimer(this);
    refit_timer_->setSingleShot(true);
    // An interval of 0 fires when control is back in the event loop, so painting and input get
    // their turn between passes.
    refit_timer_->setInterval(0);
    connect(refit_timer_, &QTimer::timeout, this, [this] { _refit_pass(); });
    schedule_refit();
    // Connected after the initial widths, so that setting them does not come through here. Later
    // changes do, be it a dragged column or the stretched ones following the window's size.
    connect(h, &QHeaderView::sectionResized, this, [this] { schedule_refit(); });
}

void ContractResultDialog::schedule_refit()
{
    // Progress of a run under way is thrown away, because heights fitted to the old widths no
    // longer hold. Starting a timer that is already running restarts it, so several calls in one
    // turn lead to a single pass.
    fitted_.assign(static_cast<std::size_t>(clauses->rowCount()), false);
    refit_next_ = 0;
    refit_left_ = clauses->rowCount();
    // With no rows the timer stays idle and refitting() stays false.
    if (refit_left_ > 0)
        refit_timer_->start();
}

void ContractResultDialog::_refit_pass()
{
    // Fitting all rows at once costs several frames for a long contract: the
    // rows on screen come first, the others follow a chunk per turn, and the
    // rows above the view keep the view where it is.
    const int n = clauses->rowCount();
    // fitted_ has one flag per row as counted by schedule_refit. If the row count has changed
    // since, the indices below could run past its end.
    if (refit_left_ <= 0 || static_cast<int>(fitted_.size()) != n)
        return;
    // The row at the upper edge of the view, or -1 when there is none there.
    const int top = clauses->rowAt(0);
    int shift = 0;
    auto fit = [&](int row) {
        // The visible rows and the chunk below can overlap; skipping a fitted row keeps
        // refit_left_ falling by exactly one per row.
        if (fitted_[static_cast<std::size_t>(row)])
            return;
        const int before = clauses->rowHeight(row);
        clauses->resizeRowToContents(row);
        // A row above the view pushes the visible ones down as it grows. Two such rows going from
        // 30 to 90 and from 30 to 50 make a shift of 80, which is added to the scroll bar's value
        // once the pass is through.
        if (top >= 0 && row < top)
            shift += clauses->rowHeight(row) - before;
        fitted_[static_cast<std::size_t>(row)] = true;
        --refit_left_;
    };
    // The position is asked anew for each row, since fitting a row moves those below it. In a view
    // 600 high, starting at a row's upper edge, rows that grow to 200 stop the loop after three.
    if (top >= 0)
        for (int row = top; row < n && clauses->rowViewportPosition(row) < clauses->viewport()->height(); ++row)
            fit(row);
    // refit_next_ keeps its place between passes, and rows fitted already do not use up the chunk.
    // With 100 rows, the first 5 on screen and a chunk of 32, the first pass fits 5 + 32 = 37
    // rows, the second 32 and the third the last 31, provided the view stays put.
    for (int done = 0; refit_left_ > 0 && done < REFIT_CHUNK && refit_next_ < n; ++refit_next_)
        if (!fitted_[static_cast<std::size_t>(refit_next_)]) {
            fit(refit_next_);
            ++done;
        }
    if (shift != 0)
        clauses->verticalScrollBar()->setValue(clauses->verticalScrollBar()->value() + shift);
    if (refit_left_ > 0)
        refit_timer_->start();
}

void ContractResultDialog::copy()
{
    QGuiApplication::clipboard()->setText(tasks::review_as_text(result));
}

void ContractResultDialog::export_word()
{
    // Prevents a second export while one is running; both callbacks enable the button again.
    btn_export->setEnabled(false);
    export_banner->show_text(QStringLiteral("Формирование документов Word…"), QStringLiteral("info"));
    // Set before the call, so that a deferred deletion arriving from here on is held back until
    // settle_export.
    exporting_ = true;
    // event() holds back deleteLater() but not a direct delete, such as a parent destroying its
    // children. The pointer is null after that, and the callbacks then do nothing.
    QPointer<ContractResultDialog> self(this);
    // The job and the task id are copied into the closure, so the worker does not reach into the
    // dialog.
    ctx.call([job = export_job, id = result.task_id] { return job(id); },
        [self](tasks::ExportResult r) {
            if (self)
                self->_exported(r);
        },
        [self](std::exception_ptr e) {
            if (self)
                self->_export_failed(e);
        });
}

void ContractResultDialog::_exported(const tasks::ExportResult& r)
{
    export_result = r;
    btn_export->setEnabled(true);
    QStringList lines { QStringLiteral("Отчёт о проверке: ") + util::path_to_qstring(r.report) };
    // The figure adds replaced and inserted wordings: 3 applied and 2 inserted show as 5.
    for (const tasks::ExportedCopy& copy : r.redlines)
        lines << QStringLiteral("Договор с правками в режиме рецензирования (%1 испр.): ")
                     .arg(copy.applied.size() + copy.inserted.size())
                + util::path_to_qstring(copy.path);
    if (r.redlines.empty())
        lines << QStringLiteral("Правки в режиме рецензирования не сформированы: в ответе нет рекомендуемых редакций "
                                "или текст пунктов не найден в документе.");
    if (!r.not_found.isEmpty())
        lines << QStringLiteral("Не найдены в тексте договора (внесите вручную): ")
                + r.not_found.join(QStringLiteral("; "));
    export_banner->show_text(lines.join(QLatin1Char('\n')), QStringLiteral("info"));
    emit exported(r);
    if (auto_open) {
        try {
            // The first contract copy with tracked edits is opened; the report takes its place
            // when no copy was made.
            open_file(util::path_to_qstring(r.redlines.empty() ? r.report : r.redlines.front().path));
        } catch (const OpenFileError&) {
            // The banner lists the paths.
        }
    }
    // Comes last because it may set the deletion of this dialog going.
    settle_export();
}

void ContractResultDialog::_export_failed(const std::exception_ptr& error)
{
    btn_export->setEnabled(true);
    export_banner->show_text(
        QStringLiteral("Не удалось выгрузить в Word. ") + error_text(error), QStringLiteral("danger"));
    // Needed on failure as well: otherwise exporting_ would stay true, and a deletion held back by
    // event() would not be made good.
    settle_export();
}

void ContractResultDialog::settle_export()
{
    // From here on event() lets a deferred deletion through again.
    exporting_ = false;
    if (delete_pending_) {
        delete_pending_ = false;
        // Qt drops a second deleteLater() of one object while any event of
        // it is still queued (a banner's repaint, say), so the deferred
        // deletion goes through an object of its own, with the same timing.
        auto* reaper = new QObject(QCoreApplication::instance());
        // The dialog is deleted while the reaper is being destroyed. If it is gone by then, the
        // guarded pointer is null and the delete does nothing.
        connect(reaper, &QObject::destroyed, [self = QPointer<ContractResultDialog>(this)] { delete self.data(); });
        reaper->deleteLater();
    }
}

bool ContractResultDialog::event(QEvent* e)
{
    // deleteLater() arrives as this event, and QObject::event() would delete the dialog on it.
    // Returning true without calling the base class uses the event up, so the flag is what remains
    // of the request. Other events pass through, so the window can still be closed and hidden
    // meanwhile.
    if (e->type() == QEvent::DeferredDelete && exporting_) {
        delete_pending_ = true;
        return true;
    }
    return QDialog::event(e);
}

} // namespace verdolina::ui
