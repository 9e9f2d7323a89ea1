// The create-document page over a real application context and the fake
// service: the inputs of each field type, the form built from a catalogue
// (basis line, required marks, one party picker per key, the schedule
// note), the choosers and select_type, the one catalogue refresh on first
// show, the party pickers across directory changes and a party created on
// the spot, the settings and the folder chooser, a whole creation from the
// preview to the opened file, its failures, and the history's opener.
#include "fake_opener.h"
#include "platform/file_opener.h"
#include "support/fake_service.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "test_bridge_support.h"
#include "ui/app_context.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/pages/create_page.h"
#include "ui/pages/parties.h"
#include "ui/repo.h"
#include "ui/widgets.h"
#include "ui_test_util.h"
#include "util/path.h"
#include "util/value_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <fstream>
#include <gtest/gtest.h>

using namespace verdolina;
namespace vt = verdolina::testing;
namespace fs = std::filesystem;
using util::Json;
using vt::Chunk;
using vt::Reply;

namespace {

// Expected for a history row with no stored path and for a row whose path leads to no file.
const QString NO_FILE = QStringLiteral("Файл документа не найден (перемещён или удалён).");

// Two kinds; the sale has appendices, a schedule and party fields whose
// labels repeat a role and each other.
Json fixture_catalog(const std::string& version = "2099.01.01-1", const std::string& loan_title = "Договор займа")
{
    // The loan's title is blank here and filled in below. The sale's default values are picked for
    // their edges: "наличными" is not among the options of its select, months defaults to the
    // number 0, and agreed defaults to 1 rather than true.
    Json c = Json::parse(R"({
      "attachments": {"act": {"title": "Акт приёма-передачи"},
                      "payment_schedule": {"title": "График платежей", "deterministic": true}},
      "kinds": [
        {"id": "contract", "title": "Договоры", "types": [
          {"id": "loan", "title": "", "legal_basis": "ГК РФ, ст. 807",
           "roles": ["Займодавец", "Заёмщик"], "task_type": "create_document",
           "fields": [{"id": "number", "label": "Номер", "type": "text", "hint": "например 12"},
                      {"id": "sum", "label": "Сумма", "type": "money", "required": true},
                      {"id": "note", "label": "Условия", "type": "textarea", "default": "не применяется"}],
           "attachments": [], "schedule": null},
          {"id": "sale", "title": "Договор купли-продажи", "legal_basis": "ГК РФ, ст. 454",
           "roles": ["Продавец", "Покупатель"], "task_type": "create_document",
           "fields": [{"id": "price", "label": "Цена", "type": "money", "required": true},
                      {"id": "months", "label": "Срок", "type": "number", "default": 0},
                      {"id": "start", "label": "Первый платёж", "type": "date"},
                      {"id": "how", "label": "Порядок оплаты", "type": "select",
                       "options": ["в рассрочку", "сразу"], "default": "наличными"},
                      {"id": "agreed", "label": "Согласовано", "type": "bool", "required": true, "default": 1},
                      {"id": "seller2", "label": "Продавец", "type": "party"},
                      {"id": "guarantor", "label": "Поручитель", "type": "party"},
                      {"id": "guarantor2", "label": "Поручитель", "type": "party"}],
           "attachments": ["act", "payment_schedule"],
           "schedule": {"kind": "installment", "fields": {"principal": "price", "months": "months", "start": "start"},
                        "kind_field": "how", "kind_map": {"в рассрочку": "installment"}}}]},
        {"id": "statement", "title": "Заявления", "types": [
          {"id": "claim", "title": "Исковое заявление", "legal_basis": "ГПК РФ, ст. 131",
           "roles": ["Истец"], "task_type": "create_document",
           "fields": [{"id": "court", "label": "Суд", "type": "text", "required": true}],
           "attachments": [], "schedule": null}]}]})");
    // The version decides adoption: against the cached 2099.01.01-1, a served 2099.02.01-1 is
    // taken and a served 2098.01.01-1 is not.
    c["version"] = version;
    // Position 0/0 is the loan. The refresh test reads this title back as the first entry of the
    // type chooser, so the loan has to stay first in the JSON above.
    c["kinds"][0]["types"][0]["title"] = loan_title;
    return c;
}

// Builds the event stream of one model answer: start, an optional progress event, a single delta
// with the whole text, then done. An object is sent as its JSON text, while a JSON string is sent
// as its bare characters, so streamed(Json("не JSON вовсе"), false) yields an answer that cannot
// be parsed.
Reply streamed(const Json& reply, bool with_progress = true)
{
    std::vector<Chunk> chunks { Chunk::event("start", { { "engine", "fake" }, { "prompt_version", "cd-1" } }) };
    if (with_progress)
        chunks.push_back(Chunk::event("progress", { { "stage", "compose" } }));
    // Dumping a string as well would put it in quotes and make it valid JSON, and the
    // malformed-answer cases would lose their point.
    chunks.push_back(
        Chunk::event("delta", { { "text", reply.is_string() ? reply.get<std::string>() : util::dumps(reply) } }));
    chunks.push_back(Chunk::event("done", { { "stop_reason", "end_turn" } }));
    return Reply::events(std::move(chunks));
}

