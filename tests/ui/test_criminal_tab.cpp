// The criminal tab of the case card over a real application context and
// the fake service: the rows of each document kind and the values kept
// across kinds, the defended-party banner and the addressee by stage, the
// checks in order, the appeal term under the form and its missed-term
// question (a restore motion tied to the appeal), the result notices, the
// restore-term button and the reading copy of a closing speech.
#include "docx/criminal.h"
#include "fake_opener.h"
#include "support/fake_service.h"
#include "test_bridge_support.h"
#include "case_ui_fixture.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/pages/case_card.h"
#include "ui/pages/criminal_tab.h"
#include "ui/widgets.h"
#include "util/iso_date.h"
#include "util/path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
namespace vt = verdolina::testing;
using testing::FakeOpener;
using testing::settle;
using testing::spin_until;
using util::Json;

// One constant serves both the banner under a case without a defended party and the warning
// create() gives there, so the two checks hold the same sentence to both places.
const QString NO_DEFENDANT
    = QStringLiteral("Укажите подзащитного в поле «Представляю интересы» на вкладке «Общие сведения».");
const QString PICK_SPEECH = QStringLiteral("Выберите в таблице готовую речь в прениях.");
const QString NO_READING = QStringLiteral("Файл «Текст для чтения» не найден (перемещён или удалён).");
const QString RESTORE_TITLE = QStringLiteral("Ходатайство о восстановлении срока апелляционного обжалования");

// One service for the whole binary: it outlives every context's client.
vt::FakeService& service()
{
    // The pointer is created on the first call and not deleted, so no destructor runs at exit, and
    // each fixture gets the same object at the same address.
    static auto* svc = new vt::FakeService(vt::FakeService::Scheme::Http);
    return *svc;
}

