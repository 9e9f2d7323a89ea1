// The panel's construction, its button rules, the case binding, the search
// and the result list.
#include "ui/pages/practice/practice_panel.h"

#include "expert_mode/expert_mode.h"
#include "practice/query.h"
#include "ui/app_context.h"
#include "ui/errors.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/pages/practice/act_card.h"
#include "ui/pages/practice/common.h"
#include "ui/practice/rank_tasks.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "util/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace verdolina::ui {

using practice::Act;
using practice_ui::_wrap;

namespace {

// A null variant is the mark of the "no case" entry in the picker, so it becomes nullopt and not
// id 0.
std::optional<std::int64_t> data_id(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<std::int64_t>(v.toLongLong());
}

// The "any" entries of the filter boxes carry a null variant, which turns into an unset filter
// here.
std::optional<QString> data_text(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

// Scrolls vertically only: the widget is resized to the width of the area. The area takes
// ownership of the widget.
QScrollArea* plain_scroll(QWidget* widget)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(widget);
    return area;
}

} // namespace

PracticePanel::PracticePanel(AppContext& context, bool with_case_picker, QWidget* parent)
    : QWidget(parent)
    , ctx(context)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    // Without a picker case_pick stays unset, and reload_cases() returns at once. The case then
    // comes from the host through set_case().
    if (with_case_picker) {
        case_pick = fit_combo(new QComboBox);
        case_pick->setAccessibleName(QStringLiteral("Дело"));
        connect(case_pick, &QComboBox::currentIndexChanged, this, [this](int i) { _case_picked(i); });
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Дело:")));
        row->addWidget(case_pick, 1);
        outer->addLayout(row);
    }

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);

    // The left column: the query and the filters.
    auto* left = new QFrame;
    left->setObjectName(QStringLiteral("Card"));
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(14, 12, 14, 12);
    ll->setSpacing(8);
    btn_from_case = button(QStringLiteral("Сформировать из дела"), [this] { fill_default_query(); });
    btn_from_case->setToolTip(QStringLiteral("Запрос из предмета спора и цели дела (обезличенный)"));
    ll->addLayout(hrow({ section(QStringLiteral("Запрос")), nullptr, btn_from_case }));
    query = new QPlainTextEdit;
    query->setTabChangesFocus(true);
    query->setAccessibleName(QStringLiteral("Запрос"));
    query->setPlaceholderText(QStringLiteral("Что искать: предмет спора, правовой вопрос, норма…"));
    query->setFixedHeight(84);
    ll->addWidget(query);
    query_hint = _wrap(QStringLiteral("Обезличен; поправьте при необходимости. Перед отправкой текст ещё раз "
                                      "проверяется на персональные данные."),
        QStringLiteral("PageHint"));
    ll->addWidget(query_hint);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    procedure = new QComboBox;
    procedure->setAccessibleName(QStringLiteral("Процедура"));
    // The empty variant means no restriction; filters() reads it as nullopt.
    procedure->addItem(QStringLiteral("Любая"), QVariant());
    for (const QString& code : practice::PROCEDURES)
        procedure->addItem(code, code);
    form->addRow(QStringLiteral("Про&цедура:"), procedure);
    level = new QComboBox;
    level->setAccessibleName(QStringLiteral("Уровень суда"));
    level->addItem(QStringLiteral("Любой"), QVariant());
    for (const auto& [key, name] : practice::COURT_LEVELS)
        level->addItem(name, key);
    form->addRow(QStringLiteral("&Уровень суда:"), level);
    use_date = new QCheckBox(QStringLiteral("не ранее"));
    date_from = new DateField;
    date_from->setCalendarPopup(true);
    date_from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Five years back is only a suggestion. The field starts disabled, and filters() ignores its
    // value until the box is ticked.
    date_from->setDate(QDate::currentDate().addYears(-5));
    date_from->setEnabled(false);
    connect(use_date, &QCheckBox::toggled, date_from, &QWidget::setEnabled);
    form->addRow(QStringLiteral("Дата акта:"), hrow({ use_date, date_from }, false, true));
    ll->addLayout(form);
    only_verified = new QCheckBox(QStringLiteral("Только проверенные"));
    only_verified->setToolTip(QStringLiteral("Без актов, загруженных пользователями (не сверены с сайтом суда)"));
    ll->addWidget(only_verified);
    btn_search = button(QStringLiteral("&Найти практику"), Primary, [this] { search(); });
    btn_add = button(QStringLiteral("Добавить &акт…"), [this] { add_act(); });
    btn_add->setToolTip(
        QStringLiteral("Акт, скачанный с сайта суда (kad.arbitr.ru, ГАС «Правосудие»): файл или текст"));
    ll->addLayout(hrow({ btn_search, nullptr, btn_add }));
    ll->addStretch(1);
    QScrollArea* left_scroll = plain_scroll(left);
    left_scroll->setMinimumWidth(280);
    left_scroll->setMaximumWidth(400);
    splitter->addWidget(left_scroll);

    // The right column: the status line, the cards and their buttons.
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(8);
    status = new Banner(START_TEXT, QStringLiteral("info"));
    rl->addWidget(status);
    results = new QWidget;
    results_lay = new QVBoxLayout(results);
    results_lay->setContentsMargins(0, 0, 6, 0);
    results_lay->setSpacing(8);
    // The stretch stays last and keeps the cards at the top. show_acts() inserts each card by
    // index in front of it.
    results_lay->addStretch(1);
    scroll = plain_scroll(results);
    rl->addWidget(scroll, 1);
    btn_check_all = button(QStringLiteral("Отметить все"), [this] { check_all(); });
    btn_rank = button(QStringLiteral("Проанализировать &применимость"), Primary, [this] { analyze(); });
    rl->addLayout(hrow({ btn_check_all, nullptr, btn_rank }));
    btn_rank_expert = expert_ui::expert_button(&ctx.db(), [this] { analyze_expert(); });
    btn_save = button(QStringLiteral("&Сохранить в дело"), [this] { save_checked(); });
    rl->addLayout(hrow({ btn_rank_expert, nullptr, btn_save }));
    splitter->addWidget(right);
    // Extra width goes to the results, while the query column stays between its fixed limits.
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);

    // The case's saved practice, across the whole width.
    saved_box = new QWidget;
    auto* sl = new QVBoxLayout(saved_box);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(6);
    sl->addWidget(section(QStringLiteral("Практика дела")));
    saved_hint = _wrap(QStringLiteral("Сохранённые акты передаются нейромодулю вместе с данными дела при подготовке "
                                      "процессуальных документов и аналитики."),
        QStringLiteral("PageHint"));
    sl->addWidget(saved_hint);
    table = make_table({ QStringLiteral("Акт"), QStringLiteral("Суд"), QStringLiteral("Дата"),
                           QStringLiteral("Релевантность"), QStringLiteral("Источник") },
        0);
    table->setMinimumHeight(90);
    table->setMaximumHeight(150);
    sl->addWidget(table, 1);
    btn_saved_open = button(QStringLiteral("Открыть первоисточник"), [this] { open_saved(); });
    btn_saved_copy = button(QStringLiteral("Копировать выжимку"), [this] { copy_saved(); });
    btn_saved_del = button(QStringLiteral("Удалить из дела"), [this] { delete_saved(); });
    sl->addLayout(hrow({ btn_saved_open, btn_saved_copy, nullptr, btn_saved_del }));
    outer->addWidget(saved_box, 0);

    // Created once and shared: add_act() hands this flow to each dialog it opens, and a send bound
    // to it can finish after its dialog has closed.
    make_upload_flow();
    connect(&ctx, &AppContext::task_settled, this, [this](const tasks::Task& t) { _task_settled(t); });
    connect(&ctx, &AppContext::progress, this, [this](const tasks::ProgressEvent& ev) { _progress(ev); });
    // Needs every button and the saved box to exist, so it comes last.
    _update_buttons();
}

