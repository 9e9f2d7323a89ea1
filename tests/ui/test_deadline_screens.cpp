// The deadline screens over a real register: the shared calendar and its
// cache, the deadline table, the done and delete actions, the case card's
// «Сроки» tab, the calendar page (filter, month grid, day clicks, import)
// and the manual-deadline dialog.
#include "deadline_fixture.h"
#include "storage/atomic_file.h"
#include "ui/deadlines_ui.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/deadline.h"
#include "ui/pages/calendar_page.h"
#include "ui/pages/case_card.h"
#include "ui/widgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <fstream>

using namespace verdolina;
using namespace verdolina::ui;
namespace vt = verdolina::testing;

namespace {

// Adds file writing and colour reads to the fixture, which supplies the context, the database, a
// fixed today and the recorded questions and messages. The expected texts pin that day to
// 10.03.2025: today minus 2 is shown as 08.03.2025 and today plus 2 as 12.03.2025, so literal
// dates below depend on it.
struct Screens : vt::DeadlineUi {
    // The temporary stream closes at the end of the statement, so the bytes can be read by the
    // very next call. Binary mode matters for the import test, which writes a byte order mark and
    // bytes that are not valid text.
    void write(const std::filesystem::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Asks the production code for the path, so a test writes exactly where calendar() looks.
    std::filesystem::path user_file() { return deadlines_ui::user_calendar_path(*ctx); }
    // Reads the format set for this one date. A date without a format would give black, #000000,
    // so an expected #1d2433 shows that the page painted the day itself.
    static QString color_of(QCalendarWidget* grid, const QDate& d)
    {
        return grid->dateTextFormat(d).foreground().color().name();
    }
    static QString bg_of(QCalendarWidget* grid, const QDate& d)
    {
        return grid->dateTextFormat(d).background().color().name();
    }
};

QStringList cells(const DeadlineTable& t, int col)
{
    QStringList out;
    for (int r = 0; r < t.row_count(); ++r)
        out << t.cell(r, col);
    return out;
}

// Reaches past the shown text to the other roles of a cell: font, brush and tooltip.
QVariant at(const DeadlineTable& t, int row, int col, int role)
{
    return t.table->model()->index(row, col).data(role);
}

// The key takes the title's bytes one by one, so different titles give different keys. The basis
// starts with a small letter on purpose: the capital seen later in the tooltip and the detail line
// must come from the table. Case id 5 is what open_case has to carry.
deadlines::Deadline make(const char* title, const QDate& due, bool check = false)
{
    deadlines::Deadline d;
    d.key = QString::fromLatin1(title);
    d.title = QString::fromUtf8(title);
    d.due = due;
    d.basis = QStringLiteral("ч. 1 ст. 1");
    d.case_id = 5;
    d.case_title = QStringLiteral("Поставка");
    d.check = check;
    return d;
}

} // namespace

TEST_F(Screens, TheCalendarIsReadAgainOnlyWhenTheUserFileChanges)
{
    const auto first = deadlines_ui::calendar(*ctx);
    // Compares the pointers, not the contents: an equal calendar parsed a second time would fail
    // here.
    EXPECT_EQ(deadlines_ui::calendar(*ctx), first);
    EXPECT_FALSE(first->years.count(2030));
    write(user_file(), R"({"years": {"2030": {"holidays": ["2030-03-11"]}}})");
    const auto second = deadlines_ui::calendar(*ctx);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->years.count(2030));
    // Rewritten at once: same second, different size or time in nanoseconds.
    write(user_file(), R"({"years": {"2031": {}}})");
    const auto third = deadlines_ui::calendar(*ctx);
    EXPECT_TRUE(third->years.count(2031));
    // Each load starts from the built-in years again. Years from an earlier user file must not
    // pile up, so 2030 goes when the file names 2031 instead.
    EXPECT_FALSE(third->years.count(2030));
    std::filesystem::remove(user_file());
    // A file that disappears counts as a change too, and the built-in years remain.
    const auto fourth = deadlines_ui::calendar(*ctx);
    EXPECT_FALSE(fourth->years.count(2031));
    EXPECT_TRUE(fourth->years.count(2025));
}