using vt::FakeOpener;

// Holds one application context over a temporary data folder, the fake service it talks to, and
// recorders for message boxes, opened files and progress events. Tests change the data or script
// the service first, then call open_page(), because the page reads its catalogue, mode and folder
// from the context.
struct CreatePage : ::testing::Test {
    CreatePage()
        : app(vt::gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
    {
        // Needs the context already open, and the service running so that base_url() has an
        // address to give.
        boot();
        // The boxes are replaced by recorders, so a warning or an error ends up in a list the test
        // can compare and no real box waits for a click.
        auto& p = ui::msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // Stands in for the folder dialog: notes the folder it was asked to start in and answers
        // chosen_dir. An empty chosen_dir plays a cancelled dialog.
        p.existing_dir = [this](QWidget*, const QString&, const QString& start) {
            dir_starts << start;
            return chosen_dir;
        };
        // 0 is QDialog::Rejected, so a dialog run through this hook counts as cancelled at once.
        p.run_modal = [](QDialog*) { return 0; };
        // The opener is global to the process, so the earlier one is kept here and put back by the
        // destructor. The fake one records into the member opened through a raw pointer and must
        // not stay installed after the fixture is gone.
        previous_opener = platform::set_file_opener(std::make_unique<FakeOpener>(&opened, open_fails));
        // The fixture catalogue, newer than the built-in one, as if cached
        // by an earlier run.
        std::ofstream(ctx->core->paths.root / "catalog.json")
            << util::dumps(Json { { "catalog", fixture_catalog() }, { "etag", "v0" } });
        lender = party("Иванов Иван Иванович", "ФЛ");
        firm = party("ООО «Ромашка»", "ЮЛ");
    }
    ~CreatePage() override
    {
        // The page holds a reference to the context, so it has to go before shutdown(). Member
        // order alone would destroy it too late, after this body has run.
        page.reset();
        platform::set_file_opener(std::move(previous_opener));
        ctx->shutdown();
    }
    // Points the context at the fake service, gives it a token pair and starts recording progress.
    // All of this belongs to one context object, so it has to be repeated for each newly opened
    // one.
    void boot()
    {
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        // The context is also the receiver object, so the connection ends together with it and a
        // replaced context cannot add events.
        QObject::connect(ctx.get(), &ui::AppContext::progress, ctx.get(),
            [this](const tasks::ProgressEvent& ev) { events.push_back(ev); });
    }
    // The same data folder under a client that repeats failed calls at once.
    void restart_with_quick_retries()
    {
        // The delay is saved to disk because the context opened below reads its settings afresh
        // from the same folder.
        ctx->core->settings->update([](config::Settings& s) { s.retry_base_delay = 0.001; });
        ctx->core->save_settings();
        // The assignment below opens the new context before the old one is destroyed, so the old
        // one must let go of the shared data folder first. The parties live in that folder, so
        // lender and firm stay valid ids afterwards.
        ctx->shutdown();
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
        boot();
    }
    // Builds the page without showing it, so the catalogue refresh tied to the first show does not
    // run unless a test calls show(). A second call replaces the page, and pointers into the
    // earlier one then dangle.
    ui::CreateDocPage& open_page()
    {
        page = std::make_unique<ui::CreateDocPage>(*ctx);
        return *page;
    }
    // Saves a new party and returns its row id, the value the pickers carry as item data.
    std::int64_t party(const char* name, const char* kind)
    {
        storage::DbRow d;
        d.set("kind", QString::fromUtf8(kind));
        d.set("name", QString::fromUtf8(name));
        return ui::repo::save_party(ctx->db(), d);
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The row labels of the form layouts of the current form body.
    QStringList row_labels() const
    {
        QStringList out;
        // Searches the body now in the scroll area, so after a rebuild the labels of the old form
        // are not counted. A row without a label adds a null string, which compares equal to "" in
        // the expected lists.
        for (QFormLayout* form : page->scroll->widget()->findChildren<QFormLayout*>())
            for (int r = 0; r < form->rowCount(); ++r)
                if (auto* item = form->itemAt(r, QFormLayout::LabelRole))
                    out << qobject_cast<QLabel*>(item->widget())->text();
                else
                    out << QString();
        return out;
    }
    void choose(QComboBox* box, std::int64_t id)
    {
        // The id is wrapped as qint64 to match the type of the item data. An id that is not listed
        // gives index -1, which leaves the box with no current item instead of failing here.
        box->setCurrentIndex(box->findData(QVariant::fromValue<qint64>(id)));
    }
    // Fills the loan and starts it; the preview once it is on screen.
    ui::ProcPreviewDialog* start_loan(const QString& folder)
    {
        // Fills just what the loan requires: the sum and both roles. The number and the conditions
        // are optional.
        page->select_type("loan");
        page->input("sum")->set_value(QStringLiteral("150 000"));
        choose(page->party_box("Займодавец"), lender);
        choose(page->party_box("Заёмщик"), firm);
        page->out_dir->setText(folder);
        page->create();
        // The preview comes up later, from the event loop. An error ends the wait too, so a
        // refused start returns null quickly. For the same reason errors must be empty before the
        // call: a leftover entry would end the wait before the dialog appears.
        vt::spin_until([&] { return bool(page->dialog) || !errors.isEmpty(); });
        return qobject_cast<ui::ProcPreviewDialog*>(page->dialog.data());
    }
    QString stored_out_dir() { return util::get_string(ctx->ui_settings(), "create_out_dir"); }
    QStringList cells(int row)
    {
        // Callers compare from column 1 on with mid(1); column 0 is left out of the expectations.
        QStringList out;
        for (int c = 0; c < page->history->columnCount(); ++c)
            out << page->history->item(row, c)->text();
        return out;
    }

    // Declared first and so destroyed last: the service outlives the context that calls it. In the
    // same way dir comes before ctx, whose data folder lies inside it.
    vt::FakeService svc { vt::FakeService::Scheme::Http };
    QApplication* app;
    vt::TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    std::unique_ptr<platform::FileOpener> previous_opener;
    std::vector<fs::path> opened;
    std::optional<std::errc> open_fails;
    std::unique_ptr<ui::CreateDocPage> page;
    // Grows over the whole test; a test that looks at one run must clear it or know that nothing
    // came before.
    std::vector<tasks::ProgressEvent> events;
    QStringList warnings, errors, dir_starts;
    QString chosen_dir;
    std::int64_t lender = 0, firm = 0;
};

} // namespace

TEST(FieldInput, ElementsAndValuesByType)
{
    vt::gui_app();
    // A JSON null default or hint means the field has none. The two options are set on each field,
    // whatever its type, to keep the table below short.
    auto field = [](const char* type, Json def = nullptr, Json hint = nullptr) {
        catalog::Field f { "f", QStringLiteral("Поле"), QString::fromUtf8(type) };
        f.default_value = std::move(def);
        f.hint = std::move(hint);
        f.options = { Json("а"), Json("б") };
        return f;
    };
    struct Case {
        catalog::Field f;
        QVariant first; // value before any set_value
        QVariant set; // given to set_value
        QVariant read; // value after it
    };
    // Each row checks the default, then a set value read back. Text is trimmed, so "  Тверь "
    // reads as "Тверь". The defaults of textarea and date are not taken over. A select reads empty
    // for a value outside its options, both as a default and when set. The string "0" is shown,
    // while the number 0 is not.
    const std::vector<Case> cases = {
        { field("text", "Москва"), QStringLiteral("Москва"), QStringLiteral("  Тверь "), QStringLiteral("Тверь") },
        // 0 is false: neither a default nor a value shows it.
        { field("number", 0), QString(), 0, QString() },
        { field("money", "0"), QStringLiteral("0"), 0, QString() },
        { field("textarea", "не берётся"), QString(), QStringLiteral(" строка\n "), QStringLiteral("строка") },
        { field("select", "в"), QString(), QStringLiteral("б"), QStringLiteral("б") },
        { field("select", "а"), QStringLiteral("а"), QStringLiteral("нет такого"), QString() },
        { field("bool", "да"), true, 0, false },
        { field("date", "2024-01-01"), QVariant(), QDate(2024, 3, 5), QDate(2024, 3, 5) },
        { field("date"), QVariant(), QVariant(), QVariant() },
    };
    for (const Case& c : cases) {
        // Type and default together name the row in a failure message, since several rows share a
        // type.
        const std::string name = c.f.type.toStdString() + " " + util::text_form(c.f.default_value).toStdString();
        ui::FieldInput in(c.f);
        // FieldInput leaves its widget to others. No form takes it here, so the test deletes it.
        std::unique_ptr<QWidget> owner(in.widget);
        EXPECT_EQ(in.value(), c.first) << name;
        in.set_value(c.set);
        EXPECT_EQ(in.value(), c.read) << name;
        EXPECT_EQ(in.widget->accessibleName(), QStringLiteral("Поле")) << name;
    }

    // A date at NO_DATE shows the special text; a set date its own form.
    ui::FieldInput date(field("date"));
    std::unique_ptr<QWidget> owner(date.widget);
    auto* edit = qobject_cast<QDateEdit*>(date.widget);
    EXPECT_EQ(edit->text(), QStringLiteral("не указана"));
    // Qt shows a date edit's special text just while the date equals the minimum, so the minimum
    // has to be NO_DATE for an unset date to read "не указана".
    EXPECT_EQ(edit->minimumDate(), ui::NO_DATE);
    date.set_value(QDate(2024, 3, 5));
    EXPECT_EQ(edit->text(), QStringLiteral("05.03.2024"));
    // An invalid variant takes the date back to unset, the same state as before the first
    // set_value().
    date.set_value(QVariant());
    EXPECT_EQ(edit->text(), QStringLiteral("не указана"));

    // Placeholders: the hint wins and is the tool tip too.
    const std::vector<std::pair<catalog::Field, QString>> placeholders = {
        { field("money"), QStringLiteral("сумма в рублях, например 150 000") },
        { field("number"), QStringLiteral("число") },
        { field("text"), QString() },
        { field("money", nullptr, "в рублях"), QStringLiteral("в рублях") },
    };
    for (const auto& [f, want] : placeholders) {
        ui::FieldInput in(f);
        std::unique_ptr<QWidget> w(in.widget);
        EXPECT_EQ(qobject_cast<QLineEdit*>(in.widget)->placeholderText(), want);
        // The built-in placeholders of money and number do not become tool tips; a hint from the
        // catalogue does.
        EXPECT_EQ(in.widget->toolTip(), f.hint.is_null() ? QString() : want);
    }
}

TEST_F(CreatePage, FormOfTheCatalogueType)
{
    open_page();
    EXPECT_EQ(items(page->kind), (QStringList { "Договоры", "Заявления" }));
    EXPECT_EQ(items(page->doc_type), (QStringList { "Договор займа", "Договор купли-продажи" }));
    EXPECT_EQ(page->basis->text(), QStringLiteral("Основание: ГК РФ, ст. 807"));
    // Roles come first, then the fields in catalogue order. The mark follows the required flag of
    // a field; the role rows carry none, although a run without these parties is refused.
    EXPECT_EQ(row_labels(), (QStringList { "Займодавец:", "Заёмщик:", "Номер:", "Сумма *:", "Условия:" }));
    // The loan's schedule is null, so its form has no schedule note. The sale below has a schedule
    // and gets one.
    EXPECT_TRUE(page->scroll->widget()->findChildren<QLabel*>(QStringLiteral("PageHint")).isEmpty());

    page->select_type("sale");
    EXPECT_EQ(page->kind->currentData().toString(), "contract");
    EXPECT_EQ(page->basis->text(),
        QStringLiteral("Основание: ГК РФ, ст. 454. Приложения: Акт приёма-передачи, График платежей."));
    // A required box shows no mark; a party field whose label is a role or an
    // earlier party field's label gets no picker of its own.
    EXPECT_EQ(row_labels(),
        (QStringList {
            "Продавец:", "Покупатель:", "Цена *:", "Срок:", "Первый платёж:", "Порядок оплаты:", "", "Поручитель:" }));
    QStringList keys;
    // The boxes are kept in form order, not sorted by key: sorted, "Покупатель" would come before
    // "Продавец".
    for (const auto& [key, box] : page->party_boxes)
        keys << key;
    EXPECT_EQ(keys, (QStringList { "Продавец", "Покупатель", "Поручитель" }));
    // The total also catches a stray picker for seller2 or guarantor2 that the key list would not
    // show.
    EXPECT_EQ(page->scroll->widget()->findChildren<QComboBox*>().size(), 3 + 1); // pickers and the select
    choose(page->party_box("Продавец"), lender);
    EXPECT_EQ(page->parties().at("Продавец"), lender);
    // A picker left at its first entry still has its key in the result, with no id as the value,
    // so at() does not throw.
    EXPECT_EQ(page->parties().at("Поручитель"), std::nullopt);
    const QVariantMap v = page->values();
    // QVariantMap sorts its keys, hence the alphabetical order. The party fields are absent
    // because their choices travel through parties().
    EXPECT_EQ(v.keys(), (QStringList { "agreed", "how", "months", "price", "start" }));
    EXPECT_EQ(v["agreed"], true);
    // The default "наличными" is not an option, so the select starts with nothing chosen and does
    // not fall back to the first option.
    EXPECT_EQ(v["how"], QString());
    EXPECT_EQ(page->scroll->widget()->findChildren<QLabel*>(QStringLiteral("PageHint")).size(), 1);

    // Another kind lands on its first type; an unknown id changes nothing.
    page->kind->setCurrentIndex(1);
    EXPECT_EQ(page->current_type()->id, "claim");
    // The same body pointer afterwards proves that the form was not rebuilt, not merely that it
    // looks alike.
    QWidget* body = page->scroll->widget();
    page->select_type("nothing");
    EXPECT_EQ(page->scroll->widget(), body);
    EXPECT_EQ(page->current_type()->id, "claim");
}

TEST_F(CreatePage, CatalogueRefreshOnFirstShowOnly)
{
    // One answer of the service to the catalogue request, and whether the page must take it over.
    struct Case {
        const char* name;
        std::function<void()> serve;
        bool adopted;
    };
    const std::vector<Case> cases = {
        { "newer", [&] { svc.set_catalog(fixture_catalog("2099.02.01-1", "Договор займа (новый)"), "v2"); }, true },
        { "unchanged", [&] { svc.script("/catalog", { Reply::empty(304) }); }, false },
        { "not offered", [&] { svc.set_catalog(std::nullopt); }, false },
        { "older", [&] { svc.set_catalog(fixture_catalog("2098.01.01-1", "Старый"), "v3"); }, false },
        { "invalid",
            [&] {
                // Its version is newer than the cached one, so the empty list of kinds is the one
                // thing that can keep it from being adopted.
                Json bad = fixture_catalog("2099.03.01-1");
                bad["kinds"] = Json::array();
                svc.set_catalog(bad, "v4");
            },
            false },
        { "dropped", [&] { svc.script("/catalog", { Reply::dropped_connection() }); }, false },
    };
    for (const Case& c : cases) {
        c.serve();
        // Requests are counted per case, so those of the previous case must not be included.
        svc.clear_requests();
        open_page();
        page->select_type("sale");
        // This choice serves as a marker: it survives if the form is left alone and is back at
        // entry 0 after a rebuild.
        choose(page->party_box("Продавец"), lender);
        const QPointer<QWidget> body = page->scroll->widget();
        page->show();
        ASSERT_TRUE(vt::spin_until([&] { return svc.count("/catalog") == 1; })) << c.name;
        // An adopted catalogue rebuilds the form, which destroys the old body.
        vt::spin_until([&] { return !body; }, c.adopted ? 5000 : 300);
        // The QPointer turns null once the old body is destroyed. An adopted catalogue had up to
        // five seconds for that; in the other cases the 300 ms wait gives a wrong rebuild time to
        // show itself.
        EXPECT_EQ(!body, c.adopted) << c.name;
        // The chosen kind and type stay; a rebuild drops the choices made.
        EXPECT_EQ(page->current_type()->id, "sale") << c.name;
        EXPECT_EQ(page->party_box("Продавец")->currentIndex() == 0, c.adopted) << c.name;
        EXPECT_EQ(page->doc_type->itemText(0),
            c.adopted ? QStringLiteral("Договор займа (новый)") : QStringLiteral("Договор займа"))
            << c.name;
        // A second show of the same page must not ask again. settle() gives a stray request the
        // chance to arrive before the count is checked.
        page->hide();
        page->show();
        vt::settle();
        EXPECT_EQ(svc.count("/catalog"), 1u) << c.name;
        page.reset();
        // Puts the cached catalogue back to 2099.01.01-1 whatever the case left there. Otherwise
        // the version adopted in the first case could stay cached, and the later cases would no
        // longer start from the title "Договор займа".
        fs::remove(ctx->core->paths.root / "catalog.json");
        std::ofstream(ctx->core->paths.root / "catalog.json")
            << util::dumps(Json { { "catalog", fixture_catalog() }, { "etag", "v0" } });
        svc.set_catalog(std::nullopt);
    }
}

TEST_F(CreatePage, PartyPickersAcrossDirectoryChanges)
{
    open_page();
    // Entry 0 stands for no choice, which is why index 0 is checked below wherever a choice must
    // be gone.
    const QStringList listed { "Не выбрано", "Иванов Иван Иванович (ФЛ)", "ООО «Ромашка» (ЮЛ)" };
    EXPECT_EQ(items(page->party_box("Займодавец")), listed);
    choose(page->party_box("Займодавец"), lender);
    choose(page->party_box("Заёмщик"), firm);

    // A renamed party stays chosen; a deleted one falls back to nothing.
    storage::DbRow renamed;
    renamed.set("kind", QStringLiteral("ФЛ"));
    renamed.set("name", QStringLiteral("Иванов И. И."));
    // With an id given, the same row is updated instead of a new one being added, so the picker
    // can find its choice again by id although the text has changed.
    ui::repo::save_party(ctx->db(), renamed, lender);
    ui::repo::delete_party(ctx->db(), firm);
    // The pickers reload on this signal, which the test raises itself after changing the database
    // through the repo.
    emit ctx->data_changed(QStringLiteral("parties"));
    EXPECT_EQ(page->party_box("Займодавец")->currentText(), QStringLiteral("Иванов И. И. (ФЛ)"));
    EXPECT_EQ(page->party_box("Заёмщик")->currentIndex(), 0);
    EXPECT_EQ(page->parties().at("Заёмщик"), std::nullopt);

    // A party made through one role's "Создать…" is listed in every picker and
    // chosen in that one only.
    page->create_party(QStringLiteral("Заёмщик"));
    auto* dlg = qobject_cast<ui::PartyDialog*>(page->dialog.data());
    ASSERT_TRUE(dlg);
    // Window modality lets create_party() return while the dialog is open, so the test can fill it
    // in and save it from outside.
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    // The kind is left as the dialog offers it, which gives the "(ФЛ)" seen in the pickers below.
    dlg->f.at("name")->setText(QStringLiteral("Абрамов Павел Сергеевич"));
    dlg->_save();
    vt::settle();
    EXPECT_EQ(page->party_box("Заёмщик")->currentText(), QStringLiteral("Абрамов Павел Сергеевич (ФЛ)"));
    EXPECT_EQ(page->party_box("Займодавец")->currentText(), QStringLiteral("Иванов И. И. (ФЛ)"));
    // The pickers are ordered by name, not by time of saving: Абрамов, added last, stands right
    // after the entry for no choice.
    EXPECT_EQ(items(page->party_box("Займодавец")).at(1), QStringLiteral("Абрамов Павел Сергеевич (ФЛ)"));

    // A cancelled dialog changes no picker.
    page->create_party(QStringLiteral("Займодавец"));
    qobject_cast<QDialog*>(page->dialog.data())->reject();
    vt::settle();
    EXPECT_EQ(page->party_box("Займодавец")->currentText(), QStringLiteral("Иванов И. И. (ФЛ)"));
}

TEST_F(CreatePage, SettingsAndFolderChooser)
{
    // Set before the page is built, which takes its starting mode from the context.
    ctx->set_mode(QStringLiteral("deep"));
    open_page();
    EXPECT_EQ(page->mode->currentData().toString(), "deep");
    EXPECT_EQ(page->out_dir->text(), util::path_to_qstring(docgen::default_out_dir()));

    page->out_dir->clear();
    // A deliberately untidy answer: the doubled slash, the "." and the "a/.." must all fold away,
    // leaving just Папка/Итоги below the temporary folder.
    chosen_dir = util::path_to_qstring(dir.path()) + QStringLiteral("//Папка/./a/../Итоги");
    page->pick_out_dir();
    // The folder field was cleared above, so the chooser has nothing to start from and falls back
    // to the home folder.
    EXPECT_EQ(dir_starts, QStringList { QDir::homePath() });
    EXPECT_EQ(page->out_dir->text(), QDir::toNativeSeparators(util::path_to_qstring(dir.path() / u8"Папка" / u8"Итоги")));
    // An empty answer is a cancelled chooser, and the folder picked before must stay in the field.
    chosen_dir.clear();
    page->pick_out_dir();
    EXPECT_EQ(page->out_dir->text(), QDir::toNativeSeparators(util::path_to_qstring(dir.path() / u8"Папка" / u8"Итоги")));

    ctx->save_ui_settings({ { "create_out_dir", "/где-то" } });
    ctx->set_mode(QStringLiteral("fast"));
    open_page();
    // Asking for "fast" ends with "standard" in the chooser, not with the earlier "deep".
    EXPECT_EQ(page->mode->currentData().toString(), "standard");
    EXPECT_EQ(page->out_dir->text(), QStringLiteral("/где-то"));
}

TEST_F(CreatePage, ARunFromThePreviewToTheOpenedFile)
{
    open_page();
    const fs::path out = dir / u8"Итоги";
    // Scripted once for two attempts: the cancelled one sends no request, so the answer is still
    // there for the accepted one.
    svc.script("/llm/messages",
        { streamed(Json { { "title", "Договор займа" }, { "body", "Займодавец передаёт деньги." },
            { "missing_info", Json::array({ "Паспорт", "Адрес" }) } }) });

    // A cancelled preview emits nothing and gives the button back.
    ui::ProcPreviewDialog* dlg = start_loan(QStringLiteral("  \"") + util::path_to_qstring(out) + "\" ");
    ASSERT_TRUE(dlg) << errors.join("\n").toStdString();
    EXPECT_FALSE(page->btn_create->isEnabled());
    // The folder is stored without the spaces and quotes typed around it. This happens before the
    // preview is answered, so it is remembered even if the user cancels.
    EXPECT_EQ(stored_out_dir(), util::path_to_qstring(out));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Проверьте данные перед генерацией"));
    dlg->reject();
    vt::settle();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(page->btn_create->isEnabled());
    // start_loan() waits for this pointer to become set. If it still held the rejected dialog, the
    // next wait would end at once with the wrong one.
    EXPECT_EQ(page->dialog, nullptr);

    dlg = start_loan(QStringLiteral("\"") + util::path_to_qstring(out) + "\"");
    ASSERT_TRUE(dlg);
    dlg->accept();
    // isHidden() is used because the page itself is not shown in this test: isVisible() would stay
    // false for the notice even after the page had revealed it.
    ASSERT_TRUE(vt::spin_until([&] { return !page->notice->isHidden(); }, 10000)) << errors.join("\n").toStdString();
    std::vector<double> percents;
    for (const auto& ev : events) {
        percents.push_back(ev.percent);
        EXPECT_EQ(ev.task_id, ui::PROGRESS_ID);
        EXPECT_EQ(ev.label, QStringLiteral("Генерация: Договор займа"));
    }
    // The exact sequence also shows that no step is reported twice and that the cancelled attempt
    // added nothing.
    EXPECT_EQ(percents, (std::vector<double> { 5, 30, 70, 100 }));
    EXPECT_EQ(events.back().status, tasks::TaskStatus::DONE);
    ASSERT_TRUE(page->last_result);
    const fs::path file = page->last_result->path;
    EXPECT_EQ(file.parent_path(), out);
    EXPECT_TRUE(fs::exists(file));
    // The missing items are joined with "; " on one line, between the standing AI notice and the
    // path of the file.
    EXPECT_EQ(page->notice->text(),
        docx::AI_NOTICE + QStringLiteral("\nНужно уточнить: Паспорт; Адрес\nФайл: ") + util::path_to_qstring(file));
    // The finished file was opened by the run itself, once, with no click.
    EXPECT_EQ(opened, std::vector<fs::path> { file });
    EXPECT_TRUE(page->btn_create->isEnabled());
    ASSERT_EQ(page->history->rowCount(), 1);
    EXPECT_EQ(cells(0).mid(1), (QStringList { "Договор займа", "Готов", util::path_to_qstring(file) }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // The history's button opens the newest entry.
    page->tabs->setCurrentIndex(1);
    page->btn_open->click();
    EXPECT_EQ(opened.size(), 2u);

    // The next run says nothing of the earlier file, nor after it failed.
    svc.script("/llm/messages", { streamed(Json("не JSON вовсе"), false) });
    dlg = start_loan(util::path_to_qstring(out));
    ASSERT_TRUE(dlg);
    // The notice of the earlier run is gone as soon as the new preview is up, before the run is
    // accepted.
    EXPECT_TRUE(page->notice->isHidden());
    dlg->accept();
    ASSERT_TRUE(vt::spin_until([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_TRUE(page->notice->isHidden());
}

TEST_F(CreatePage, RunsThatStopEarlyOrFail)
{
    // Must come before open_page(): it replaces the context, and a page keeps a reference to the
    // one it was built with.
    restart_with_quick_retries();
    open_page();
    const QString out = util::path_to_qstring(dir / u8"Итоги");

    // No folder: a warning, nothing stored, the button stays.
    page->out_dir->setText(QStringLiteral("  \"\"  "));
    page->create();
    EXPECT_EQ(warnings, QStringList { "Укажите папку результатов." });
    EXPECT_EQ(stored_out_dir(), QString());
    EXPECT_TRUE(page->btn_create->isEnabled());

    // A required field left empty: the error box, no preview, the folder kept.
    page->select_type("loan");
    page->out_dir->setText(out);
    page->create();
    ASSERT_TRUE(vt::spin_until([&] { return !errors.isEmpty(); }));
    // Roles are named first and tagged "(сторона)", then the required fields. The optional number
    // and conditions are not mentioned.
    EXPECT_EQ(errors[0],
        QStringLiteral("Заполните обязательные поля: «Займодавец» (сторона), «Заёмщик» (сторона), «Сумма»."));
    EXPECT_EQ(page->dialog, nullptr);
    EXPECT_TRUE(page->btn_create->isEnabled());
    // The folder is stored before the fields are checked, so it stays although the form was
    // refused.
    EXPECT_EQ(stored_out_dir(), out);
    EXPECT_TRUE(events.empty());
    // An old entry would make the wait inside start_loan() end before the preview is there; the
    // same goes for the later clears.
    errors.clear();

    // A malformed answer: the box says so, the history lists the failure.
    svc.script("/llm/messages", { streamed(Json("не JSON вовсе"), false) });
    ui::ProcPreviewDialog* dlg = start_loan(out);
    ASSERT_TRUE(dlg);
    dlg->accept();
    ASSERT_TRUE(vt::spin_until([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_EQ(errors[0], docgen::BAD_REPLY_TEXT);
    EXPECT_EQ(events.back().status, tasks::TaskStatus::FAILED);
    EXPECT_EQ(events.back().percent, 0);
    // An answer did come back, so the attempt is listed as failed, with an empty file column. The
    // network failure below got no answer and adds no row.
    ASSERT_EQ(page->history->rowCount(), 1);
    EXPECT_EQ(cells(0).mid(1), (QStringList { "Договор займа", "Ошибка", "" }));
    EXPECT_TRUE(page->notice->isHidden());
    errors.clear();

    // A network failure: its own text, no history row.
    svc.on("/llm/messages", [](const vt::ReceivedRequest&) { return Reply::dropped_connection(); });
    events.clear();
    dlg = start_loan(out);
    ASSERT_TRUE(dlg);
    dlg->accept();
    ASSERT_TRUE(vt::spin_until([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_EQ(errors[0], ui::error_text(QStringLiteral("network")));
    EXPECT_EQ(events.back().status, tasks::TaskStatus::FAILED);
    EXPECT_EQ(page->history->rowCount(), 1);
    EXPECT_TRUE(page->btn_create->isEnabled());
    errors.clear();

    // An output folder that cannot be made (a file stands in its path): the
    // system's cause in Russian, not its English text.
    std::ofstream(dir / u8"Итоги.txt") << "x";
    // The parent of this folder is an ordinary file, so creating the folder fails. The answer
    // itself is valid, which places the failure at the saving step.
    const fs::path blocked = dir / u8"Итоги.txt" / u8"Договоры";
    svc.script("/llm/messages", { streamed(Json { { "title", "Договор займа" }, { "body", "Текст." } }) });
    dlg = start_loan(util::path_to_qstring(blocked));
    ASSERT_TRUE(dlg);
    dlg->accept();
    ASSERT_TRUE(vt::spin_until([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_EQ(errors[0], QStringLiteral("Не удалось сохранить файл: на месте папки стоит файл с тем же именем."));
    EXPECT_EQ(events.back().status, tasks::TaskStatus::FAILED);
    EXPECT_TRUE(page->btn_create->isEnabled());
}

TEST_F(CreatePage, HistoryOpener)
{
    const QString real = util::path_to_qstring(dir / u8"Договор.docx");
    std::ofstream(dir / u8"Договор.docx") << "x";
    // Inserts a generation and the history entry that points to it. Without a path the column is
    // NULL, as opposed to a path whose file does not exist.
    auto row = [&](const std::optional<QString>& path, const char* status) {
        const auto gen = ctx->db().insert(
            "INSERT INTO generation(task_type, doc_type, docx_path, status) VALUES('create_document','Договор',?,?)",
            { path ? storage::DbValue(*path) : storage::DbValue(), QString::fromUtf8(status) });
        ctx->db().insert(
            "INSERT INTO request_history(module, title, generation_id) VALUES('create','Договор',?)", { gen });
    };
    // The newest entry is listed on top, so these inserts appear in reverse: the real file is row
    // 0, the deleted one row 1, and the one without a path row 2.
    row(std::nullopt, "error");
    row(util::path_to_qstring(dir / u8"удалён.docx"), "done");
    row(real, "done");
    open_page();
    ASSERT_EQ(page->history->rowCount(), 3);
    EXPECT_EQ(page->history->currentRow(), 0);

    page->open_history();
    EXPECT_EQ(opened, std::vector<fs::path> { dir / u8"Договор.docx" });
    for (int r : { 1, 2 }) {
        page->history->selectRow(r);
        page->open_history();
    }
    // Both rows give the same warning, one per attempt, whether the path is missing or leads
    // nowhere.
    EXPECT_EQ(warnings, (QStringList { NO_FILE, NO_FILE }));

    // The system refuses the file: its reason in a warning, not an internal error.
    warnings.clear();
    // Replaces the fixture's fake opener, not the original one, which previous_opener still holds
    // for the destructor to restore.
    platform::set_file_opener(std::make_unique<FakeOpener>(&opened, std::errc::permission_denied));
    page->history->selectRow(0);
    page->open_history();
    ASSERT_EQ(warnings.size(), 1);
    // The rest of the text is the system's own reason, so just the fixed beginning is compared.
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Не удалось открыть файл: "))) << warnings[0].toStdString();
    EXPECT_TRUE(errors.isEmpty());

    // A row of a generation that is gone shows empty status and file.
    ctx->db().run("INSERT INTO request_history(module, title, generation_id) VALUES('create','Сирота',NULL)");
    emit ctx->data_changed(QStringLiteral("history"));
    // The orphan was inserted last and so stands on top. It must be listed even though there is no
    // generation to take a status or file from.
    EXPECT_EQ(cells(0).mid(1), (QStringList { "Сирота", "", "" }));
    emit ctx->data_changed(QStringLiteral("cases"));
    // Three rows from the start plus the orphan; a change signal for other data leaves the list as
    // it was.
    EXPECT_EQ(page->history->rowCount(), 4);
}
