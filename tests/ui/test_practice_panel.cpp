// The court-practice panel over a real application context and the fake
// service: the search with its anonymisation check and case switches, the
// act cards, the applicability ranking through the preview, expert mode and
// the task's settles, the case's saved practice, and the two hosts.
#include "practice/rank.h"
#include "practice/store.h"
#include "practice_fixture.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/main_window.h"
#include "ui/pages/case_card.h"
#include "ui/pages/practice/act_card.h"
#include "ui/pages/practice/act_upload_flow.h"
#include "ui/pages/practice/add_act_dialog.h"
#include "ui/pages/practice/common.h"
#include "ui/pages/practice/practice_page.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/practice/rank_tasks.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "ui/window_services_from_context.h"
#include "util/text.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace verdolina::ui {
namespace {

using practice::Act;
using testing::Reply;
using testing::spin_until;
using util::Json;

// The end of the status after a search that found something. The full text is the count, the
// source and this tail, for example "Найдено актов: 1. Источник: Индекс" and then the request to
// tick acts.
const QString FOUND_TAIL = QStringLiteral(". Отметьте актуальные и нажмите «Проанализировать применимость».");

// Fixture with one panel over the practice context. Its helpers wait on the panel's own state
// (busy, tasks, dialog) rather than for a fixed time, so each returns once the work it started has
// settled.
struct Panel : testing::PracticeUi {
    std::unique_ptr<PracticePanel> panel = std::make_unique<PracticePanel>(*ctx, true);

    // Scripts the service's reply to a search. With nullopt the "source" key is left out of the
    // body altogether, rather than sent as null.
    void answer(std::vector<Json> items, const std::optional<std::string>& source = "Индекс")
    {
        Json body = { { "items", items } };
        if (source)
            body["source"] = *source;
        svc.script("/practice/search", { Reply::json(body) });
    }
    // Types `text`, presses «Найти практику» and waits for the panel to settle.
    void search(const QString& text)
    {
        panel->query->setPlainText(text);
        panel->search();
        // The result of the wait is ignored; a search that never settles shows up in the
        // expectations that follow.
        spin_until([&] { return !panel->busy; });
    }
    // Runs a search whose results later steps work on. Its text, "неустойка по договору поставки",
    // is the query that the ranking tests look for in what is sent.
    void found(std::vector<Json> items)
    {
        answer(std::move(items));
        search(QStringLiteral("неустойка по договору поставки"));
        // An ASSERT in a helper leaves the helper only; the test that called it goes on.
        ASSERT_EQ(panel->cards.size(), panel->acts.size());
    }
    // Binds the case and waits for its proposed query, so that a late
    // proposal never replaces what a test types.
    void bind(std::int64_t id)
    {
        panel->set_case(id);
        // Waits for any text in the query box. If the box already holds some, this returns at
        // once, without waiting for a proposal.
        ASSERT_TRUE(spin_until([&] { return !panel->query->toPlainText().isEmpty(); }));
    }
    // Needs at least one recorded search, because back() of an empty list is undefined.
    Json last_search() { return svc.requests("/practice/search").back().json(); }
    void tick(std::initializer_list<int> rows)
    {
        // Rows are positions in panel->cards, and the panel may order those differently from the
        // service's answer. at() throws on a row that does not exist.
        for (int r : rows)
            panel->cards.at(std::size_t(r))->check->setChecked(true);
    }
    // Waits for the dialog to be built and returns null if it never is, so callers assert on the
    // result before using it.
    ProcPreviewDialog* preview()
    {
        spin_until([&] { return bool(panel->dialog); });
        return panel->dialog;
    }
    // Waits until the ranking the panel started has settled.
    void ranked()
    {
        // Both conditions are needed: `tasks` empties when the task has settled, and `busy` falls
        // when the panel is ready for the next action.
        spin_until([&] { return panel->tasks.empty() && !panel->busy; }, 8000);
        ASSERT_TRUE(panel->tasks.empty());
    }
    // Counts the queue rows of this kind whatever their status, so 0 means that no ranking was
    // queued, not merely that none is running.
    std::int64_t practice_tasks()
    {
        return db().query_one("SELECT count(*) AS n FROM task_queue WHERE kind='practice'")->to_int("n");
    }
};

// --- search ---

TEST_F(Panel, TooShortQueriesAreRefusedBeforeAnythingRuns)
{
    // Two characters once the blanks are trimmed, one short of the minimum. The three characters
    // of "абв" below are sent.
    panel->query->setPlainText(QStringLiteral("  аб \n"));
    panel->search();
    EXPECT_EQ(warns,
        QStringList { QStringLiteral("Опишите, какую практику искать: предмет спора, правовой вопрос или норму.") });
    EXPECT_FALSE(panel->busy);
    // The refusal goes to a warning box and leaves the status line as it was.
    EXPECT_EQ(panel->status->text(), START_TEXT);

    answer({});
    search(QStringLiteral("абв"));
    EXPECT_EQ(svc.count("/practice/search"), 1u) << "three characters pass on";
}

TEST_F(Panel, ANamedPersonIsNotSentAtTheFirstPress)
{
    bind(first);
    answer({ item("a") });
    search(QStringLiteral("Иванов Иван Иванович неустойка"));
    EXPECT_EQ(svc.count("/practice/search"), 0u);
    // The first press only puts the anonymised text into the box, where the user can read it.
    // Nothing has reached the service yet.
    const QString shown = panel->query->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("Иванов"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("[ФИО_"))) << shown.toStdString();
    EXPECT_EQ(panel->status->property("kind"), "warn");
    EXPECT_TRUE(panel->status->text().startsWith(QStringLiteral("Запрос обезличен:")));
    EXPECT_TRUE(panel->btn_search->isEnabled());

    // The text is already anonymised, so the check has nothing to replace and the second press
    // sends exactly what was shown.
    panel->search();
    spin_until([&] { return !panel->busy; });
    ASSERT_EQ(svc.count("/practice/search"), 1u);
    EXPECT_EQ(QString::fromStdString(last_search()["query"].get<std::string>()), shown);
    EXPECT_EQ(panel->sent_query, shown);
}