// --- shared state ---

void PracticePanel::_update_buttons()
{
    // The whole button state is worked out from three facts: whether there are cards, whether a
    // request is running and whether a case is bound. Call this after changing any of them. Saving
    // does not depend on busy, so shown cards can be saved during a search.
    const bool any = !cards.empty();
    btn_check_all->setEnabled(!busy && any);
    btn_rank->setEnabled(!busy && any);
    // Read from the database at each update, so a change of expert mode shows up the next time
    // this runs.
    btn_rank_expert->setVisible(expert_mode::is_enabled(ctx.db()));
    btn_rank_expert->setEnabled(!busy && any);
    btn_save->setEnabled(any && bound());
    btn_save->setToolTip(bound() ? QString() : QStringLiteral("Выберите дело, чтобы сохранять в него практику"));
    saved_box->setVisible(bound());
    btn_search->setEnabled(!busy);
}

// Deletion is put off to the event loop, so the cards are taken out of the layout and hidden first
// to vanish at once. The acts list is not touched; clear_results() and show_acts() handle it
// themselves.
void PracticePanel::drop_cards()
{
    for (ActCard* card : cards) {
        results_lay->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    cards.clear();
}

void PracticePanel::clear_results()
{
    drop_cards();
    acts.clear();
    status->show_text(START_TEXT, QStringLiteral("info"));
}

// --- binding ---

void PracticePanel::set_case(std::optional<std::int64_t> new_id, bool fill_query)
{
    // Compared before the member is overwritten. Binding the same case again, as a reload of the
    // tab may do, therefore keeps the results and the typed query.
    const bool changed = new_id != case_id;
    case_id = new_id;
    if (changed) {
        clear_results();
        // The old query was written for another case. With fill_query off it is kept.
        if (fill_query)
            query->clear();
    }
    // The case's procedure presets the filter once, when the case is bound.
    if (const auto row = changed && bound() ? repo::get_case(ctx.db(), *case_id) : std::nullopt) {
        const QString proc = row->opt_text("procedure").value_or(QString());
        // An unknown or missing procedure leaves the filter as it was. For a known one, findData()
        // gives -1 if the box lacks it, and max() turns that into entry 0, the unrestricted one.
        if (practice::PROCEDURES.contains(proc))
            procedure->setCurrentIndex(std::max(0, procedure->findData(proc)));
    }
    btn_from_case->setVisible(bound());
    query_hint->setVisible(bound());
    // Fills only an empty field, so a query the user typed for the same case is not overwritten.
    if (fill_query && bound() && util::strip(query->toPlainText()).isEmpty())
        fill_default_query();
    // Runs even when the case did not change, so acts stored meanwhile appear in the table.
    reload_saved();
    _update_buttons();
}

void PracticePanel::reload_cases()
{
    if (!case_pick)
        return;
    // Must be read before the list is cleared, as it is the only record here of which entry was
    // selected.
    const std::optional<std::int64_t> remembered = data_id(case_pick->currentData());
    {
        // Clearing and refilling would otherwise emit currentIndexChanged, and _case_picked()
        // would unbind the case and drop the results in the middle of the refresh.
        const QSignalBlocker block(case_pick);
        case_pick->clear();
        case_pick->addItem(QStringLiteral("Без привязки к делу"), QVariant());
        // Entry 0, no case, is the fallback when the remembered id is gone. With case 7 remembered
        // and rows 3, 7, 9, the box holds three entries once 7 is added, so pick becomes 2.
        int pick = 0;
        for (const repo::CaseRow& row : repo::list_cases(ctx.db())) {
            QString text = row.title;
            if (!row.parties.isEmpty())
                text += QStringLiteral(" — ") + row.parties;
            case_pick->addItem(text, qint64(row.id));
            if (remembered && row.id == *remembered)
                pick = case_pick->count() - 1;
        }
        case_pick->setCurrentIndex(pick);
    }
    // A bound case the list no longer holds (deleted or archived) is let go,
    // so nothing is saved into it out of sight.
    if (bound() && case_pick->findData(qint64(*case_id)) < 0)
        set_case(std::nullopt);
}

void PracticePanel::_case_picked(int)
{
    // Runs when the selection changes outside the blocked refill. The index argument is not
    // needed, because the item data already says which case is meant.
    set_case(data_id(case_pick->currentData()));
}

void PracticePanel::fill_default_query()
{
    if (!bound())
        return;
    // The id is copied for two uses: the job works on it without reading the panel, and the reply
    // is compared with it.
    const std::optional<std::int64_t> cid = case_id;
    tasks::FolderAnalysis* fa = ctx.core->folder_analysis;
    ctx.bridge->submit_to(
        this,
        [fa, cid] { return practice::default_query(*fa, cid); },
        [this, cid](QString text) {
            // The user may have switched cases while the query was being prepared. A text made for
            // the old case is then dropped; otherwise it replaces whatever the field holds.
            if (case_id == cid)
                query->setPlainText(text);
        },
        [this](std::exception_ptr e) { status->show_text(error_text(e), QStringLiteral("danger")); });
}

// --- search ---

PracticeFilters PracticePanel::filters() const
{
    PracticeFilters f;
    f.procedure = data_text(procedure->currentData());
    f.court_level = data_text(level->currentData());
    // The date is sent only when the box is ticked, in year-month-day order and not in the display
    // format.
    if (use_date->isChecked())
        f.date_from = date_from->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The check box asks the opposite question, so its state is inverted.
    f.include_unverified = !only_verified->isChecked();
    return f;
}

// Starts a chain of two background steps. The query is first prepared against personal data, then
// _query_ready() either stops for the user's approval or sends it, and _found() shows the answer.
// Failures of either step go to _search_failed().
void PracticePanel::search()
{
    const QString text = util::strip(query->toPlainText());
    // Counts code points of the trimmed text, so a character stored as two UTF-16 units counts
    // once and surrounding spaces do not count.
    if (util::code_points(text) < practice::QUERY_MIN) {
        msg::warn(this, QStringLiteral("Опишите, какую практику искать: предмет спора, правовой вопрос или норму."));
        return;
    }
    tasks::FolderAnalysis* fa = ctx.core->folder_analysis;
    // The case and the filters are fixed at the press of the button. Filter changes made while the
    // query is prepared apply to the next search.
    const std::optional<std::int64_t> cid = case_id;
    const PracticeFilters flt = filters();
    // Stays set across both background steps. Every way out of them has to clear it, or the search
    // button would remain disabled.
    busy = true;
    _update_buttons();
    status->show_text(QStringLiteral("Проверяем запрос на персональные данные…"), QStringLiteral("info"));
    ctx.bridge->submit_to(
        this,
        [fa, cid, text] { return practice::prepare_query(*fa, cid, text); },
        [this, cid, text, flt](QString q) { _query_ready(cid, text, q, flt); },
        [this](std::exception_ptr e) { _search_failed(e); });
}

void PracticePanel::_query_ready(
    std::optional<std::int64_t> cid, const QString& text, const QString& q, const PracticeFilters& flt)
{
    // The case was switched meanwhile, so the prepared query belongs to the old one and nothing is
    // sent. The status line is left alone, since set_case() has already reset it.
    if (cid != case_id) {
        busy = false;
        _update_buttons();
        return;
    }
    // Applies the harmless changes, collapsed whitespace and the length limit, to the user's own
    // text: "a  b" on one line and "c" on the next become "a b c". If the prepared query still
    // differs, something was replaced, and the user must see it before it leaves the computer.
    const QString expected = util::left_code_points(util::split_ws(text).join(u' '), practice::QUERY_MAX);
    if (q != expected) {
        busy = false;
        // The search stops here with the changed query in the field. Pressing the button again
        // prepares that text, and if nothing more is replaced the request goes out.
        query->setPlainText(q);
        status->show_text(QStringLiteral("Запрос обезличен: персональные данные заменены условными обозначениями. "
                                         "Проверьте текст в поле «Запрос» — именно он уйдёт на сервер — и нажмите "
                                         "«Найти практику» ещё раз."),
            QStringLiteral("warn"));
        _update_buttons();
        return;
    }
    status->show_text(QStringLiteral("Ищем практику…"), QStringLiteral("info"));
    api::WorkerClient* client = ctx.core->client.get();
    api::PracticeQuery pq;
    pq.query = q;
    pq.procedure = flt.procedure;
    pq.court_level = flt.court_level;
    pq.date_from = flt.date_from;
    pq.limit = 20;
    pq.include_unverified = flt.include_unverified;
    ctx.bridge->submit_to(
        this, io_job([client, pq](std::stop_token stop) {
            // The query travels back with the answer, so _found() knows what was actually sent
            // even if the field has been edited since.
            return std::pair<QString, std::optional<util::Json>>(pq.query, client->practice_search(pq, stop));
        }),
        [this, cid](std::pair<QString, std::optional<util::Json>> value) { _found(value, cid); },
        [this](std::exception_ptr e) { _search_failed(e); });
}

void PracticePanel::_found(const std::pair<QString, std::optional<util::Json>>& value, std::optional<std::int64_t> cid)
{
    // Cleared before the case test, so an answer for a case no longer bound still frees the
    // buttons.
    busy = false;
    if (cid != case_id) {
        _update_buttons();
        return;
    }
    const auto& [q, data] = value;
    sent_query = q;
    // Puts the sent wording back into the field, so the text above the results is the one they
    // answer.
    if (util::strip(query->toPlainText()) != q)
        query->setPlainText(q);
    // Cleared first, so the source of an earlier search cannot be shown with this one. A reply
    // that is not an object, or has no item array, gives an empty list and ends in the "nothing
    // found" message.
    source.clear();
    std::vector<Act> found;
    if (data && data->is_object()) {
        auto s = data->find("source");
        if (s != data->end() && s->is_string())
            source = QString::fromStdString(s->get<std::string>());
        auto items = data->find("items");
        if (items != data->end() && items->is_array())
            for (const util::Json& item : *items)
                if (item.is_object())
                    found.push_back(Act::from_dict(item));
    }
    show_acts(found);
    if (!found.empty())
        status->show_text(QStringLiteral("Найдено актов: ") + QString::number(found.size())
                + QStringLiteral(". Источник: ")
                + (source.isEmpty() ? QStringLiteral("индекс судебной практики") : source)
                + QStringLiteral(". Отметьте актуальные и нажмите «Проанализировать применимость»."),
            QStringLiteral("info"));
    else
        status->show_text(QStringLiteral("По запросу ничего не найдено. Измените формулировку или ослабьте фильтры."),
            QStringLiteral("warn"));
    _update_buttons();
}

void PracticePanel::_search_failed(const std::exception_ptr& exc)
{
    // Serves both steps of the search. Cards already on the screen stay, because a failure changes
    // only the status line and the buttons.
    busy = false;
    _update_buttons();
    status->show_text(error_message(exc), QStringLiteral("danger"));
}

QString PracticePanel::error_message(const std::exception_ptr& exc)
{
    return practice_ui::error_message(exc);
}

// --- result list ---

Restore PracticePanel::restorer() const
{
    // With no practice service the function returned hands each text back unchanged, so the cards
    // need no special case.
    if (ctx.practice)
        return ctx.practice->restorer(case_id);
    return [](const QString& s) { return s; };
}

// Replaces all the cards and keeps cards and acts in the same order, that of sort_acts(). The
// optional set holds ids of acts to tick again; without it every card starts unticked.
void PracticePanel::show_acts(const std::vector<Act>& given, const std::optional<std::set<QString>>& checked)
{
    drop_cards();
    acts = practice::sort_acts(given);
    const Restore restore = restorer();
    for (std::size_t i = 0; i < acts.size(); ++i) {
        auto* card = new ActCard(acts[i], restore);
        card->check->setChecked(checked && checked->count(acts[i].id));
        // Inserting at i places the card after those already added and before the trailing
        // stretch.
        results_lay->insertWidget(int(i), card);
        cards.push_back(card);
    }
    // A new list starts at the top, whatever position the previous one was scrolled to.
    scroll->verticalScrollBar()->setValue(0);
    _update_buttons();
}

// Returns copies in display order, so the result stays usable after the cards are dropped.
std::vector<Act> PracticePanel::checked_acts() const
{
    std::vector<Act> out;
    for (const ActCard* card : cards)
        if (card->check->isChecked())
            out.push_back(card->act);
    return out;
}

void PracticePanel::check_all()
{
    // Acts as a toggle: with two of three cards ticked the first press ticks all three, and the
    // next one unticks them. With no cards the test is true and the loop does nothing.
    const bool all = std::all_of(cards.begin(), cards.end(), [](const ActCard* c) { return c->check->isChecked(); });
    for (ActCard* card : cards)
        card->check->setChecked(!all);
}

} // namespace verdolina::ui
