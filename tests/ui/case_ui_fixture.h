#pragma once
// A real application context over a fresh data folder for the case list and
// case card tests, the prompts table answering every box without blocking,
// and builders of parties, cases, documents and events.
#include "api/errors.h"
#include "api/transport.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui_test_util.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace verdolina::testing {

// Every request fails as a network that is down.
struct Offline : api::Transport {
    api::HttpResponse send(const api::HttpRequest&) override { throw api::TransportError(QStringLiteral("offline")); }
    api::HttpResponse stream(const api::HttpRequest&, const api::ChunkHandler&) override
    {
        throw api::TransportError(QStringLiteral("offline"));
    }
};

struct CaseUi : ::testing::Test {
    // `transport` none: the real network.
    explicit CaseUi(std::shared_ptr<api::Transport> transport = {})
        : app(gui_app())
        , ctx(ui::AppContext::open(config::AppPaths { dir / "data" }, std::move(transport)))
    {
        auto& p = ui::msg::prompts();
        p.ask = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return answer_yes;
        };
        p.ask_save = [this](QWidget*, const QString& text, const QString&) {
            questions << text;
            return save_answer;
        };
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        p.existing_dir = [this](QWidget*, const QString&, const QString& start) {
            dir_starts << start;
            return chosen_dir;
        };
        // A dialog opened with open() never runs its own loop here.
        p.run_modal = [](QDialog*) { return 0; };
    }
    ~CaseUi() override { ctx->shutdown(); }
    storage::Database& db() { return ctx->db(); }

    std::int64_t party(const QString& name, bool client = false, const QString& kind = QStringLiteral("ФЛ"))
    {
        storage::DbRow d;
        d.set("kind", kind);
        d.set("name", name);
        const auto id = ui::repo::save_party(db(), d);
        if (client)
            db().run("UPDATE party SET is_client=1 WHERE id=?", { id });
        return id;
    }
    // A civil case with a plaintiff and a defendant.
    std::int64_t civil_case(
        const QString& title, std::int64_t plaintiff, std::int64_t defendant, ui::repo::CaseForm form = {})
    {
        form.title = title;
        return ui::repo::save_case(
            db(), form, { { plaintiff, QStringLiteral("Истец") }, { defendant, QStringLiteral("Ответчик") } });
    }
    // Two civil cases under the ГПК between the represented plaintiff
    // Иванов and the defendant ООО «Ромашка»: (plaintiff, defendant, the
    // case «Иванов против Ромашки», the case «Второе дело»).
    std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t> two_civil_cases()
    {
        const auto plaintiff = party(QStringLiteral("Иванов Иван Иванович"));
        const auto defendant = party(QStringLiteral("ООО «Ромашка»"), false, QStringLiteral("ЮЛ"));
        ui::repo::CaseForm form;
        form.procedure = QStringLiteral("ГПК");
        form.represent_party_id = plaintiff;
        return { plaintiff, defendant, civil_case(QStringLiteral("Иванов против Ромашки"), plaintiff, defendant, form),
            civil_case(QStringLiteral("Второе дело"), plaintiff, defendant, form) };
    }
    std::int64_t document(std::int64_t case_id, const QString& path, const QString& doc_type = {})
    {
        const auto id = db().insert(
            "INSERT INTO document(case_id, path, sha256) VALUES(?,?,?)", { case_id, path, QStringLiteral("0") });
        if (!doc_type.isEmpty())
            db().run("INSERT INTO document_summary(document_id, json) VALUES(?,?)",
                { id, QStringLiteral("{\"doc_type\": \"%1\"}").arg(doc_type) });
        return id;
    }
    std::int64_t count(const char* sql, const storage::DbParams& params = {})
    {
        return db().query(sql, params).at(0).begin()->second.to_int();
    }
    static QStringList column(QTableWidget* t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }
    // The kinds of data_changed announced since `spy` was made.
    static QStringList kinds(const QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& args : spy)
            out << args.at(0).toString();
        return out;
    }

    QApplication* app;
    TempDir dir;
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    QStringList questions, infos, dir_starts;
    bool answer_yes = false;
    QString save_answer = QStringLiteral("cancel");
    QString chosen_dir;
};

} // namespace verdolina::testing