TEST_F(Panel, WhiteSpaceAndLengthDoNotHoldTheQueryBack)
{
    // One repeat has 17 characters, so the loop stops after 148 of them, at 2516. Collapsing the
    // double space and the line break leaves 148 * 16 - 1 = 2367, still over 2000, so the cut is
    // tested as well as the collapsing.
    QString lon;
    while (util::code_points(lon) < 2500)
        lon += QStringLiteral("поставка  товара\n");
    const QString collapsed = util::split_ws(lon).join(u' ');
    answer({});
    search(lon);
    // Collapsing and cutting also change the text, but unlike a replaced name they do not ask for
    // a second press.
    ASSERT_EQ(svc.count("/practice/search"), 1u) << "sent at the first press";
    const Json body = last_search();
    EXPECT_EQ(QString::fromStdString(body["query"].get<std::string>()), util::left_code_points(collapsed, 2000));
    EXPECT_EQ(panel->query->toPlainText(), util::left_code_points(collapsed, 2000));
    EXPECT_EQ(panel->status->text(),
        QStringLiteral("По запросу ничего не найдено. Измените формулировку или ослабьте фильтры."));
}

TEST_F(Panel, FiltersGoIntoTheRequest)
{
    // The date editor already holds a day five years back, but while it is disabled the date is no
    // part of the filters, as the null in the request below shows.
    EXPECT_FALSE(panel->date_from->isEnabled());
    EXPECT_EQ(panel->date_from->date(), QDate::currentDate().addYears(-5));
    EXPECT_EQ(panel->filters(), PracticeFilters {});
    answer({});
    search(QStringLiteral("неустойка"));
    Json body = last_search();
    // The whole body is compared as text, so the order of the keys and the nulls for unset filters
    // are checked too.
    EXPECT_EQ(body.dump(),
        R"({"query":"неустойка","procedure":null,"court_level":null,"date_from":null,"limit":20,"include_unverified":true})");

    // Entries are found by their data and not by their label; the data is what goes into the
    // request.
    panel->procedure->setCurrentIndex(panel->procedure->findData(QStringLiteral("КАС")));
    panel->level->setCurrentIndex(panel->level->findData(QStringLiteral("cassation")));
    panel->use_date->setChecked(true);
    EXPECT_TRUE(panel->date_from->isEnabled());
    panel->date_from->setDate(QDate(2021, 3, 4));
    panel->only_verified->setChecked(true);
    answer({});
    search(QStringLiteral("неустойка"));
    body = last_search();
    EXPECT_EQ(body["procedure"], "КАС");
    EXPECT_EQ(body["court_level"], "cassation");
    EXPECT_EQ(body["date_from"], "2021-03-04");
    // The check box and the field are opposites: ticking "only verified" sends false.
    EXPECT_EQ(body["include_unverified"], false);
}

TEST_F(Panel, AnswersCountObjectsAndNameTheirSource)
{
    // The 5 is not an object and is skipped, so three entries give two cards and the status counts
    // 2.
    Json items = Json::array({ item("a"), 5, item("b") });
    svc.script("/practice/search", { Reply::json({ { "items", items } }) });
    search(QStringLiteral("неустойка"));
    ASSERT_EQ(panel->cards.size(), 2u);
    EXPECT_EQ(
        panel->status->text(), QStringLiteral("Найдено актов: 2. Источник: индекс судебной практики") + FOUND_TAIL);
    // The answer named no source: the field stays empty, and the default wording appears in the
    // status text only.
    EXPECT_EQ(panel->source, QString());

    answer({ item("c") }, "Свой индекс");
    search(QStringLiteral("неустойка"));
    EXPECT_EQ(panel->status->text(), QStringLiteral("Найдено актов: 1. Источник: Свой индекс") + FOUND_TAIL);
    EXPECT_FALSE(panel->cards[0]->check->isChecked());
}

TEST_F(Panel, ServiceFailuresAreShownInTheirOwnWords)
{
    // The first failure has a wording of its own in the panel; the second takes the general text
    // for its error code.
    const struct {
        Reply reply;
        QString text;
    } cases[] = {
        { Reply::error(503, "practice_unavailable", {}, 1000),
            QStringLiteral("Сервис практики временно недоступен. Повторите попытку позже.") },
        { Reply::error(429, "rate_limited", {}, 1000), error_text(QStringLiteral("rate_limited")) },
    };
    // Results must be on screen first, so that the loop can show that a failed search does not
    // clear them.
    found({ item("a") });
    for (const auto& c : cases) {
        svc.script("/practice/search", { c.reply });
        search(QStringLiteral("неустойка"));
        EXPECT_EQ(panel->status->text(), c.text);
        EXPECT_EQ(panel->status->property("kind"), "danger");
        EXPECT_EQ(panel->cards.size(), 1u) << "the previous results stay";
        EXPECT_TRUE(panel->btn_search->isEnabled());
    }
}

TEST_F(Panel, ACaseSwitchDropsTheAnswerButFreesTheButton)
{
    // During the check: the answer of the check arrives after the switch.
    bind(first);
    panel->query->setPlainText(QStringLiteral("неустойка"));
    panel->search();
    // Switched before any event is processed, so the reply to the check finds another case bound.
    // It must not start the search, but it must still clear `busy`.
    panel->set_case(second);
    spin_until([&] { return !panel->busy; });
    EXPECT_EQ(svc.count("/practice/search"), 0u);
    EXPECT_EQ(panel->status->text(), START_TEXT);
    EXPECT_TRUE(panel->btn_search->isEnabled());

    // During the search: the service holds the answer until the switch.
    svc.on("/practice/search", [this](const testing::ReceivedRequest&) {
        // Holds the service's reply until gate.open(), so the case is sure to change while the
        // request is still on its way.
        gate.wait();
        return Reply::json({ { "items", Json::array({ item("a") }) } });
    });
    panel->query->setPlainText(QStringLiteral("неустойка"));
    panel->search();
    // This status appears once the check has passed, so from here on the search itself is under
    // way.
    ASSERT_TRUE(spin_until([&] { return panel->status->text() == QStringLiteral("Ищем практику…"); }));
    bind(first);
    gate.open();
    spin_until([&] { return !panel->busy; });
    EXPECT_TRUE(panel->cards.empty());
    EXPECT_EQ(panel->status->text(), START_TEXT);
    // The dropped answer leaves no sent query behind either, so a later ranking cannot pick up the
    // other case's query.
    EXPECT_EQ(panel->sent_query, std::nullopt);
    EXPECT_TRUE(panel->btn_search->isEnabled());
}