TEST_F(Screens, StatusLineLeftTextAndSoonDays)
{
    using deadlines::ProdCalendar;
    // Builds a calendar from one text with nothing beneath it, so the years in the status line
    // come from that text alone.
    const auto cal_of = [](const char* text) { return ProdCalendar::from_data({ util::Json::parse(text) }); };
    EXPECT_EQ(deadlines_ui::calendar_status(*deadlines_ui::calendar(*ctx)),
        QStringLiteral("Производственный календарь РФ: 2024–2026. С 2027 года календарь не подтверждён: учитываются "
                       "праздники ст. 112 ТК РФ."));
    EXPECT_EQ(deadlines_ui::calendar_status(cal_of(R"({"years": {"2025": {}}})")),
        QStringLiteral("Производственный календарь РФ: 2025–2025. С 2026 года календарь не подтверждён: учитываются "
                       "праздники ст. 112 ТК РФ."));
    // The range runs from the lowest to the highest year and does not mention gaps: 2020, 2026 and
    // 2027 read as 2020–2027. Provisional years are listed by name, and the unconfirmed ones start
    // at the highest year plus one.
    EXPECT_EQ(deadlines_ui::calendar_status(
                  cal_of(R"({"years": {"2020": {}, "2026": {"provisional": true}, "2027": {"provisional": true}}})")),
        QStringLiteral("Производственный календарь РФ: 2020–2027 (2026, 2027 — предварительно, без постановления о "
                       "переносах). С 2028 года календарь не подтверждён: учитываются праздники ст. 112 ТК РФ."));
    EXPECT_TRUE(deadlines_ui::calendar_status(ProdCalendar {})
                    .startsWith(QStringLiteral("Производственный календарь не загружен")));

    deadlines::Deadline right = make("право", today.addDays(3));
    // Such a date is when a right arises, so passing it is not a delay: three days ahead it counts
    // down, 614 days later it says since when the right can be used.
    right.opens_right = true;
    EXPECT_EQ(deadlines_ui::left_text(right, today), QStringLiteral("3 дня"));
    right.due = today.addDays(-614);
    EXPECT_EQ(deadlines_ui::left_text(right, today), QStringLiteral("можно с ") + right.due.toString("dd.MM.yyyy"));

    deadlines::Deadline d = make("x", today);
    // The numbers cover the Russian plural forms: 21 takes the singular as 1 does, while 12 takes
    // the form of the teens and not that of 2, which appears as «2 дня» in the table test.
    const std::pair<int, const char*> lefts[]
        = { { 0, "сегодня" }, { -1, "просрочен 1 день" }, { -12, "просрочен 12 дней" }, { 21, "21 день" } };
    for (const auto& [days, text] : lefts) {
        d.due = today.addDays(days);
        EXPECT_EQ(deadlines_ui::left_text(d, today), QString::fromUtf8(text));
    }
    // Done wins over the day count: the due date is still 21 days ahead from the last pass of the
    // loop.
    d.done = true;
    EXPECT_EQ(deadlines_ui::left_text(d, today), QStringLiteral("—"));

    // The largest reminder step sets the width of the "soon" window, even when it is below the
    // default: 14 from 14, 3, 0 and 2 from 2, 1. A lone zero or an empty list gives no width, so 7
    // is used.
    const std::pair<util::Json, int> soon[] = { { { 0 }, 7 }, { { 14, 3, 0 }, 14 }, { { 2, 1 }, 2 },
        { util::Json::array(), 7 } };
    for (const auto& [steps, want] : soon)
        EXPECT_EQ(deadlines_ui::soon_days(util::Json { { "remind_days", steps } }), want);
}

