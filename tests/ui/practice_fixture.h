/*
 * Runs the court-practice screens against a local fake HTTP service, with a real context and
 * database in a temporary folder. The constructor points the context at the service, replaces the
 * prompts with handlers that record their text and answer from the fixture's flags, then stores
 * two parties and two cases. A test sets the flags and queues replies before it drives a screen,
 * and reads the recorded lists afterwards. item() makes the search results and rank_reply()
 * derives the model's answer from the request it receives, so the two agree on ids.
 */
#pragma once
// A real application context over a fresh data folder and the fake service
// for the court-practice screens: a case with two parties, search items,
// the ranking reply of the model, and the prompts table answering every box.
#include "case_ui_fixture.h"
#include "expert_mode/expert_mode.h"
#include "support/fake_service.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "test_bridge_support.h"
#include "ui/app_context.h"
#include "ui/expert_ui.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui_test_util.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace verdolina::testing {

struct PracticeUi : ::testing::Test {
    PracticeUi()
        : app(gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }))
    {
        // The context was opened without a transport of its own, so this address is what sends its
        // requests to svc. It and the token pair have to be set before a test makes the first
        // request.
        ctx->set_api_url(QString::fromStdString(svc.base_url()));
        ctx->core->tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        auto& p = ui::msg::prompts();
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        p.warn = [this](QWidget*, const QString& text, const QString&) { warns << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer_yes;
        };
        // The expert confirmation is typed when the test says so; other
        // windows opened with open() never run their own loop here.
        p.run_modal = [this](QDialog* d) {
            // Counts each time the confirmation is requested, refused ones included. On consent
            // the word is put into the field and 1, QDialog's accepted code, is returned; the
            // dialog's own loop never runs.
            if (auto* c = qobject_cast<ui::expert_ui::ExpertConfirmDialog*>(d)) {
                ++confirmations;
                if (!expert_confirms)
                    return 0;
                c->word->setText(expert_mode::CONFIRM_WORD);
                return 1;
            }
            return 0;
        };
        // Both parties must exist before the cases, because civil_case() reads these two members
        // and the form names ivanov as the represented side.
        ivanov = party("Иванов Иван Иванович");
        romashka = party("ООО «Ромашка»", "ЮЛ");
        ui::repo::CaseForm form;
        form.procedure = QStringLiteral("АПК");
        form.goal = QStringLiteral("Взыскать неустойку по договору поставки");
        form.represent_party_id = ivanov;
        first = civil_case(QStringLiteral("Поставка"), form);
        // The form is reused, so the second case keeps the goal and the represented party and
        // differs in having no procedure.
        form.procedure = std::nullopt;
        second = civil_case(QStringLiteral("Второе дело"), form);
    }
    ~PracticeUi() override
    {
        // Opened before the shutdown so that whatever a test left waiting on the gate can finish
        // first.
        gate.open();
        ctx->shutdown();
    }
    storage::Database& db() { return ctx->db(); }

    std::int64_t party(const char* name, const char* kind = "ФЛ")
    {
        storage::DbRow d;
        d.set("kind", QString::fromUtf8(kind));
        d.set("name", QString::fromUtf8(name));
        return ui::repo::save_party(db(), d);
    }
    // The form is taken by value, so setting the title leaves the caller's copy free for the next
    // case.
    std::int64_t civil_case(const QString& title, ui::repo::CaseForm form)
    {
        form.title = title;
        return ui::repo::save_case(
            db(), form, { { ivanov, QStringLiteral("Истец") }, { romashka, QStringLiteral("Ответчик") } });
    }
    // The id is repeated in the title, address and excerpt, so acts can be told apart on screen:
    // item("a1") is titled «Акт a1» unless a title is given. Court, date and case number are the
    // same for all items.
    static util::Json item(const char* id, bool verified = true, const char* title = nullptr)
    {
        util::Json j
            = { { "id", id }, { "court", "АС г. Москвы" }, { "date", "2023-02-01" }, { "case_no", "А40-1/2023" },
                  { "act_type", "решение" }, { "title", title ? title : (std::string("Акт ") + id) },
                  { "url", std::string("https://kad.arbitr.ru/card/") + id },
                  { "text_excerpt", std::string("Выдержка акта ") + id }, { "verified", verified } };
        return j;
    }
    // The model grades every act it was sent "высокая" and writes the
    // first placeholder it saw into the summary.
    static Reply rank_reply(const ReceivedRequest& r)
    {
        // dump() escapes the quotes inside message strings, so id="a1" appears here as id=\"a1\".
        // The search text is five characters long, hence at + 5 is the start of the id, and the
        // next backslash ends it. An id must therefore contain nothing that JSON escapes. An id
        // that occurs twice yields two entries, in the order sent.
        const std::string sent = r.json()["messages"].dump();
        // Starts as an array so that a request without ids is answered with an empty list, not
        // null.
        util::Json items = util::Json::array();
        for (std::size_t at = sent.find("id=\\\""); at != std::string::npos; at = sent.find("id=\\\"", at + 1)) {
            const std::size_t open = at + 5;
            const std::string id = sent.substr(open, sent.find('\\', open) - open);
            // The summary always carries this literal placeholder, whatever the request contained.
            items.push_back({ { "id", id }, { "relevance", "высокая" }, { "summary", "[ФИО_1] выиграл спор" },
                { "court_conclusion", "Неустойка взыскана" }, { "how_to_use", "Сослаться" } });
        }
        const util::Json reply = { { "items", items } };
        // The ranking travels as JSON text inside a single delta event, between start and done, so
        // the receiver has to parse it a second time.
        return Reply::events({ Chunk::event("start", { { "engine", "fake" }, { "prompt_version", "p" } }),
            Chunk::event("delta", { { "text", util::dumps(reply) } }),
            Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", util::Json::object() } }) });
    }

    // The table and signal helpers of the case screens' fixture.
    static QStringList column(QTableWidget* t, int c) { return CaseUi::column(t, c); }
    static QStringList kinds(const QSignalSpy& spy) { return CaseUi::kinds(spy); }

    // Members are built in this order and destroyed in reverse: dir must precede ctx, which is
    // opened inside it, and both the service and the folder outlive the context.
    FakeService svc { FakeService::Scheme::Http };
    QApplication* app;
    TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    Gate gate;
    QStringList infos, warns, errors, questions;
    // Both answers default to refusal, so a test has to opt in before a question or an expert
    // confirmation succeeds.
    bool answer_yes = false;
    bool expert_confirms = false;
    int confirmations = 0;
    std::int64_t ivanov = 0, romashka = 0, first = 0, second = 0;
};

} // namespace verdolina::testing