// --- binding ---

TEST_F(Panel, BindingFollowsTheCase)
{
    // The panel is never shown here, so isVisible() would be false for every child. isVisibleTo
    // tells whether the child would appear together with the panel.
    EXPECT_FALSE(panel->saved_box->isVisibleTo(panel.get()));
    bind(first);
    // Binding a case that has a procedure sets the filter to it.
    EXPECT_EQ(panel->procedure->currentText(), "АПК");
    ASSERT_TRUE(spin_until([&] { return !panel->query->toPlainText().isEmpty(); }));
    EXPECT_TRUE(panel->query->toPlainText().contains(QStringLiteral("неустойку"))) << "the proposed query";
    EXPECT_TRUE(panel->saved_box->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->btn_from_case->isVisibleTo(panel.get()));

    // The same case again keeps a procedure the user chose; a case without
    // one keeps the filter as it is.
    panel->procedure->setCurrentIndex(0);
    // The text typed here also makes bind return at once, as it waits only for a box that is not
    // empty.
    panel->query->setPlainText(QStringLiteral("свой запрос"));
    bind(first);
    EXPECT_EQ(panel->procedure->currentIndex(), 0);
    EXPECT_EQ(panel->query->toPlainText(), "свой запрос");
    // Set by hand before switching to the second case, which has no procedure, so "ГПК" must
    // survive the switch.
    panel->procedure->setCurrentIndex(panel->procedure->findData(QStringLiteral("ГПК")));
    panel->set_case(second);
    EXPECT_EQ(panel->procedure->currentText(), "ГПК");

    // Unbound: no saving, no section, no proposal.
    found({ item("a") });
    // Unbinding also clears the query and the cards, so the search is run again below to look at
    // the save button.
    panel->set_case(std::nullopt);
    EXPECT_TRUE(panel->query->toPlainText().isEmpty());
    EXPECT_TRUE(panel->cards.empty());
    EXPECT_FALSE(panel->btn_from_case->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->query_hint->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->saved_box->isVisibleTo(panel.get()));
    found({ item("a") });
    EXPECT_FALSE(panel->btn_save->isEnabled());
    EXPECT_EQ(panel->btn_save->toolTip(), "Выберите дело, чтобы сохранять в него практику");
}

TEST_F(Panel, ThePickerKeepsItsCaseAndLetsAGoneOneGo)
{
    panel->reload_cases();
    // The entry without a case and the fixture's two cases.
    ASSERT_EQ(panel->case_pick->count(), 3);
    EXPECT_EQ(panel->case_pick->itemText(0), "Без привязки к делу");
    EXPECT_TRUE(panel->case_pick->itemText(1).startsWith(QStringLiteral("Второе дело — "))) << "newest first";
    // The newest case stands first, so index 2 is the older one, `first`. Choosing it in the list
    // binds it to the panel.
    panel->case_pick->setCurrentIndex(2);
    EXPECT_EQ(panel->case_id, first);
    // The reload fills the list anew and has to find the bound case again by its id, not by its
    // position.
    panel->reload_cases();
    EXPECT_EQ(panel->case_pick->currentData().toLongLong(), first);
    EXPECT_EQ(panel->case_id, first);

    // Archived in the store without a notice, so the picker learns of it at the next reload. It
    // then falls back to the first entry, and case_id must follow.
    repo::set_case_archived(db(), first, true);
    panel->reload_cases();
    EXPECT_EQ(panel->case_pick->currentIndex(), 0);
    EXPECT_EQ(panel->case_id, std::nullopt) << "an archived case is no longer bound out of sight";
    EXPECT_FALSE(panel->saved_box->isVisibleTo(panel.get()));
}

// --- cards ---