TEST_F(Screens, TheTableShowsStatusesAndTheBasisOfTheCurrentRow)
{
    // Built with false, the table hides column 3, the basis. The model still fills that column,
    // which is why its tooltip can be read below.
    DeadlineTable t(false);
    EXPECT_EQ(t.row_count(), 0);
    // An empty table has no current row, so callers must be ready for null.
    EXPECT_EQ(t.current(), nullptr);
    EXPECT_TRUE(t.detail->text().startsWith(QStringLiteral("Выберите срок, чтобы увидеть основание")));
    EXPECT_TRUE(t.table->isColumnHidden(3));

    auto late = make("Жалоба", today.addDays(-2), true);
    late.start = QDate(2025, 2, 1);
    auto done = make("Отзыв", today.addDays(3));
    done.done = true;
    const auto later = make("Иск", today.addDays(20));
    // With a window of 7 days, the rows 20 days ahead are on time and not soon. Two rows share
    // that date so that select_date has a choice to make.
    t.fill({ late, done, later, make("Второй", today.addDays(20)) }, today, 7);
    ASSERT_EQ(t.row_count(), 4);
    EXPECT_EQ(cells(t, 0).at(0), QStringLiteral("08.03.2025"));
    EXPECT_EQ(cells(t, 1), (QStringList { QStringLiteral("просрочен 2 дня"), QStringLiteral("—"),
                                      QStringLiteral("20 дней"), QStringLiteral("20 дней") }));
    EXPECT_EQ(cells(t, 2).at(0), QStringLiteral("Жалоба *"));
    EXPECT_EQ(cells(t, 4), (QStringList { QStringLiteral("Просрочен"), QStringLiteral("Выполнен"),
                                      QStringLiteral("В срок"), QStringLiteral("В срок") }));
    EXPECT_TRUE(at(t, 0, 4, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(at(t, 1, 4, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(at(t, 0, 1, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(at(t, 1, 4, Qt::ForegroundRole).value<QBrush>().color().name(), QStringLiteral("#8a93a5"));
    EXPECT_EQ(at(t, 0, 3, Qt::ToolTipRole).toString(), QStringLiteral("Основание: Ч. 1 ст. 1."));
    // Filling makes the first row current without a click, and the detail line follows it.
    EXPECT_EQ(t.current()->title, QStringLiteral("Жалоба"));
    EXPECT_EQ(t.detail->text(),
        QStringLiteral("Жалоба — 08.03.2025. Основание: Ч. 1 ст. 1. Начало течения: 01.02.2025.\n* ")
            + deadlines::CHECK_NOTE);
    // Of the two rows on this date the upper one is taken, «Иск» before «Второй».
    EXPECT_TRUE(t.select_date(today.addDays(20)));
    EXPECT_EQ(t.current()->title, QStringLiteral("Иск"));
    EXPECT_FALSE(t.select_date(today));
    QSignalSpy opened(&t, &DeadlineTable::open_case);
    t._open();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toLongLong(), 5);
    // The row selected before is gone after this refill, so the new first row becomes current. It
    // has no start date, and the detail line leaves that phrase out.
    t.fill({ done }, today);
    EXPECT_EQ(t.current()->title, QStringLiteral("Отзыв"));
    EXPECT_FALSE(t.detail->text().contains(QStringLiteral("Начало течения")));
}

TEST_F(Screens, TheCaseTabMarksDeletesAndFollowsChanges)
{
    const auto c = plain_case(QStringLiteral("Поставка"), "АПК");
    CaseCard card(*ctx, {});
    auto* tab = dynamic_cast<CaseDeadlinesTab*>(card.deadlines);
    ASSERT_NE(tab, nullptr);
    // Must be set before a case is opened, so that the rows are worked out against the fixed day
    // and not the real one.
    tab->today_fn = [this] { return today; };
    tab->add();
    EXPECT_EQ(infos.back(), QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения»."));
    EXPECT_TRUE(tab->dialog.isNull());
    // With no case open there is no current deadline: both actions must return without writing a
    // mark.
    tab->toggle_done();
    tab->delete_selected();
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark"), 0);

    card.open_case(c);
    event(c, "ruling", today);
    EXPECT_EQ(tab->view->row_count(), 0) << "no reload before a change is announced";
    // The event was written straight to the database, so the tab learns of it by signal, and a
    // change of parties is not one it reloads for.
    emit ctx->data_changed(QStringLiteral("parties"));
    EXPECT_EQ(tab->view->row_count(), 0);
    emit ctx->data_changed(QStringLiteral("events"));
    ASSERT_EQ(tab->view->row_count(), 1);

    tab->toggle_done();
    EXPECT_TRUE(tab->view->items.at(0).done);
    // Taking the mark back leaves its row in deadline_mark with done off. That row is the single
    // one counted after the deletion below.
    tab->toggle_done();
    EXPECT_FALSE(tab->view->items.at(0).done);
    tab->delete_selected();
    EXPECT_TRUE(infos.back().startsWith(QStringLiteral("Этот срок рассчитан по событию дела.")));
    EXPECT_EQ(tab->view->row_count(), 1);

    // One claim entry gives two deadlines, the last day to answer and the day for court, so the
    // rows go from 1 to 3. The start is 29.01.2025 and 30 days lead to 28.02.2025, before today,
    // which puts the claim on top and makes it current.
    const auto claim = deadlines::add_manual(
        db(), c, QStringLiteral("claim"), { {}, {}, today.addDays(-40).toString(Qt::ISODate), 30 });
    emit ctx->data_changed(QStringLiteral("deadlines"));
    ASSERT_EQ(tab->view->row_count(), 3);
    ASSERT_EQ(tab->view->current()->manual_id, claim);
    // Marks the second part of the claim, whose key has the suffix court, while the first part is
    // the one selected. Deletion has to clear marks of the whole entry, not just of the current
    // row.
    deadlines::set_done(db(), QStringLiteral("m%1:court").arg(claim), true);
    answer_yes = false;
    QSignalSpy changes(ctx.get(), &AppContext::data_changed);
    tab->delete_selected();
    EXPECT_EQ(questions.back(), QStringLiteral("Удалить срок «Последний день ответа на претензию»?"));
    EXPECT_EQ(changes.count(), 0);
    answer_yes = true;
    // One confirmation removes both deadlines of the claim and announces a single change, through
    // which the tab reloads itself.
    tab->delete_selected();
    EXPECT_EQ(kinds(changes), QStringList { QStringLiteral("deadlines") });
    EXPECT_EQ(tab->view->row_count(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline_mark"), 1) << "only the event deadline's mark stays";

    tab->add();
    ASSERT_FALSE(tab->dialog.isNull());
    EXPECT_FALSE(tab->dialog->case_->isEnabled());
    EXPECT_EQ(tab->dialog->case_->currentData().toLongLong(), c);
}

TEST_F(Screens, ThePageFiltersPaintsTheGridAndDescribesDays)
{
    const auto a = plain_case(QStringLiteral("Альфа"));
    const auto b = plain_case(QStringLiteral("Бета"));
    custom(a, QStringLiteral("Старый"), today.addDays(-1));
    custom(b, QStringLiteral("Близкий"), today.addDays(2));
    custom(a, QStringLiteral("Тот же день"), today.addDays(2));
    // Two done deadlines of the second case: one shares its day with open deadlines, the other
    // stands alone on its day. Both are hidden until show_done is checked, hence 3 rows first and
    // 5 later.
    for (int days : { 2, 4 })
        deadlines::set_done(
            db(), QStringLiteral("m%1").arg(custom(b, QStringLiteral("Сделан"), today.addDays(days))), true);
    CalendarPage page(*ctx, nullptr, [this] { return today; });
    // Two cases and the entry for all of them, which sits at index 0.
    EXPECT_EQ(page.case_filter->count(), 3);
    EXPECT_EQ(page.view->row_count(), 3);
    EXPECT_TRUE(page.empty->isHidden());
    EXPECT_EQ(page.grid->selectedDate(), today);
    EXPECT_EQ(bg_of(page.grid, today.addDays(-1)), QStringLiteral("#fde3e5")) << "overdue";
    EXPECT_EQ(color_of(page.grid, today.addDays(2)), QStringLiteral("#9a6a00")) << "soon";
    EXPECT_TRUE(page.grid->dateTextFormat(today).fontUnderline());
    EXPECT_EQ(color_of(page.grid, today.addDays(4)), QStringLiteral("#1d2433")) << "done and hidden";

    // Shown done deadlines: a day with a soon and a done one shows soon, a
    // day with only done ones shows done.
    page.show_done->setChecked(true);
    EXPECT_EQ(page.view->row_count(), 5);
    EXPECT_EQ(color_of(page.grid, today.addDays(2)), QStringLiteral("#9a6a00"));
    EXPECT_EQ(color_of(page.grid, today.addDays(4)), QStringLiteral("#8a93a5"));

    page._date_clicked(today.addDays(2));
    // The order within a day is not the order of adding: «Близкий» was stored first, yet the
    // deadline of «Альфа» leads.
    EXPECT_EQ(page.day_info->text(),
        QStringLiteral("12.03.2025: Тот же день («Альфа»); Близкий («Бета»); Сделан («Бета»)"));
    EXPECT_EQ(page.view->current()->title, QStringLiteral("Тот же день"));
    page._date_clicked(QDate(2025, 3, 8));
    EXPECT_EQ(page.day_info->text(), QStringLiteral("08.03.2025: сроков нет (нерабочий день)"));
    // A day without deadlines changes the text below the grid and leaves the selected row alone.
    EXPECT_EQ(page.view->current()->title, QStringLiteral("Тот же день"));
    page._date_clicked(QDate(2025, 3, 11));
    EXPECT_EQ(page.day_info->text(), QStringLiteral("11.03.2025: сроков нет"));

    // A holiday on a weekday is red, a working Saturday dark.
    page.grid->setCurrentPage(2025, 11);
    // 1 November 2025 is a Saturday and 3 November a Monday, so colouring by weekday alone would
    // get both wrong.
    EXPECT_EQ(color_of(page.grid, QDate(2025, 11, 1)), QStringLiteral("#1d2433"));
    EXPECT_EQ(color_of(page.grid, QDate(2025, 11, 3)), QStringLiteral("#c62f3a"));
    EXPECT_EQ(page.view->row_count(), 5) << "browsing months keeps the table";

    // The filter keeps its case until the case leaves the list.
    page.case_filter->setCurrentIndex(page.case_filter->findData(QVariant::fromValue<qint64>(b)));
    EXPECT_EQ(page.view->row_count(), 3);
    // Archiving takes the case out of the filter list. Its 3 rows must not stay behind an entry
    // that no longer exists, so the filter returns to index 0 and shows the 2 rows of the other
    // case.
    db().run("UPDATE cases SET archived=1 WHERE id=?", { b });
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(page.case_filter->currentIndex(), 0);
    EXPECT_EQ(page.view->row_count(), 2);
    EXPECT_EQ(page.items().front().case_id, a);

    QSignalSpy opened(&page, &CalendarPage::open_case);
    page.view->_open();
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(Screens, AddingNeedsACaseAndOpensTheDialogForTheFilter)
{
    CalendarPage page(*ctx, nullptr, [this] { return today; });
    EXPECT_FALSE(page.empty->isHidden());
    page.add();
    EXPECT_EQ(infos.back(), QStringLiteral("Сначала создайте дело в разделе «Мои дела»."));
    EXPECT_TRUE(page.dialog.isNull());
    const auto a = plain_case(QStringLiteral("Альфа"));
    plain_case(QStringLiteral("Бета"));
    // The cases were stored directly, so the page has to be told before its filter can offer them.
    emit ctx->data_changed(QStringLiteral("cases"));
    page.add();
    ASSERT_FALSE(page.dialog.isNull());
    // With no case chosen in the filter the dialog leaves the choice open and starts at the case
    // created last. With a filter set, as below, it is locked to that case.
    EXPECT_TRUE(page.dialog->case_->isEnabled());
    EXPECT_EQ(page.dialog->case_->currentText(), QStringLiteral("Бета"));
    page.case_filter->setCurrentIndex(page.case_filter->findData(QVariant::fromValue<qint64>(a)));
    page.add();
    EXPECT_FALSE(page.dialog->case_->isEnabled());
    EXPECT_EQ(page.dialog->case_->currentData().toLongLong(), a);
}

TEST_F(Screens, ImportShowsTheCausesAndKeepsTheLastGoodCalendar)
{
    CalendarPage page(*ctx, nullptr, [this] { return today; });
    const auto file = dir / "import.json";
    // An empty path stands for a closed file picker: the import ends without a message.
    chosen_file.clear();
    page.load_calendar();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(infos.isEmpty());

    // The text begins with a UTF-8 byte order mark, which the import has to accept.
    write(file, "\xEF\xBB\xBF{\"years\": {\"2030\": {\"holidays\": [\"2030-03-11\"]}}}");
    chosen_file = QString::fromStdString(file.string());
    // Created before the good import and read again at the end: its count staying at 1 proves that
    // failed imports announce nothing.
    QSignalSpy changes(ctx.get(), &AppContext::data_changed);
    page.load_calendar();
    EXPECT_EQ(infos.back(), QStringLiteral("Производственный календарь обновлён. Сроки пересчитаны."));
    EXPECT_EQ(kinds(changes), QStringList { QStringLiteral("deadlines") });
    EXPECT_TRUE(page.cal_info->text().contains(QStringLiteral("2024–2030")));
    const QByteArray stored = storage::read_file(user_file());

    // Unreadable input shares one message, while readable JSON of the wrong shape gets its causes,
    // three at most: four bad years yield three. The last entry is valid JSON after the padding
    // and would otherwise be refused for lacking «years», so its message shows that size is
    // checked first.
    const std::pair<std::string, QString> bad[] = {
        { "not json", QStringLiteral("Не удалось прочитать файл производственного календаря.") },
        { "\xFF\xFE{", QStringLiteral("Не удалось прочитать файл производственного календаря.") },
        { "[1]", QStringLiteral("Файл календаря не прошёл проверку: нет раздела «years»") },
        { R"({"years": {"1": 1, "2": 1, "3": 1, "4": 1}})",
            QStringLiteral("Файл календаря не прошёл проверку: год «1»: ожидается четыре цифры; год «2»: ожидается "
                           "четыре цифры; год «3»: ожидается четыре цифры") },
        { std::string(deadlines::MAX_CALENDAR_BYTES + 1, ' ') + "{}",
            QStringLiteral("Не удалось прочитать файл производственного календаря.") },
    };
    for (const auto& [bytes, message] : bad) {
        write(file, bytes);
        EXPECT_FALSE(page.import_calendar(chosen_file));
        EXPECT_EQ(warnings.back(), message);
    }
    EXPECT_FALSE(page.import_calendar(QString::fromStdString((dir / "absent.json").string())));
    EXPECT_EQ(warnings.back(), QStringLiteral("Не удалось прочитать файл производственного календаря."));
    EXPECT_EQ(kinds(changes).size(), 1);
    // Compares the stored bytes with those of the good import: a refused file must not touch the
    // calendar in use.
    EXPECT_EQ(storage::read_file(user_file()), stored);
}

TEST_F(Screens, TheDialogPreviewsStoresAndRefuses)
{
    const auto listed = plain_case(QStringLiteral("Поставка"));
    const auto archived = plain_case(QStringLiteral("Архивное"));
    db().run("UPDATE cases SET archived=1 WHERE id=?", { archived });
    DeadlineDialog fresh(*ctx);
    EXPECT_TRUE(fresh.case_->isEnabled());
    EXPECT_EQ(fresh.case_->count(), 1);
    EXPECT_EQ(fresh.date_label->text(), QStringLiteral("Дата &срока:"));
    EXPECT_TRUE(fresh.days->isHidden());
    EXPECT_EQ(fresh.preview->text(),
        QStringLiteral("Срок будет показан в календаре и в карточке дела; напоминания — по настройкам профиля."));
    // An archived case is missing from the free choice, but a dialog opened for it by id still
    // shows it, locked. An id with no case behind it falls back to a general name.
    DeadlineDialog arch(*ctx, archived);
    EXPECT_EQ(arch.case_->currentText(), QStringLiteral("Архивное"));
    EXPECT_FALSE(arch.case_->isEnabled());
    DeadlineDialog ghost(*ctx, 999);
    EXPECT_EQ(ghost.case_->currentText(), QStringLiteral("Дело"));

    DeadlineDialog dlg(*ctx, listed);
    // 10.01.2025 plus 30 days is 09.02.2025, a Sunday, so the end moves to Monday the 10th and
    // court opens on the 11th. With 10 days the end is Monday 20.01.2025, nothing moves, and court
    // opens on the 21st.
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("claim")));
    dlg.date->setDate(QDate(2025, 1, 10));
    dlg.days->setValue(30);
    EXPECT_FALSE(dlg.days->isHidden());
    EXPECT_TRUE(dlg.preview->text().startsWith(
        QStringLiteral("Срок истекает 10.02.2025. Обратиться в суд — с 11.02.2025. Основание: 30 календарных дней")));
    dlg.days->setValue(10);
    EXPECT_TRUE(dlg.preview->text().contains(QStringLiteral("Обратиться в суд — с 21.01.2025.")));
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("limitation")));
    EXPECT_TRUE(dlg.preview->text().startsWith(QStringLiteral("Срок истекает 10.01.2028. Основание: 3 года")));
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("custom")));
    EXPECT_TRUE(dlg.days->isHidden());
    // Spaces alone count as no title.
    dlg.title->setText(QStringLiteral("   "));
    QSignalSpy changes(ctx.get(), &AppContext::data_changed);
    dlg._save();
    EXPECT_EQ(dlg.err->text(), QStringLiteral("Укажите название и дату срока."));
    EXPECT_FALSE(dlg.err->isHidden());
    EXPECT_EQ(changes.count(), 0);
    dlg.title->setText(QStringLiteral("Отзыв"));
    EXPECT_TRUE(dlg.err->isHidden()) << "the error goes once its field is filled";
    dlg._save();
    // The id is set once the deadline is stored, so it also tells whether saving succeeded.
    ASSERT_TRUE(dlg.manual_id);
    EXPECT_EQ(kinds(changes), QStringList { QStringLiteral("deadlines") });
    const auto row = db().query_one("SELECT * FROM deadline WHERE id=?", { *dlg.manual_id });
    EXPECT_EQ(row->to_text("due_date"), QStringLiteral("2025-01-10"));
    // The days box still holds 10 from the earlier kinds. A custom deadline must not store it: its
    // date goes to due_date and both parameters stay null.
    EXPECT_EQ(row->to_text("params_json"), QStringLiteral("{\"start\": null, \"days\": null}"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Takes every case off the list, so the dialog has none to offer and saving is refused in its
    // own error line, even with a title filled in.
    db().run("UPDATE cases SET in_list=0");
    DeadlineDialog none(*ctx);
    EXPECT_EQ(none.case_->count(), 0);
    none.title->setText(QStringLiteral("Т"));
    none._save();
    EXPECT_EQ(none.err->text(), QStringLiteral("Сначала создайте дело в разделе «Мои дела»."));
}

TEST_F(Screens, StoredDatesAtTheEndOfTheCalendarAreShownWithoutDeadlines)
{
    const auto c = plain_case(QStringLiteral("Поставка"), "ГПК");
    // Terms counted from these dates would run past the year 9999; the limitation, for one, is
    // 9997 plus 3 years. Such entries give no deadline, and the verdict of today still gives its
    // two.
    event(c, "decision", QDate(9999, 12, 15));
    event(c, "claim", QDate(9999, 12, 31));
    deadlines::add_manual(db(), c, QStringLiteral("limitation"), { {}, std::nullopt, QStringLiteral("9997-06-01") });
    const auto ok = event(c, "verdict", today);
    // Each of these screens used to freeze on such a register.
    CalendarPage page(*ctx, nullptr, [this] { return today; });
    EXPECT_EQ(cells(*page.view, 2),
        (QStringList { QStringLiteral("Апелляционная жалоба на приговор"),
            QStringLiteral("Вступление приговора в законную силу") }));
    CaseCard card(*ctx, {});
    card.open_case(c);
    auto* tab = dynamic_cast<CaseDeadlinesTab*>(card.deadlines);
    ASSERT_NE(tab, nullptr);
    tab->reload();
    EXPECT_EQ(tab->view->row_count(), 2);
    // The nearest deadline of a case is worked out apart from the two screens and has to skip the
    // same dates.
    const NearestDeadlines near = nearest_deadlines(*ctx, { c });
    ASSERT_TRUE(near.by_case.contains(c));
    EXPECT_EQ(near.by_case.at(c).event_id, ok);
}

TEST_F(Screens, TheDialogKeepsItsDateToTheCaseYears)
{
    const auto c = plain_case(QStringLiteral("Поставка"));
    DeadlineDialog dlg(*ctx, c);
    dlg.kind->setCurrentIndex(dlg.kind->findData(QStringLiteral("limitation")));
    // A limitation from 9997 used to hang the preview.
    dlg.date->setDate(QDate(9997, 6, 1));
    // The date field cuts the value to its upper limit, so the preview works from 2100.
    EXPECT_EQ(dlg.date->date(), QDate(2100, 12, 31));
    EXPECT_TRUE(dlg.preview->text().startsWith(QStringLiteral("Срок истекает "))) << dlg.preview->text().toStdString();
    // A date this far off needs a confirmation. The fixture answers no until told otherwise, so
    // the first attempt stores nothing, and the second asks again before it saves.
    dlg._save();
    EXPECT_EQ(questions, QStringList { QStringLiteral("Дата 31.12.2100 — верно?") });
    EXPECT_FALSE(dlg.manual_id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM deadline"), 0);
    answer_yes = true;
    dlg._save();
    EXPECT_TRUE(dlg.manual_id);
    EXPECT_EQ(questions.size(), 2);
}