// The model answers by the kind in the task block: a speech of 7 minutes,
// an appeal that reports the missed term, a plain motion.
vt::Reply model(const vt::ReceivedRequest& r)
{
    const Json body = r.json();
    // A request that does not ask for a stream gets the service's built-in answer; the drafts
    // below go to streamed requests.
    if (!body.value("stream", false))
        return service().builtin(r);
    // The text of every block in every message is joined before the search, so the kind marker is
    // found whichever block carries it. A block without "text" adds an empty string.
    std::string sent;
    for (const Json& m : body["messages"])
        for (const Json& b : m["content"])
            sent += b.value("text", "");
    // The plain draft has a body and demands but no title. A speech adds a title and
    // speech_minutes, which comes back as "≈ 7 мин" in the notice that
    // SpeechLengthAndItsReadingCopy checks; an appeal adds a warning instead.
    Json a = { { "body", Json::array({ "Прошу суд учесть доводы защиты." }) },
        { "demands", Json::array({ "Удовлетворить" }) } };
    if (sent.find("doc_kind=\"closing_speech\"") != std::string::npos) {
        a["title"] = "Речь защитника";
        a["speech_minutes"] = 7;
    } else if (sent.find("doc_kind=\"appeal\"") != std::string::npos) {
        a["warnings"] = Json::array({ "Срок апелляционного обжалования пропущен" });
    }
    // The draft travels as serialized JSON inside a single delta event, between start and done.
    return vt::Reply::events({ vt::Chunk::event("start", { { "engine", "fake" }, { "prompt_version", "cr-1" } }),
        vt::Chunk::event("delta", { { "text", a.dump() } }),
        vt::Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", Json::object() } }) });
}
QString ru(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

storage::DbValue opt(const std::optional<QString>& v)
{
    // An absent value becomes a default-constructed DbValue, not an empty string, so a case
    // without a stage or an article differs from one where the text is blank.
    return v ? storage::DbValue(*v) : storage::DbValue();
}

// Fixture with a case card over the context of CaseUi and one saved criminal case. Warnings and
// errors are recorded here, while infos, questions and the prepared answer answer_yes come from
// the base; a test compares these lists with the exact texts expected. Most tests call the tab's
// methods directly and leave the card unshown.
struct CrimTab : vt::CaseUi {
    CrimTab()
    {
        // The address and the tokens are set before the card is built, so whatever the card sends
        // goes to the fake service. The handler is registered anew for each test, since the
        // service itself is shared.
        ctx->set_api_url(QString::fromStdString(service().base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        service().on("/llm/messages", model);
        auto& p = msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // set_file_opener hands back the opener it replaces, which is kept for the destructor. The
        // fake one writes to `opened` through a pointer, so it has to be replaced before that
        // member is destroyed.
        previous_opener = platform::set_file_opener(std::make_unique<FakeOpener>(&opened));
        card = std::make_unique<CaseCard>(*ctx, FolderAnalysisStart {});
        // With automatic opening off, `opened` holds just the files a test asked for: the speech
        // test expects exactly one entry after a finished document and one call of open_reading().
        card->auto_open_docs = false;
        petrov = party(QStringLiteral("Петров Пётр Петрович"));
        // The main case has no stage, so it exercises the default addressee, the investigator.
        main_case = crim_case(QStringLiteral("Петров"), petrov, QStringLiteral("Обвиняемый"), std::nullopt,
            QStringLiteral("ч. 1 ст. 158 УК РФ"));
    }
    ~CrimTab() override
    {
        // The card goes first, while the context, the opener and the record lists are still alive.
        // Left to member destruction it would go last, after `opened`, `warnings` and `errors`,
        // because it is declared before them.
        card.reset();
        platform::set_file_opener(std::move(previous_opener));
    }

    std::int64_t crim_case(const QString& title, std::int64_t who, const QString& role,
        const std::optional<QString>& stage, const std::optional<QString>& article)
    {
        // The defended person is stored twice: represent_party_id names whom the case represents,
        // and the case_party row gives the role. The role matters to the tab: an accused yields a
        // banner, a victim yields the request to name a defended party.
        const auto id = db().insert(
            "INSERT INTO cases(title, procedure, represent_party_id, article, stage) VALUES(?,'УПК',?,?,?)",
            { title, who, opt(article), opt(stage) });
        db().run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)", { id, who, role });
        return id;
    }
    // A verdict among the case documents, dated `days_ago` (none: undated).
    void verdict(std::int64_t case_id, std::optional<int> days_ago)
    {
        // These are database rows alone; no file is written at the path. What makes the document a
        // verdict for the tab is the summary's doc_type. Each call adds another document, so a
        // case can have an undated verdict and a dated one together.
        const auto id = db().insert("INSERT INTO document(case_id, path, sha256) VALUES(?,?,?)",
            { case_id, QStringLiteral("/дела/Петров/приговор.pdf"), QStringLiteral("0") });
        Json summary = { { "doc_type", "Приговор" } };
        // The date is counted back from today, so the outcome does not depend on when the tests
        // run: 3 days ago lies within the 15-day term, 60 days ago lies beyond it. Without a value
        // the "date" key is left out entirely.
        if (days_ago)
            summary["date"] = util::iso_date_text(QDate::currentDate().addDays(-*days_ago)).toStdString();
        db().run("INSERT INTO document_summary(document_id, json) VALUES(?,?)", { id, util::dumps_q(summary) });
    }
    std::int64_t generation(const QString& doc_type, const std::optional<QString>& path)
    {
        // Puts a finished document straight into the table of main_case, bypassing the queue and
        // the model, so that a test can choose its path. The tab shows it after a reload.
        return db().insert("INSERT INTO generation(case_id, task_type, doc_type, docx_path, status) VALUES(?,?,?,?,?)",
            { main_case, criminal::TASK_TYPE, doc_type, opt(path), QStringLiteral("done") });
    }

    // The cast is unchecked and relies on card->criminal being a CriminalTab. The reference is
    // good until the card is destroyed.
    CriminalTab& tab() { return *static_cast<CriminalTab*>(card->criminal); }
    void open(std::optional<std::int64_t> id)
    {
        // The tab is reloaded explicitly after the card switches cases, so its state can be read
        // without showing the page. An empty id stands for a case not yet saved.
        card->open_case(id);
        tab().reload();
    }
    // An unknown kind gives index -1, which clears the combo box. Choosing the kind that is
    // already current changes no index, so Qt sends no change signal and the form is not rebuilt.
    void choose(const QString& kind) { tab().doc_type->setCurrentIndex(tab().doc_type->findData(kind)); }
    void fill_required()
    {
        // The spec follows the document and motion kinds selected at this moment, so call this
        // after choosing them. The padding around the word is deliberate: the tab has to trim it.
        // Optional fields stay as they are.
        const CriminalTab::Spec s = tab().spec();
        for (const auto& f : CriminalTab::fields_of(s))
            if (f.required)
                tab().set_field(f.id, QStringLiteral("  текст  "));
    }
    QString row_label(int row)
    {
        // The row must have a label item, since itemAt() returns null for a row that a single
        // widget spans. A label that is not a QLabel gives an empty string.
        auto* l = qobject_cast<QLabel*>(tab().form->itemAt(row, QFormLayout::LabelRole)->widget());
        return l ? l->text() : QString();
    }
    // Asks the layout, not the widget: isVisible() would be false for every row while the card has
    // not been shown.
    bool row_shown(QWidget* w) { return tab().form->isRowVisible(w); }
    // Accepts the preview of the creation just asked for.
    bool accept_preview()
    {
        // create() returns before its preview exists, so the event loop is run until the dialog
        // appears. A false result means that creation stopped earlier, at a check or a question.
        // After acceptance, settle() lets the queued work start before a test reads the queue.
        spin_until([&] { return bool(tab().dialog); });
        if (!tab().dialog)
            return false;
        tab().dialog->accept();
        settle();
        return true;
    }
    std::vector<tasks::Task> queued()
    {
        // There is no filter by status, so finished and failed tasks are included. The order by id
        // makes [0] the first one created and back() the newest. The tasks are copies: call again
        // to see a later status.
        std::vector<tasks::Task> out;
        for (const auto& r : db().query("SELECT id FROM task_queue WHERE kind='criminal' ORDER BY id"))
            out.push_back(ctx->core->queue->get(r.to_int("id")));
        return out;
    }
    // Until every task this tab started has settled.
    bool all_settled() { return spin_until([&] { return tab().tasks.isEmpty(); }, 60000); }

    std::unique_ptr<CaseCard> card;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    QStringList warnings, errors;
    std::int64_t petrov = 0, main_case = 0;
};

TEST_F(CrimTab, RowsOfEachKindAndValuesKeptByFieldId)
{
    // A fresh form starts with the motion kind, which is why the row checks before the loop expect
    // the motion type and the addressee.
    open(main_case);
    CriminalTab& t = tab();
    ASSERT_EQ(t.doc_type->count(), 3);
    EXPECT_EQ(t.doc_type->itemText(2), QStringLiteral("Апелляционная жалоба (ст. 389.6 УПК РФ)"));
    // Rows 0 to 7 are common to all kinds and are shown or hidden; the rows from index 8 on are
    // rebuilt for the kind. The label loop below starts from this number, so a new common row
    // changes both.
    EXPECT_EQ(t._base_rows, 8);
    EXPECT_EQ(row_label(0), QStringLiteral("&Документ:"));
    EXPECT_EQ(row_label(4), QStringLiteral("Позиция защиты:"));
    ASSERT_EQ(t.motion_type->count(), 14);
    EXPECT_EQ(t.motion_type->itemData(0).toString(), criminal::MOTIONS()[0].name);
    EXPECT_EQ(t.speech_style->currentData().toString(), QStringLiteral("развёрнутый"));
    EXPECT_EQ(t.speech_style->itemText(0), QStringLiteral("Лаконичный"));

    const struct {
        QString kind;
        bool motion, speech, appeal;
        QStringList labels;
    } kinds[] = {
        { criminal::SPEECH, false, true, false,
            { QStringLiteral("Ключевые доводы защиты:"), QStringLiteral("Данные о личности подзащитного:") } },
        { criminal::APPEAL, false, false, true,
            { QStringLiteral("Дата приговора / постановления:"), QStringLiteral("Доводы жалобы:"),
                QStringLiteral("Дата вручения копии:") } },
    };
    EXPECT_TRUE(row_shown(t.motion_type) && row_shown(t.addressee));
    EXPECT_FALSE(row_shown(t.speech_style) || row_shown(t.positions_box) || row_shown(t.appeal_obj));
    for (const auto& k : kinds) {
        choose(k.kind);
        EXPECT_EQ(row_shown(t.motion_type), k.motion) << k.kind.toStdString();
        EXPECT_EQ(row_shown(t.addressee), k.motion);
        EXPECT_EQ(row_shown(t.speech_style), k.speech);
        EXPECT_EQ(row_shown(t.positions_box), k.speech);
        EXPECT_EQ(row_shown(t.appeal_obj), k.appeal);
        EXPECT_TRUE(row_shown(t.goal));
        // The mode row stays hidden for speeches and appeals, yet the combo box still has a value;
        // the banner test finds "deep" in it.
        EXPECT_FALSE(row_shown(t.mode));
        QStringList labels;
        for (int r = t._base_rows; r < t.form->rowCount(); ++r)
            labels << row_label(r);
        EXPECT_EQ(labels, k.labels);
    }
    auto* speech_args = [&] {
        choose(criminal::SPEECH);
        return qobject_cast<QPlainTextEdit*>(t.field_inputs.at(0).second);
    }();
    ASSERT_NE(speech_args, nullptr);
    // Tab has to leave a multi-line field for the next one; by default QPlainTextEdit would insert
    // a tab character.
    EXPECT_TRUE(speech_args->tabChangesFocus());
    EXPECT_EQ(speech_args->height(), 64);

    // A motion's reasoning reappears, trimmed, as the appeal's; blanks do not.
    choose(criminal::MOTION);
    // This motion has both "grounds" and "target". The next one has "basis" and "grounds", so the
    // reasoning is carried by its shared id, the target has no field to go to, and the basis
    // starts empty.
    t.motion_type->setCurrentIndex(t.motion_type->findData(QStringLiteral("Об отводе")));
    t.set_field(QStringLiteral("grounds"), QStringLiteral("  довод защиты \n"));
    t.set_field(QStringLiteral("target"), QStringLiteral("судье"));
    // Another motion: the shared reasoning stays, the target goes.
    t.motion_type->setCurrentIndex(t.motion_type->findData(QStringLiteral("О проведении предварительного слушания")));
    EXPECT_EQ(t.field_values(),
        (criminal::FieldValues { { QStringLiteral("basis"), QString() },
            { QStringLiteral("grounds"), QStringLiteral("довод защиты") } }));
    t.set_field(QStringLiteral("grounds"), QStringLiteral("  довод защиты \n"));
    t.reload(); // the same kind again: every value kept
    EXPECT_EQ(t.field_values().value(QStringLiteral("grounds")), QStringLiteral("довод защиты"));
    choose(criminal::APPEAL);
    EXPECT_EQ(t.field_values(),
        (criminal::FieldValues { { QStringLiteral("act_date"), QString() },
            { QStringLiteral("grounds"), QStringLiteral("довод защиты") }, { QStringLiteral("received"), QString() } }));
    // An id outside the current form throws instead of being ignored, so a misspelt field in a
    // test shows at once. The target belonged to the earlier motion and is not a field of the
    // appeal.
    EXPECT_THROW(t.set_field(QStringLiteral("target"), QStringLiteral("x")), std::out_of_range);
    t.set_field(QStringLiteral("grounds"), QStringLiteral("   "));
    // A trip to the speech and back rebuilds the appeal's rows, so the value read next comes from
    // what was carried over, not from the old input.
    choose(criminal::SPEECH);
    choose(criminal::APPEAL);
    EXPECT_EQ(t.field_values().value(QStringLiteral("grounds")), QString()); // blanks do not carry over

    // Positions in the catalogue's order, titles by kind.
    t.positions.value(QStringLiteral("смягчение наказания"))->setChecked(true);
    t.positions.value(QStringLiteral("оправдание"))->setChecked(true);
    EXPECT_EQ(t.selected_positions(), (QStringList { QStringLiteral("оправдание"), QStringLiteral("смягчение наказания") }));
    EXPECT_EQ(t._title(criminal::SPEECH), QStringLiteral("Речь защитника в прениях сторон"));
    // Index 0 is a verdict and 1 a ruling; the choice changes the title of the appeal and, in the
    // hint, the act the case must contain.
    t.appeal_obj->setCurrentIndex(1);
    EXPECT_EQ(t._title(criminal::APPEAL), QStringLiteral("Апелляционная жалоба на постановление"));

    // The form of the previous case goes; the kind chosen stays.
    t.speech_style->setCurrentIndex(2);
    // Called while the appeal is selected. The positions, the appealed act, the style and the
    // typed reasoning return to their defaults, with the style at index 1, not 0; the document
    // kind is kept.
    t.reset_form();
    EXPECT_TRUE(t.selected_positions().isEmpty());
    EXPECT_EQ(t.appeal_obj->currentIndex(), 0);
    EXPECT_EQ(t.speech_style->currentIndex(), 1);
    EXPECT_EQ(t.doc_type->currentData().toString(), criminal::APPEAL);
    EXPECT_EQ(t.field_values().value(QStringLiteral("grounds")), QString());
    EXPECT_FALSE(t.last_deadline);
}

TEST_F(CrimTab, BannerAndAddresseeByStage)
{
    // Two contrasts to the main case: one at the trial stage without an article, where the
    // addressee becomes the court and the qualification reads "не указана", and one whose
    // represented person is a victim and so not someone to defend.
    const auto court = crim_case(QStringLiteral("В суде"), party(QStringLiteral("Сидоров Семён")),
        QStringLiteral("Подсудимый"), QStringLiteral("Судебное разбирательство"), std::nullopt);
    const auto victim = crim_case(QStringLiteral("Потерпевший"), party(QStringLiteral("Кузнецова Анна")),
        QStringLiteral("Потерпевший"), std::nullopt, std::nullopt);

    open(main_case);
    EXPECT_EQ(tab().role_info->text(),
        QStringLiteral("Подзащитный: Петров Пётр Петрович (обвиняемый). Квалификация: ч. 1 ст. 158 УК РФ. Документы "
                       "составляются от имени защитника в интересах подзащитного."));
    EXPECT_EQ(tab().addressee->currentText(), QStringLiteral("Следователю"));
    EXPECT_EQ(tab().mode->currentData().toString(), QStringLiteral("deep"));

    open(court);
    EXPECT_TRUE(tab().role_info->text().contains(QStringLiteral("(подсудимый). Квалификация: не указана. ")));
    EXPECT_EQ(tab().addressee->currentText(), QStringLiteral("Суду"));
    // The user's own choice stands until the form is reset.
    tab().addressee->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user. It is emitted by hand so that the tab treats the prosecutor as the user's choice and
    // keeps it through the reload.
    emit tab().addressee->activated(2);
    tab().reload();
    EXPECT_EQ(tab().addressee->currentText(), QStringLiteral("Прокурору"));
    open(main_case); // another case: the card resets the form
    EXPECT_EQ(tab().addressee->currentText(), QStringLiteral("Следователю"));
    const auto inquiry = crim_case(QStringLiteral("Следствие"), petrov, QStringLiteral("Подозреваемый"),
        QStringLiteral("Предварительное расследование"), std::nullopt);
    // The court case is opened in between so that the box shows "Суду" first; the investigator
    // seen afterwards then follows from the inquiry's stage and is not left from the previous
    // case.
    open(court);
    open(inquiry);
    EXPECT_EQ(tab().addressee->currentText(), QStringLiteral("Следователю"));

    open(victim);
    EXPECT_EQ(tab().role_info->text(), NO_DEFENDANT);
    // The missing defended party stops creation before any preview: one warning, no dialog, an
    // empty queue.
    tab().create();
    EXPECT_EQ(warnings, QStringList { NO_DEFENDANT });
    EXPECT_EQ(tab().dialog, nullptr);
    EXPECT_TRUE(queued().empty());
}

TEST_F(CrimTab, ChecksStopAtTheFirstFailure)
{
    // Without a saved case the very first check answers, and with an information message instead
    // of a warning.
    open(std::nullopt);
    tab().create();
    EXPECT_EQ(infos, QStringList { QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».") });

    open(main_case);
    // The restore motion has two required fields, both empty here, and one warning names them
    // together. For the other kinds this choice has no effect: the speech stops at the missing
    // position and the appeal at the missing verdict.
    tab().motion_type->setCurrentIndex(tab().motion_type->findData(criminal::RESTORE_MOTION));
    const struct {
        QString kind;
        QString warning;
    } cases[] = {
        { criminal::MOTION,
            QStringLiteral("Заполните поля: «Обжалуемый судебный акт», «Уважительные причины пропуска».") },
        { criminal::SPEECH,
            QStringLiteral("Выберите позицию защиты: оправдание, переквалификация или смягчение наказания (можно "
                           "несколько).") },
        { criminal::APPEAL,
            QStringLiteral("Добавьте приговор суда первой инстанции в события дела: от него отталкивается "
                           "апелляционная жалоба. Добавьте файл в папку дела и нажмите «Обновить из папки» на вкладке "
                           "«Общие сведения» или добавьте на вкладке «События» событие с видом документа "
                           "«Приговор».") },
    };
    for (const auto& c : cases) {
        warnings.clear();
        choose(c.kind);
        tab().create();
        EXPECT_EQ(warnings, QStringList { c.warning }) << c.kind.toStdString();
        // The button must be usable after a refusal, or the user could not correct the form and
        // try again.
        EXPECT_TRUE(tab().btn_create->isEnabled());
    }
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(tab().dialog, nullptr);
}

TEST_F(CrimTab, TheAppealsTypedDatesMustBeDaysOfTheCaseYears)
{
    // A verdict of 3 days ago gets the appeal past the check for one and keeps its term open, so a
    // question in this test can come only from the typed date.
    verdict(main_case, 3);
    open(main_case);
    choose(criminal::APPEAL);
    // The first two are not calendar days, and the third is a real day outside 1900 to 2100; all
    // three are refused with a warning. The last, 01.03.2045, is a real day within the range but
    // far ahead, so the user is asked to confirm it.
    const struct {
        const char* field;
        const char* typed;
        const char* warning; // none: a question
    } cases[] = {
        { "act_date", "32.13.2026", "Дата «32.13.2026» невозможна: укажите существующую дату в виде ДД.ММ.ГГГГ." },
        { "received", "31.02.2026", "Дата «31.02.2026» невозможна: укажите существующую дату в виде ДД.ММ.ГГГГ." },
        { "act_date", "05.03.1850", "Дата «05.03.1850» вне допустимых пределов: укажите год от 1900 до 2100." },
        { "act_date", "01.03.2045", nullptr },
    };
    for (const auto& c : cases) {
        warnings.clear();
        questions.clear();
        // Both dates are emptied on every round, because a bad value left in one field would be
        // reported in place of the one under test.
        tab().set_field(QStringLiteral("act_date"), QString());
        tab().set_field(QStringLiteral("received"), QString());
        tab().set_field(QString::fromLatin1(c.field), QString::fromUtf8(c.typed));
        tab().create();
        if (c.warning) {
            EXPECT_EQ(warnings, QStringList { QString::fromUtf8(c.warning) }) << c.typed;
            EXPECT_TRUE(questions.isEmpty());
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_EQ(questions, QStringList { QStringLiteral("Дата 01.03.2045 — верно?") });
        }
        // answer_yes is not set in this test, so the question about 2045 is left unconfirmed and
        // creation ends there, like after a warning.
        EXPECT_EQ(tab().dialog, nullptr) << c.typed;
        EXPECT_TRUE(tab().btn_create->isEnabled());
    }
}

TEST_F(CrimTab, HintUnderTheFormForAnAppeal)
{
    open(main_case);
    EXPECT_TRUE(tab().mode_hint->isHidden()); // a motion
    choose(criminal::APPEAL);
    EXPECT_EQ(tab().mode_hint->text(),
        QStringLiteral("Добавьте приговор суда первой инстанции в события дела — без него жалоба не готовится."));
    EXPECT_FALSE(tab().mode_hint->isHidden());

    // The verdict exists but has no date, so the hint moves from asking for the act to asking for
    // its date. With a ruling chosen the verdict does not count, and the hint asks for the ruling
    // to be added.
    verdict(main_case, std::nullopt);
    tab().appeal_obj->setCurrentIndex(1);
    EXPECT_TRUE(tab().mode_hint->text().startsWith(QStringLiteral("Добавьте постановление суда первой инстанции")));
    tab().appeal_obj->setCurrentIndex(0);
    EXPECT_EQ(tab().mode_hint->text(),
        QStringLiteral("Дата обжалуемого акта не определена: укажите её в поле «Дата приговора / постановления»."));

    verdict(main_case, 3);
    // The row was inserted behind the tab's back, so the handler is called directly to work out
    // the hint again. The dated verdict now decides, although the undated one is still there.
    tab()._type_changed();
    const QString term = tab().mode_hint->text();
    EXPECT_TRUE(term.startsWith(QStringLiteral("Срок апелляционного обжалования — 15 суток"))) << term.toStdString();
    // A typed date is the form's, not the hint's.
    tab().set_field(QStringLiteral("act_date"), QStringLiteral("01.01.2020"));
    EXPECT_EQ(tab().mode_hint->text(), term);

    // Not missed: no question; a preview left without sending starts nothing.
    tab().set_field(QStringLiteral("act_date"), QString());
    tab().create();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_TRUE(tab().last_deadline);
    EXPECT_FALSE(tab().last_deadline->missed);
    spin_until([&] { return bool(tab().dialog); });
    ASSERT_TRUE(tab().dialog);
    auto* heading = tab().dialog->findChild<QLabel*>(QStringLiteral("PageTitle"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Данные для документа «Апелляционная жалоба на приговор»"));
    // Rejecting the preview has to leave no task behind and give the button back.
    tab().dialog->reject();
    settle();
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(tab().btn_create->isEnabled());

    // A verdict of 60 days ago is past the 15-day term, so the hint ends with the offer of the
    // restore motion, before create() is pressed.
    const auto late = crim_case(QStringLiteral("Поздно"), petrov, QStringLiteral("Осуждённый"), std::nullopt, std::nullopt);
    verdict(late, 60);
    open(late);
    choose(criminal::APPEAL);
    EXPECT_TRUE(tab().mode_hint->text().endsWith(
        QStringLiteral(" Вместе с жалобой можно подготовить ходатайство о восстановлении срока (ст. 389.5 УПК РФ).")))
        << tab().mode_hint->text().toStdString();
    open(std::nullopt);
    EXPECT_TRUE(tab().mode_hint->isHidden());
}

TEST_F(CrimTab, MissedAppealWithTheRestoreMotionTiedToIt)
{
    verdict(main_case, 60);
    open(main_case);
    choose(criminal::APPEAL);
    tab().goal->setText(QStringLiteral("  отменить приговор  "));
    // Prepares a "yes" for the missed-term question, which create() asks before the preview. One
    // accepted preview then queues both documents.
    answer_yes = true;
    tab().create();
    ASSERT_TRUE(tab().last_deadline);
    // A copy, because the message and the date are compared later, after the tasks have been
    // queued.
    const criminal::AppealDeadline dl = *tab().last_deadline;
    EXPECT_TRUE(dl.missed);
    EXPECT_EQ(questions,
        QStringList { dl.message()
            + QStringLiteral("\n\nПодготовить вместе с жалобой ходатайство о восстановлении срока апелляционного "
                             "обжалования (ст. 389.5 УПК РФ)?") });
    ASSERT_TRUE(accept_preview());

    const auto all = queued();
    ASSERT_EQ(all.size(), 2u);
    const Json& appeal = all[0].payload;
    const Json& motion = all[1].payload;
    EXPECT_EQ(util::get_string(appeal, "doc_type"), QStringLiteral("Апелляционная жалоба на приговор"));
    EXPECT_EQ(util::get_string(appeal, "goal"), QStringLiteral("отменить приговор"));
    EXPECT_EQ(appeal.at("criminal"), (Json { { "doc_kind", "appeal" }, { "title", "Апелляционная жалоба на приговор" } }));
    EXPECT_TRUE(util::get_string(appeal, "instruction").contains(dl.message()));
    EXPECT_EQ(util::get_string(motion, "doc_type"), RESTORE_TITLE);
    EXPECT_EQ(util::get_string(motion, "goal"), QStringLiteral("восстановить срок апелляционного обжалования"));
    // The motion refers to the appeal by task id, so the appeal has to be queued first.
    EXPECT_EQ(motion.at("related_to"), all[0].id);
    EXPECT_FALSE(motion.contains("goal_anon"));
    EXPECT_EQ(motion.at("criminal"),
        (Json { { "doc_kind", "motion" }, { "motion_type", criminal::RESTORE_MOTION.toStdString() },
            { "title", RESTORE_TITLE.toStdString() } }));
    const QString rtext = util::get_string(motion, "instruction");
    // The restore motion goes to the court, although this case has no stage and an ordinary motion
    // in it would be addressed to the investigator.
    EXPECT_TRUE(rtext.contains(QStringLiteral("Адресат: суду."))) << rtext.toStdString();
    EXPECT_TRUE(rtext.contains(QStringLiteral("Ходатайство подаётся вместе с апелляционной жалобой. ") + dl.message()));
    EXPECT_TRUE(rtext.contains(QStringLiteral("приговор от ") + ru(dl.act_date))) << rtext.toStdString();
    // The events are optional in a payload; when both tasks have them, they must be the same, as
    // the two documents rest on one set of facts.
    if (appeal.contains("events") && motion.contains("events")) {
        EXPECT_EQ(appeal.at("events"), motion.at("events"));
    }
    EXPECT_EQ(tab().notice()->text(),
        QStringLiteral("Документ готовится нейромодулем. Ход выполнения — внизу левой панели; при обрыве сети "
                       "генерация приостановится и продолжится автоматически."));

    // Both run to their end; the case now has the restore motion, so no offer.
    ASSERT_TRUE(all_settled());
    for (const auto& t : queued())
        EXPECT_EQ(t.status, tasks::TaskStatus::DONE) << t.error.value_or(QString()).toStdString();
    EXPECT_EQ(tab().table->rowCount(), 2);
    EXPECT_TRUE(tab().btn_motion->isHidden());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(CrimTab, MissedAppealAloneThenTheRestoreButton)
{
    verdict(main_case, 60);
    open(main_case);
    choose(criminal::APPEAL);
    // Declining the motion does not cancel the appeal. One task is queued, and the notice of the
    // finished document opens with the missed term and is followed by the button for preparing the
    // motion later.
    answer_yes = false;
    tab().create();
    ASSERT_TRUE(accept_preview());
    ASSERT_EQ(queued().size(), 1u);
    ASSERT_TRUE(all_settled());
    ASSERT_TRUE(tab().last_deadline);
    const criminal::AppealDeadline dl = *tab().last_deadline;
    EXPECT_TRUE(tab().notice()->text().startsWith(dl.message() + u'\n')) << tab().notice()->text().toStdString();
    EXPECT_FALSE(tab().btn_motion->isHidden());
    EXPECT_EQ(tab().btn_motion->text(), QStringLiteral("Подготовить &ходатайство о восстановлении срока (ст. 389.5 УПК РФ)"));

    warnings.clear();
    // Switches the form to the restore motion, fills in the appealed act from last_deadline and
    // goes on to the usual checks. The reasons for missing the term are still empty, so creation
    // stops with a warning naming that single field, and the queue keeps its one task.
    tab().create_restore_motion();
    EXPECT_TRUE(tab().btn_motion->isHidden());
    EXPECT_EQ(tab().doc_type->currentData().toString(), criminal::MOTION);
    EXPECT_EQ(tab().motion_type->currentData().toString(), criminal::RESTORE_MOTION);
    EXPECT_EQ(tab().field_values().value(QStringLiteral("act")), QStringLiteral("акт от ") + ru(dl.act_date));
    EXPECT_EQ(warnings, QStringList { QStringLiteral("Заполните поля: «Уважительные причины пропуска».") });
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(CrimTab, SpeechLengthAndItsReadingCopy)
{
    open(main_case);
    choose(criminal::SPEECH);
    tab().positions.value(QStringLiteral("оправдание"))->setChecked(true);
    // Index 2 is the oratorical style, which has to arrive in the payload as "ораторский".
    tab().speech_style->setCurrentIndex(2);
    tab().create();
    ASSERT_TRUE(accept_preview());
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].payload.at("criminal"),
        (Json { { "doc_kind", "closing_speech" }, { "title", "Речь защитника в прениях сторон" },
            { "style", "ораторский" } }));
    ASSERT_TRUE(all_settled());
    const std::int64_t first = queued()[0].id;
    ASSERT_EQ(queued()[0].status, tasks::TaskStatus::DONE) << queued()[0].error.value_or(QString()).toStdString();
    EXPECT_TRUE(tab().notice()->text().startsWith(QStringLiteral(
        "Ориентировочная длительность речи: ≈ 7 мин. «Текст для чтения» — крупный шрифт без шапки.\n")))
        << tab().notice()->text().toStdString();
    EXPECT_FALSE(tab().btn_reading->isHidden());
    const criminal::CrimResult r1 = ctx->criminal->crim_result(first);
    ASSERT_TRUE(r1.reading_path);
    tab().open_reading(); // nothing selected: the newest speech
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], *r1.reading_path);

    // The document goes, its reading copy stays: the next speech's copy
    // takes another free name, and the button opens that one.
    fs::remove(r1.path);
    // The form still has its position and style, so the second speech needs no further input.
    tab().create();
    ASSERT_TRUE(accept_preview());
    ASSERT_TRUE(all_settled());
    const std::int64_t second = queued().back().id;
    const criminal::CrimResult r2 = ctx->criminal->crim_result(second);
    ASSERT_TRUE(r2.reading_path);
    // The copy's real name no longer matches the one derived from the document's path. If
    // open_reading() derived the name, it would open the first speech's copy; the stored path has
    // to be used.
    ASSERT_NE(*r2.reading_path, docx::reading_path_for(r2.path));
    ASSERT_EQ(tab().rows.size(), 2u);
    // Row 0 is the newest document. The first speech keeps its row although its file is gone.
    tab().table->selectRow(0);
    ASSERT_EQ(selected_id(tab().table).toLongLong(), r2.generation_id);
    tab().open_reading();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], *r2.reading_path);
    EXPECT_TRUE(warnings.isEmpty() && errors.isEmpty());
}

TEST_F(CrimTab, ResultNoticeLines)
{
    open(main_case);
    // The result is filled in by hand and passed to _done(), so the notice is checked without a
    // task or the model.
    criminal::CrimResult r;
    r.path = dir / u8"Документ.docx";
    r.notice = QStringLiteral("Проект подготовлен ИИ.");
    const QString base = QStringLiteral("Проект подготовлен ИИ.\nФайл: ") + util::path_to_qstring(r.path);
    const QString length = QStringLiteral("Ориентировочная длительность речи: ≈ 12 мин");
    const QString reading = QStringLiteral(". «Текст для чтения» — крупный шрифт без шапки.");
    // A length of 12 gives the line, with the remark about the estimate only when the flag is set.
    // Zero minutes and an absent value both drop the length together with the mention of the
    // reading copy, even when the estimate flag is true.
    const struct {
        QString kind;
        std::optional<std::int64_t> minutes;
        bool estimate;
        QString expected;
    } cases[] = {
        { criminal::SPEECH, 12, true, length + QStringLiteral(" (оценка по объёму текста)") + reading + u'\n' + base },
        { criminal::SPEECH, 12, false, length + reading + u'\n' + base },
        { criminal::SPEECH, 0, false, base },
        { criminal::SPEECH, std::nullopt, true, base },
        { criminal::APPEAL, std::nullopt, false, base }, // no term computed for this form
    };
    for (const auto& c : cases) {
        r.doc_kind = c.kind;
        r.speech_minutes = c.minutes;
        r.speech_estimate = c.estimate;
        tab()._done(r);
        EXPECT_EQ(tab().notice()->text(), c.expected);
    }
}

TEST_F(CrimTab, ReadingCopySelectionAndOpenerFailure)
{
    const fs::path speech = dir / u8"Речь.docx";
    // The content is irrelevant, since the opener is fake; the files just have to exist. Each
    // temporary stream closes at the end of its statement, so the files are there before the tab
    // looks.
    std::ofstream(speech) << "x";
    std::ofstream(docx::reading_path_for(speech)) << "x";
    const auto speech_id = generation(QStringLiteral("Речь защитника в прениях сторон"), util::path_to_qstring(speech));
    generation(QStringLiteral("Ходатайство об отводе"), util::path_to_qstring(dir / u8"Отвод.docx"));
    open(main_case);
    ASSERT_EQ(tab().table->rowCount(), 2);
    EXPECT_FALSE(tab().btn_reading->isHidden());

    tab().table->selectRow(0); // the motion, the newest
    tab().open_reading();
    EXPECT_EQ(infos, QStringList { PICK_SPEECH });
    EXPECT_TRUE(opened.empty());

    // Clearing the selection leaves a current cell behind, so both are cleared to reach the state
    // where nothing is chosen and the speech is found by itself.
    tab().table->clearSelection();
    tab().table->setCurrentItem(nullptr);
    tab().open_reading();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], docx::reading_path_for(speech));

    // A refusal of the opener is a warning with its reason.
    platform::set_file_opener(std::make_unique<FakeOpener>(&opened, std::errc::not_supported));
    tab().open_reading();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Нет программы для открытия файла"))) << warnings[0].toStdString();
    EXPECT_TRUE(errors.isEmpty());

    fs::remove(docx::reading_path_for(speech));
    tab().open_reading();
    EXPECT_EQ(warnings.last(), NO_READING);
    // Still 2: a missing copy is reported before the opener is called.
    EXPECT_EQ(opened.size(), 2u);

    // A path the system refuses to look at (a name over the length limit)
    // is not found either, not an exception out of the button's slot.
    db().run("UPDATE generation SET docx_path=? WHERE id=?",
        { util::path_to_qstring(dir / (std::string(300, 'a') + ".docx")), speech_id });
    tab().reload();
    tab().table->clearSelection();
    tab().table->setCurrentItem(nullptr);
    tab().open_reading();
    ASSERT_EQ(warnings.size(), 3) << infos.join(u'|').toStdString();
    EXPECT_EQ(warnings.last(), NO_READING);
    EXPECT_EQ(opened.size(), 2u);

    // No speech at all.
    db().run("DELETE FROM generation WHERE id=?", { speech_id });
    tab().reload();
    EXPECT_TRUE(tab().btn_reading->isHidden());
    // Called directly although the button is hidden: without a speech the method has to answer
    // with the request to choose one.
    tab().open_reading();
    EXPECT_EQ(infos.last(), PICK_SPEECH);
}

TEST_F(CrimTab, FreeMotionAndSettledTasksOfThisTab)
{
    open(main_case);
    tab().motion_type->setCurrentIndex(tab().motion_type->findData(QStringLiteral("Иное")));
    // Fills what the checks demand; the subject is then replaced, because the title "Ходатайство о
    // приобщении характеристики" is built from it.
    fill_required();
    tab().set_field(QStringLiteral("subject"), QStringLiteral("о приобщении характеристики"));
    tab().create();
    ASSERT_TRUE(accept_preview());
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(util::get_string(queued()[0].payload, "doc_type"), QStringLiteral("Ходатайство о приобщении характеристики"));
    EXPECT_EQ(queued()[0].payload.at("criminal").at("motion_type"), "иное");
    EXPECT_TRUE(util::get_string(queued()[0].payload, "instruction").contains(QStringLiteral("Адресат: следователю.")));
    ASSERT_TRUE(all_settled());

    // Failures: of this case while the tab shows, not of another case or kind.
    card->show();
    // The card must be shown and this page current, since the tab reports failures just while it
    // is visible.
    card->tabs->setCurrentWidget(card->criminal);
    ASSERT_TRUE(tab().isVisible());
    // A task made by hand and announced through the context's signal. It first belongs to another
    // case, then to another kind, and neither may produce a message; the third time both match. No
    // error code is set, so the text falls back to the one for "internal".
    tasks::Task t;
    t.id = 900;
    t.kind = criminal::KIND;
    t.status = tasks::TaskStatus::FAILED;
    t.payload = { { "case_id", main_case + 1 }, { "doc_type", "Ходатайство" } };
    emit ctx->task_settled(t);
    t.kind = QStringLiteral("procedural");
    t.payload["case_id"] = main_case;
    emit ctx->task_settled(t);
    EXPECT_TRUE(errors.isEmpty());
    t.kind = criminal::KIND;
    emit ctx->task_settled(t);
    EXPECT_EQ(errors, QStringList { QStringLiteral("Документ «Ходатайство» не создан. ") + error_text(QStringLiteral("internal")) });
    // With another page in front the same failure adds no second message, so the count stays at 1.
    card->tabs->setCurrentIndex(0);
    emit ctx->task_settled(t);
    EXPECT_EQ(errors.size(), 1);
}

} // namespace
} // namespace verdolina::ui