TEST_F(Panel, CardsShowWhatTheActHas)
{
    Json lowish = item("c");
    // Not one of the usual grades: the word is shown as it came, on a neutral background.
    lowish["relevance"] = "спорная";
    lowish["summary"] = "Суть";
    // The false marks the act as unverified, which shows its badge. The empty title and the
    // removed link test what the card falls back to.
    Json bare = item("d", false);
    bare["title"] = "";
    bare.erase("url");
    Json graded = item("e");
    graded["relevance"] = "высокая";
    graded["how_to_use"] = "Сослаться";
    found({ item("a"), lowish, bare, graded });
    // The panel is really shown, because the mouse presses below need widgets that have been laid
    // out.
    panel->resize(900, 700);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Cards are looked up by act id, since the panel puts graded acts first and positions no
    // longer match the answer.
    std::map<QString, ActCard*> by_id;
    for (ActCard* c : panel->cards)
        by_id[c->act.id] = c;

    ActCard* plain = by_id["a"];
    EXPECT_FALSE(plain->relevance->isVisibleTo(plain));
    EXPECT_FALSE(plain->badge->isVisibleTo(plain));
    EXPECT_TRUE(plain->excerpt->isVisibleTo(plain));
    EXPECT_FALSE(plain->analysis->isVisibleTo(plain));
    EXPECT_TRUE(plain->btn_open->isEnabled());

    ActCard* other = by_id["c"];
    EXPECT_TRUE(other->relevance->isVisibleTo(other));
    EXPECT_EQ(other->relevance->text(), "Релевантность: спорная");
    EXPECT_TRUE(other->relevance->styleSheet().contains(QStringLiteral("#eef0f4")));
    EXPECT_FALSE(other->excerpt->isVisibleTo(other)) << "an analysed act shows its analysis";
    EXPECT_EQ(other->analysis->text(), "Выжимка: Суть");

    ActCard* anon = by_id["d"];
    EXPECT_TRUE(anon->badge->isVisibleTo(anon));
    // An act without a title is headed by its requisites, and the check box takes its accessible
    // name from the same text.
    EXPECT_EQ(anon->title->text(), practice::requisites(anon->act));
    EXPECT_EQ(anon->check->accessibleName(), QStringLiteral("Отметить акт: ") + practice::requisites(anon->act));
    EXPECT_FALSE(anon->btn_open->isEnabled());
    EXPECT_EQ(anon->btn_open->toolTip(), "Ссылка на первоисточник не указана");
    EXPECT_EQ(anon->title->textFormat(), Qt::PlainText);

    EXPECT_EQ(by_id["e"]->relevance->styleSheet(),
        "background:#d7ebd3; color:#1f6b42; border-radius:6px; padding:2px 8px; font-weight:600;");
    EXPECT_EQ(panel->cards[0]->act.id, "e") << "graded acts first";

    // A press on the title toggles the tick; the requisites stay selectable.
    QTest::mouseClick(plain->title, Qt::LeftButton);
    EXPECT_TRUE(plain->check->isChecked());
    QTest::mouseClick(plain->title, Qt::LeftButton);
    EXPECT_FALSE(plain->check->isChecked());
    // A press here must not toggle the tick, because this text can be selected with the mouse.
    QTest::mouseClick(plain->meta, Qt::LeftButton);
    EXPECT_FALSE(plain->check->isChecked());
    EXPECT_TRUE(plain->meta->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(ActCardText, ExcerptsAndAnalysisLines)
{
    testing::gui_app();
    // Exactly 700 characters, 699 and one different letter at the end, so a cut one place too
    // early would show.
    const QString s700 = QString(699, u'д') + u'я';
    const struct {
        QString in, out;
    } cases[] = {
        { QStringLiteral("  кратко \n"), QStringLiteral("кратко") },
        { s700, s700 },
        { s700 + u'ж', s700 + QChar(0x2026) },
        { QString(699, u'д') + QStringLiteral("  ж"), QString(699, u'д') + QChar(0x2026) },
        { QStringLiteral(" \n "), QString() },
    };
    // The limit is 700. The fourth text has 702 characters, and its first 700 end in a blank; the
    // blank is dropped before the ellipsis, which leaves 699 letters and the mark.
    for (const auto& c : cases)
        EXPECT_EQ(shown_excerpt(c.in), c.out) << c.in.size();

    Act a;
    EXPECT_EQ(ActCard::_analysis_text(a), QString());
    // A field gets a line only when it has text. The court's conclusion is set to an empty string
    // below and leaves no line, and the summary comes first though it is filled in later.
    a.how_to_use = QStringLiteral("Сослаться");
    EXPECT_EQ(ActCard::_analysis_text(a), "Как использовать: Сослаться");
    a.summary = QStringLiteral("С");
    a.court_conclusion = QStringLiteral("");
    EXPECT_EQ(ActCard::_analysis_text(a), "Выжимка: С\nКак использовать: Сослаться");

    QLabel* l = practice_ui::_wrap(QStringLiteral("<b>x</b>"), QStringLiteral("PageHint"));
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->objectName(), "PageHint");
    // The label was made without a parent, so nothing else would delete it.
    delete l;
}

TEST_F(Panel, CheckAllAndTheButtonRules)
{
    EXPECT_FALSE(panel->btn_check_all->isEnabled());
    EXPECT_FALSE(panel->btn_rank->isEnabled());
    EXPECT_FALSE(panel->btn_rank_expert->isVisibleTo(panel.get()));
    bind(first);
    found({ item("a"), item("b"), item("c") });
    tick({ 0, 1 });
    // With two of three ticked the first press completes the set; with all ticked the next press
    // clears it.
    panel->check_all();
    EXPECT_EQ(panel->checked_acts().size(), 3u);
    panel->check_all();
    EXPECT_TRUE(panel->checked_acts().empty());

    // Set by hand to test the button rules without any background work. _update_buttons has to be
    // called afterwards, as setting the field alone changes no button.
    panel->busy = true;
    expert_mode::set_enabled(db(), true);
    panel->_update_buttons();
    EXPECT_FALSE(panel->btn_check_all->isEnabled());
    EXPECT_FALSE(panel->btn_search->isEnabled());
    EXPECT_FALSE(panel->btn_rank->isEnabled());
    EXPECT_TRUE(panel->btn_rank_expert->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->btn_rank_expert->isEnabled());
    EXPECT_TRUE(panel->btn_save->isEnabled()) << "saving does not wait for background work";
    // No task stands behind the flag, so nothing else would clear it.
    panel->busy = false;
}

// --- ranking ---

TEST_F(Panel, ARankingGoesThroughThePreviewAndMergesIntoTheCards)
{
    svc.on("/llm/messages", rank_reply);
    bind(first);
    found({ item("a"), item("b"), item("foreign", false), item("untouched") });
    // Changes the box after the search. The ranking must use the query the results were found
    // with, which is checked in the sent request below.
    panel->query->setPlainText(QStringLiteral("правка после поиска"));
    // Ticks "a", "b" and the unverified "foreign". The last is left out of the ranking, so the
    // notes below speak of one act excluded and two assessed.
    tick({ 0, 1, 2 });
    // No task id yet: the task is created only when the preview is accepted.
    EXPECT_EQ(panel->analyze(), std::nullopt);
    EXPECT_EQ(panel->status->text(), "Готовим данные для проверки перед отправкой…");
    // A second press while the preview is still being prepared; the one further down comes while
    // it is open. Neither may queue a task.
    panel->analyze();
    ProcPreviewDialog* dlg = preview();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Проверьте данные перед анализом");
    EXPECT_EQ(dlg->btn_go->text(), "&Начать анализ");
    panel->analyze();
    EXPECT_EQ(practice_tasks(), 0) << "a second click while the preview is open does nothing";
    const QString note = practice::excluded_text(1);
    EXPECT_FALSE(note.isEmpty());

    // The ticks may change while the task runs; the search's query is sent.
    dlg->accept();
    ASSERT_EQ(panel->tasks.size(), 1u);
    EXPECT_EQ(panel->status->text(),
        note
            + QStringLiteral(" Нейромодуль оценивает применимость актов: 2. Ход выполнения — внизу левой панели; при "
                             "обрыве сети анализ продолжится автоматически."));
    // Connected after the task was started, so it records the notices of the settle and not those
    // of the start.
    QSignalSpy changed(ctx.get(), &AppContext::data_changed);
    // The ticks are now the reverse of what was sent for "untouched" and "a". The results must go
    // to the acts that were sent, without touching the ticks.
    panel->cards[3]->check->setChecked(true);
    panel->cards[0]->check->setChecked(false);
    ranked();
    const Json sent = svc.requests("/llm/messages").at(0).json();
    // The preview was accepted unchanged, so the search's query goes out and the later edit does
    // not.
    EXPECT_NE(sent.dump().find("неустойка по договору поставки"), std::string::npos);
    EXPECT_EQ(sent.dump().find("правка после поиска"), std::string::npos);

    ASSERT_EQ(panel->cards.size(), 4u);
    EXPECT_TRUE(panel->status->text().startsWith(note + QStringLiteral(" Анализ готов: оценено актов — 2.")))
        << panel->status->text().toStdString();
    EXPECT_EQ(panel->status->property("kind"), "warn");
    // The merge may reorder the cards, so they are looked up by id and not by the rows used above.
    std::map<QString, ActCard*> by_id;
    for (ActCard* c : panel->cards)
        by_id[c->act.id] = c;
    EXPECT_TRUE(by_id["a"]->act.analyzed());
    // The act keeps the placeholder, and the real name is put in only for the label. Saving or
    // sending the act therefore still works on the anonymised text.
    EXPECT_EQ(by_id["a"]->act.summary, "[ФИО_1] выиграл спор") << "held anonymised";
    EXPECT_TRUE(by_id["a"]->analysis->text().contains(QStringLiteral("Иванов Иван Иванович выиграл спор")))
        << by_id["a"]->analysis->text().toStdString();
    EXPECT_FALSE(by_id["foreign"]->act.analyzed());
    EXPECT_FALSE(by_id["a"]->check->isChecked()) << "the user's ticks stay as they were";
    EXPECT_TRUE(by_id["b"]->check->isChecked());
    EXPECT_TRUE(by_id["untouched"]->check->isChecked());
    EXPECT_EQ(kinds(changed), QStringList { "history" });

    // The clipboard gets real names in the analysis only.
    const QString copied = by_id["a"]->copy();
    // copy() returns the same text that it puts on the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);
    EXPECT_TRUE(copied.contains(QStringLiteral("Выжимка: Иванов Иван Иванович выиграл спор")));
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Акт a\n")));
}

TEST_F(Panel, RankingRefusalsAndACancelledPreview)
{
    bind(first);
    found({ item("a"), item("foreign", false) });
    panel->analyze();
    EXPECT_EQ(infos, QStringList { "Отметьте акты, применимость которых нужно оценить." });
    // Expert mode is still off here; the call gives the same request to tick acts and starts
    // nothing.
    panel->analyze_expert();
    EXPECT_EQ(infos.size(), 2);

    // Every ticked act excluded: the expert road asks nothing either.
    expert_mode::set_enabled(db(), true);
    // The fixture would agree to the question, so the zero confirmations show that the refusal
    // comes before anything is asked.
    expert_confirms = true;
    tick({ 1 });
    panel->analyze_expert();
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(infos.back(), practice::excluded_text(1));
    EXPECT_EQ(panel->status->text(), practice::excluded_text(1));
    EXPECT_EQ(panel->status->property("kind"), "warn");

    // Cancelled: nothing starts, nothing is said.
    panel->cards[1]->check->setChecked(false);
    tick({ 0 });
    panel->analyze();
    ASSERT_TRUE(preview());
    // Taken while the preview is open, to show that cancelling leaves the status as it was.
    const QString before = panel->status->text();
    panel->dialog->reject();
    // The pointer is cleared on closing; a preview still held would make the next press do
    // nothing.
    EXPECT_EQ(panel->dialog, nullptr);
    EXPECT_EQ(practice_tasks(), 0);
    EXPECT_EQ(panel->status->text(), before);
    EXPECT_TRUE(panel->btn_rank->isEnabled());

    // A query edited down to two characters.
    panel->analyze();
    ProcPreviewDialog* dlg = preview();
    ASSERT_TRUE(dlg);
    // The query is one of the preview's groups, found by its title. The new text has two
    // characters after trimming, below the minimum that a search has too.
    for (const auto& g : dlg->events)
        if (g->preview_title() == practice::QUERY_GROUP)
            g->preview_items().front()->set_preview_text(QStringLiteral(" аб "));
    dlg->accept();
    EXPECT_EQ(warns, QStringList { "Запрос пуст после правок в предпросмотре." });
    EXPECT_EQ(practice_tasks(), 0);
    // A refusal after the preview must free the panel as well, or its buttons would stay disabled.
    EXPECT_FALSE(panel->busy);
}

TEST_F(Panel, ThePreviewOfAnotherCaseStartsNothing)
{
    bind(first);
    found({ item("a") });
    tick({ 0 });
    panel->analyze();
    // The case changes while the preview is being prepared. The prepared data belongs to the old
    // case, so no dialog may open for it.
    panel->set_case(second);
    spin_until([&] { return !panel->busy; });
    EXPECT_EQ(panel->dialog, nullptr);
    EXPECT_EQ(panel->status->text(), "Выбрано другое дело — анализ не запущен.");
}

TEST_F(Panel, TheExpertRoadStartsWithoutAPreview)
{
    svc.on("/llm/messages", rank_reply);
    bind(first);
    found({ item("a"), item("b") });
    tick({ 1 });
    expert_mode::set_enabled(db(), true);
    panel->analyze_expert();
    // The question was asked once and refused, so no task was queued.
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(practice_tasks(), 0) << "not confirmed";

    expert_confirms = true;
    // Without a preview the task is created within the call, so its id is returned at once.
    const std::optional<std::int64_t> tid = panel->analyze_expert();
    ASSERT_TRUE(tid);
    EXPECT_EQ(panel->dialog, nullptr);
    const Json payload = ctx->core->queue->get(*tid).payload;
    // The consent is stored with the task as an integer, and there is no anonymised goal in the
    // payload, as this road sends the real text.
    EXPECT_TRUE(payload["expert_consent"].is_number_integer());
    EXPECT_FALSE(payload.contains("goal_anon"));
    ranked();
    const std::string sent = svc.requests("/llm/messages").at(0).json()["messages"].dump();
    EXPECT_NE(sent.find("Иванов"), std::string::npos) << "the real data went, as confirmed";
    EXPECT_TRUE(panel->status->text().startsWith(QStringLiteral("Анализ готов: оценено актов — 1.")));
}

TEST_F(Panel, OnlyThisPanelsTasksAreHeard)
{
    // A second panel of the same context and the same case: it receives the same signals, so only
    // the task ids can keep the two apart.
    auto other = std::make_unique<PracticePanel>(*ctx);
    other->set_case(first);
    bind(first);
    found({ item("a") });
    const std::int64_t tid = ctx->practice->start_rank(first, { panel->acts[0] }, QStringLiteral("неустойка"));
    // The task was started past the panel, so it is entered here by hand: the id to listen for,
    // its case, and the busy flag that a settle is to clear.
    panel->tasks.insert(tid);
    panel->task_case[tid] = first;
    panel->busy = true;
    const QString other_status = other->status->text();

    tasks::ProgressEvent ev;
    // An id this panel does not hold. The event must leave its status alone, though it comes
    // through the same signal.
    ev.task_id = tid + 100;
    ev.status = tasks::TaskStatus::WAITING_NETWORK;
    emit ctx->progress(ev);
    EXPECT_EQ(panel->status->text(), "Найдено актов: 1. Источник: Индекс" + FOUND_TAIL);
    ev.task_id = tid;
    emit ctx->progress(ev);
    EXPECT_EQ(panel->status->text(), "Нет соединения с сервером: анализ приостановлен и продолжится автоматически.");
    ev.status = tasks::TaskStatus::WAITING_QUOTA;
    emit ctx->progress(ev);
    EXPECT_TRUE(panel->status->text().startsWith(QStringLiteral("Достигнут лимит")));
    EXPECT_EQ(other->status->text(), other_status);

    // A waiting settle keeps the panel busy; a failure frees it.
    tasks::Task t = ctx->core->queue->get(tid);
    // Settles are emitted by hand with a changed copy of the task, so the state the panel sees
    // does not depend on the queue.
    t.status = tasks::TaskStatus::WAITING_QUOTA;
    emit ctx->task_settled(t);
    EXPECT_TRUE(panel->busy);
    EXPECT_EQ(panel->tasks.size(), 1u);
    // A final status takes the task out of the panel's set, which lets `busy` fall. The waiting
    // one before it kept both.
    t.status = tasks::TaskStatus::FAILED;
    t.error = QStringLiteral("bad_response");
    emit ctx->task_settled(t);
    EXPECT_FALSE(panel->busy);
    EXPECT_EQ(panel->status->text(), "Анализ применимости не выполнен. " + error_text(QStringLiteral("bad_response")));
    EXPECT_EQ(panel->status->property("kind"), "danger");
    EXPECT_EQ(other->status->text(), other_status);
    EXPECT_FALSE(other->busy);
}

TEST_F(Panel, ASettleForAnotherCaseLeavesThisListAlone)
{
    bind(first);
    found({ item("a") });
    const std::int64_t tid = ctx->practice->start_rank(first, { panel->acts[0] }, QStringLiteral("неустойка"));
    // The task stays tied to the first case, while the panel now shows the results of the second.
    panel->set_case(second);
    found({ item("z") });
    for (const QString& status : { tasks::TaskStatus::DONE, tasks::TaskStatus::CANCELLED }) {
        // A final settle removes the task from the panel, so it is entered again for each pass.
        panel->tasks.insert(tid);
        panel->task_case[tid] = first;
        // A new spy for each pass, so that the notice of the first status is not counted for the
        // second.
        QSignalSpy changed(ctx.get(), &AppContext::data_changed);
        tasks::Task t = ctx->core->queue->get(tid);
        t.status = status;
        emit ctx->task_settled(t);
        ASSERT_EQ(panel->cards.size(), 1u);
        EXPECT_EQ(panel->cards[0]->act.id, "z");
        if (status == tasks::TaskStatus::DONE) {
            EXPECT_EQ(panel->status->text(),
                "Анализ применимости по ранее выбранному делу завершён. Выдача другого "
                "дела здесь не показывается.");
            EXPECT_EQ(kinds(changed), QStringList { "history" });
        } else {
            // The task carries no error code here, so the text falls back to the one for
            // "internal".
            EXPECT_EQ(panel->status->text(),
                "Анализ применимости по ранее выбранному делу не выполнен. " + error_text(QStringLiteral("internal")));
            EXPECT_EQ(panel->status->property("kind"), "warn");
            EXPECT_TRUE(changed.isEmpty());
        }
    }
}

// --- saved practice ---

TEST_F(Panel, SavingCountsAddedAndUpdatedActs)
{
    found({ item("a"), item("b"), item("c") });
    tick({ 0 });
    panel->save_checked();
    EXPECT_EQ(infos, QStringList { "Выберите дело, в которое сохранить практику." });
    bind(first);
    // Searched again because binding a case clears the cards. The third act is unverified and has
    // no title, which gives its own source text and a name made of its requisites in the table.
    found({ item("a"), item("b"), item("c", false, "") });
    panel->save_checked();
    EXPECT_EQ(infos.back(), "Отметьте акты, которые нужно сохранить в дело.");
    EXPECT_EQ(panel->table->rowCount(), 0);

    panel->check_all();
    panel->save_checked();
    EXPECT_EQ(panel->status->text(),
        "Сохранено в практику дела: 3. Практика будет учтена при подготовке документов и "
        "аналитики по делу.");
    ASSERT_EQ(panel->table->rowCount(), 3);
    EXPECT_EQ(column(panel->table, 0),
        (QStringList { "Акт a", "Акт b", "АС г. Москвы, решение от 01.02.2023 по делу № А40-1/2023" }));
    EXPECT_EQ(column(panel->table, 2), (QStringList(3, "01.02.2023")));
    EXPECT_EQ(column(panel->table, 3), (QStringList(3, "—")));
    EXPECT_EQ(column(panel->table, 4), (QStringList { "Поиск", "Поиск", "Поиск, не проверено" }));

    // "a" and "b" are already saved and count as updated, "d" is new: one added, two updated, and
    // 3 + 1 = 4 rows.
    found({ item("a"), item("b"), item("d") });
    panel->check_all();
    panel->save_checked();
    EXPECT_EQ(panel->status->text(),
        "Сохранено в практику дела: 1, обновлено: 2. Практика будет учтена при подготовке "
        "документов и аналитики по делу.");
    EXPECT_EQ(panel->table->rowCount(), 4);
}

TEST_F(Panel, UploadedActsNameTheirIndexAnswer)
{
    bind(first);
    const Json meta = { { "court", "Суд" }, { "date", "2023-05-06" }, { "case_no", "2-1/2023" },
        { "act_type", "решение" }, { "title", "" }, { "url", nullptr }, { "court_level", "first" } };
    // `item` is the index's answer to the upload. None at all gives the plain wording, and an
    // unknown status is shown as its own word in lower case.
    const struct {
        std::optional<Json> item;
        const char* source;
    } cases[] = {
        { std::nullopt, "Загружен вручную" },
        { Json { { "status", "duplicate" } }, "Загружен вручную (уже есть в индексе)" },
        { Json { { "status", "inserted" }, { "id", "n1" } }, "Загружен вручную (добавлен в индекс)" },
        { Json { { "status", "Странный" } }, "Загружен вручную (странный)" },
    };
    for (const auto& c : cases)
        practice::store_upload(db(), *ctx->core->cipher, first, meta, QStringLiteral("обезличенный текст"),
            QStringLiteral("настоящий текст"), c.item);
    // The acts were stored directly, so the table has to be reloaded by hand.
    panel->reload_saved();
    QStringList expected;
    for (const auto& c : cases)
        expected << QString::fromUtf8(c.source);
    EXPECT_EQ(column(panel->table, 4), expected);
    // With an empty title the name is made of the act's type, date and case number.
    EXPECT_EQ(column(panel->table, 0)[0], "Решение от 06.05.2023 по делу № 2-1/2023");
}

TEST_F(Panel, RowOperationsOnTheSavedPractice)
{
    bind(first);
    Json ranked = item("a");
    ranked["relevance"] = "высокая";
    // The summary holds a placeholder, and that is what gets saved; the copy below shows the name
    // belonging to it.
    ranked["summary"] = "[ФИО_1] выиграл спор";
    Json nolink = item("b");
    nolink.erase("url");
    found({ ranked, nolink });
    panel->check_all();
    panel->save_checked();
    ASSERT_EQ(panel->table->rowCount(), 2);

    // Copy restores the case's names; nothing stored changes.
    panel->table->selectRow(0);
    const std::optional<QString> text = panel->copy_saved();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Иванов Иван Иванович выиграл спор"))) << text->toStdString();
    // The real name goes only into the copied text, so the stored act must still hold the
    // placeholder.
    EXPECT_EQ(practice::saved_acts(db(), first)[0].summary, "[ФИО_1] выиграл спор");

    panel->table->selectRow(1);
    // An act without a link gets a message instead of an attempt to open one.
    panel->open_saved();
    EXPECT_EQ(infos, QStringList { "Для этого акта ссылка на первоисточник не указана." });

    // Deleting asks first; "Нет" keeps the row.
    panel->delete_saved();
    EXPECT_EQ(questions, QStringList { "Удалить акт из практики дела? В общем индексе акт останется." });
    EXPECT_EQ(panel->table->rowCount(), 2);
    answer_yes = true;
    // The row is selected again so that the second attempt does not rely on what the refused one
    // left selected.
    panel->table->selectRow(1);
    panel->delete_saved();
    EXPECT_EQ(practice::saved_acts(db(), first).size(), 1u);
    ASSERT_EQ(panel->table->rowCount(), 1);
    // The last row was deleted, so the current row has to move up to the one that is left.
    EXPECT_EQ(panel->table->currentRow(), 0);

    // Without a current row the three buttons do nothing.
    panel->table->setCurrentCell(-1, -1);
    panel->open_saved();
    panel->delete_saved();
    EXPECT_EQ(panel->copy_saved(), std::nullopt);
    // Both questions come from the two deletions above; without a current row nothing was asked or
    // said.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(infos.size(), 1);
}

TEST_F(Panel, TheAddActDialogIsHeldWhileOpenAndItsStoredActListed)
{
    bind(first);
    ASSERT_TRUE(panel->upload_flow);
    // add_act returns while the dialog is still open, so the test can look at it and emit its
    // signals.
    auto* dlg = qobject_cast<AddActDialog*>(panel->add_act());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(panel->add_dialog, dlg);
    EXPECT_EQ(dlg->case_id, first);
    EXPECT_EQ(dlg->flow, panel->upload_flow);
    const Json meta = { { "court", "Суд" }, { "date", "2023-05-06" }, { "case_no", "2-1/2023" },
        { "act_type", "решение" }, { "title", "Своё" }, { "url", nullptr }, { "court_level", "first" } };
    const std::int64_t row = practice::store_upload(
        db(), *ctx->core->cipher, first, meta, QStringLiteral("текст"), QStringLiteral("текст"), std::nullopt);
    // The act is in the store but the table does not know of it; it is listed once the dialog
    // announces it with `stored`.
    EXPECT_EQ(panel->table->rowCount(), 0);
    emit dlg->stored(row);
    EXPECT_EQ(column(panel->table, 0), QStringList { "Своё" });
    dlg->reject();
    EXPECT_EQ(panel->add_dialog, nullptr);
    // An act kept after the dialog closed is announced by the flow.
    const std::int64_t later = practice::store_upload(
        db(), *ctx->core->cipher, first, meta, QStringLiteral("текст"), QStringLiteral("текст"), std::nullopt);
    // The flow belongs to the panel and outlives the dialog, so the table must listen to it as
    // well.
    emit panel->upload_flow->act_stored(later);
    EXPECT_EQ(panel->table->rowCount(), 2);
}

// --- hosts ---

TEST_F(Panel, ThePageFollowsCaseChangesAndTheTabItsCard)
{
    const std::unique_ptr<MainWindow> window = make_main_window(*ctx);
    auto* menu_page = qobject_cast<PracticePage*>(window->pages.at(QStringLiteral("practice")));
    ASSERT_TRUE(menu_page);
    EXPECT_EQ(menu_page->panel->case_pick->count(), 3);

    PracticePage page(*ctx);
    EXPECT_EQ(page.panel->case_pick->count(), 3);
    EXPECT_EQ(page.panel->case_id, std::nullopt);
    // Added to the store directly. The picker shows it only after a notice for "cases"; the one
    // for "events" is ignored.
    const std::int64_t third = civil_case(QStringLiteral("Третье"), {});
    emit ctx->data_changed(QStringLiteral("events"));
    EXPECT_EQ(page.panel->case_pick->count(), 3);
    emit ctx->data_changed(QStringLiteral("cases"));
    EXPECT_EQ(page.panel->case_pick->count(), 4);
    // The cast gives QVariant the exact integer type it has a constructor for; std::int64_t may be
    // a different type of the same width.
    page.panel->case_pick->setCurrentIndex(page.panel->case_pick->findData(qint64(third)));
    page.show();
    // Showing the page again must keep the chosen case.
    page.hide();
    page.show();
    EXPECT_EQ(page.panel->case_id, third);

    CaseCard card(*ctx, FolderAnalysisStart {});
    auto* tab = dynamic_cast<PracticeTab*>(card.tab_named(QStringLiteral("practice")));
    ASSERT_TRUE(tab);
    // Inside a case card there is no picker, because the card sets the case. Panel code has to
    // allow for this pointer being null.
    EXPECT_EQ(tab->panel->case_pick, nullptr);
    card.open_case(first);
    EXPECT_EQ(tab->panel->case_id, first);
    tab->panel->query->setPlainText(QStringLiteral("мой запрос"));
    // Reloading the tab for the same case must not replace what the user typed with the proposed
    // query.
    tab->reload();
    EXPECT_EQ(tab->panel->query->toPlainText(), "мой запрос");
}

// The two hosts on screen with generated acts, ranked and not, some saved.
// With VERDOLINA_TEST_SHOTS set to a folder, pictures of both are saved
// there (run under a real or virtual display to look at them).
TEST_F(Panel, BothHostsOnScreen)
{
    // Without the variable no theme is applied and no picture is taken, but the checks on rows and
    // cards still run.
    const char* shots = std::getenv("VERDOLINA_TEST_SHOTS");
    if (shots)
        theme::apply_theme(*app);
    auto shot = [&](QWidget* w, const char* name) {
        if (!shots)
            return;
        // Several rounds of events let the layout and pending repaints finish before the window is
        // grabbed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        w->grab().save(QString::fromUtf8(shots) + u'/' + QString::fromUtf8(name) + QStringLiteral(".png"));
    };
    std::vector<Json> items;
    const char* grades[] = { "высокая", "средняя", "низкая", nullptr, nullptr };
    // Acts 0 to 2 get a grade and an analysis; 3 and 4 have a null grade and stay plain. Act 4 is
    // also unverified, so its badge is on screen.
    for (int i = 0; i < 5; ++i) {
        Json j = item(std::to_string(i).c_str(), i != 4,
            ("Решение о взыскании неустойки по договору поставки № " + std::to_string(i + 1)).c_str());
        j["text_excerpt"] = "Суд пришёл к выводу, что неустойка подлежит снижению по статье 333 ГК РФ, поскольку "
                            "истец не доказал соразмерность последствиям нарушения обязательства.";
        if (grades[i]) {
            j["relevance"] = grades[i];
            j["summary"] = "[ФИО_1] взыскал неустойку, суд снизил её вдвое.";
            j["court_conclusion"] = "Снижение допустимо только по заявлению ответчика.";
            j["how_to_use"] = "Сослаться при возражениях на ходатайство о снижении.";
        }
        items.push_back(j);
    }
    const std::unique_ptr<MainWindow> window = make_main_window(*ctx);
    window->resize(1320, 900);
    window->show();
    window->go(QStringLiteral("practice"));
    PracticePanel* p = qobject_cast<PracticePage*>(window->pages.at(QStringLiteral("practice")))->panel;
    p->case_pick->setCurrentIndex(p->case_pick->findData(qint64(first)));
    // The reply is scripted before the search is pressed, since the request goes out as soon as
    // the check is done.
    answer(items);
    p->query->setPlainText(QStringLiteral("снижение неустойки по договору поставки"));
    p->search();
    ASSERT_TRUE(spin_until([&] { return p->cards.size() == 5; }));
    p->cards[0]->check->setChecked(true);
    p->cards[1]->check->setChecked(true);
    p->save_checked();
    EXPECT_EQ(p->table->rowCount(), 2);
    shot(window.get(), "practice-page");

    CaseCard card(*ctx, FolderAnalysisStart {});
    card.resize(1200, 900);
    card.show();
    card.open_case(first);
    card.tabs->setCurrentWidget(card.practice);
    // card.practice is held by a more general type, so the cast is needed to reach the panel.
    PracticePanel* t = static_cast<PracticeTab*>(card.practice)->panel;
    EXPECT_EQ(t->table->rowCount(), 2) << "the case's saved practice, written from the menu page";
    // Takes the two acts without a grade, so the tab shows plain results above the graded acts
    // saved from the page.
    answer({ items[3], items[4] });
    t->query->setPlainText(QStringLiteral("снижение неустойки"));
    t->search();
    ASSERT_TRUE(spin_until([&] { return t->cards.size() == 2; }));
    shot(&card, "practice-tab");
}

} // namespace
} // namespace verdolina::ui
