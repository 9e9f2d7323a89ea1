/*
 * Sets up the surroundings of the transcription tests. Environment variables and download sources
 * are pointed at a local mirror before the context opens, and the prompts become lambdas that
 * record what was asked and reply from the fixture's fields. A test fills `answers` and `chosen`,
 * acts, then reads the recorded lists. Helpers store model files, tasks, parties and cases, so
 * that a test can begin from existing data. The destructor shuts the context down first and then
 * resets the settings that belong to the whole process, which the next test would otherwise
 * inherit.
 */
#pragma once
// A real application context over a fresh data folder for the transcription
// manager and page: the speech plugin of the tests makes the component
// importable, the model can be "installed" by writing its files, the
// download mirror serves (or lacks) the model's manifest, and every box and
// dialog is answered from scripted answers.
#include "platform/crypto.h"
#include "support/env.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_mirror.h"
#include "transcribe/models.h"
#include "transcribe/runtime.h"
#include "ui/app_context.h"
#include "ui/msg.h"
#include "ui/repo.h"
#include "ui/transcription.h"
#include "ui_test_util.h"
#include "util/path.h"

#include <QTest>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace verdolina::testing {

struct TranscribeUi : ::testing::Test {
    TranscribeUi()
        : app(gui_app())
    {
        set_env(transcribe::SPEECH_PLUGIN_ENV, STUB_PLUGIN);
        set_env("VERDOLINA_MODELS_URL", mirror.base_url() + "/models");
        // The outside source is the mirror too: no test reaches the internet.
        transcribe::configure_sources({}, QString::fromStdString(mirror.base_url() + "/hub"), {});
        ctx = ui::AppContext::open(config::AppPaths { dir / "data" });
        auto& p = ui::msg::prompts();
        // Each question takes one answer from the front. With the queue empty the reply is no, so
        // a question the test did not foresee declines instead of blocking: after { true, false }
        // a third question gets no.
        p.ask = [this](QWidget*, const QString& text, const QString& title) {
            questions << text;
            titles << title;
            if (answers.empty())
                return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
        p.info = [this](QWidget*, const QString& text, const QString&) { infos << text; };
        p.warn = [this](QWidget*, const QString& text, const QString&) { warns << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // `chosen` is not used up, so it serves each file dialog until the test changes it;
        // cleared, it plays a cancelled dialog.
        p.open_file = [this](QWidget*, const QString&, const QString&, const QString& filter) {
            filters << filter;
            return chosen;
        };
        p.save_file = [this](QWidget*, const QString&, const QString& suggested, const QString& filter) {
            suggestions << suggested;
            filters << filter;
            return chosen;
        };
        // 0 is QDialog::Rejected: a modal dialog counts as dismissed at once and no nested event
        // loop starts.
        p.run_modal = [](QDialog*) { return 0; };
    }
    ~TranscribeUi() override
    {
        // The context still exists here, since members are destroyed after this body. It has to
        // stop before the variables and sources it may be reading are reset.
        ctx->shutdown();
        unset_env(transcribe::SPEECH_PLUGIN_ENV);
        unset_env("VERDOLINA_MODELS_URL");
        transcribe::configure_sources({}, {}, {});
    }

    storage::Database& db() { return ctx->db(); }
    ui::TranscriptionManager& mgr() { return *ctx->transcription; }
    transcribe::TranscriptionRunner& runner() { return *mgr().runner; }

    void install_model()
    {
        const auto d = ctx->core->paths.models_dir() / transcribe::MODEL.name.toStdString();
        std::filesystem::create_directories(d);
        for (const char* f : { "config.json", "model.bin", "tokenizer.json" })
            std::ofstream(d / f) << "x";
        // The install record is written last, when the files it vouches for exist. They hold the
        // same one byte that serve_manifest() describes.
        transcribe::write_installed(d, transcribe::MODEL.name, transcribe::Source { "mirror", {}, "o" });
    }
    // The mirror's manifest of the model, so that the probe answers "mirror".
    void serve_manifest()
    {
        const std::string data = "x";
        util::Json files = util::Json::array();
        // Size and hash both come from `data`, so each entry agrees with itself (size 1). The
        // manifest alone is put on the mirror, not the files it lists: enough for a probe, not for
        // a download.
        for (const char* f : { "config.json", "model.bin", "tokenizer.json" })
            files.push_back({ { "path", f }, { "size", data.size() }, { "sha256", platform::sha256_hex(data) } });
        mirror.put("/models/" + transcribe::MODEL.name.toStdString() + "/manifest.json",
            util::Json { { "files", files } }.dump());
    }

    // `name` may contain folders, as in "rec/a.wav"; they are created first. The temporary stream
    // closes at the end of its statement, so the bytes are on disk before the path is returned.
    std::filesystem::path file(const std::string& name, const std::string& bytes = "RIFF")
    {
        const auto p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static transcribe::Segment seg(double start, double end, const QString& text,
        std::optional<QString> speaker = std::nullopt, std::optional<QString> role = std::nullopt)
    {
        transcribe::Segment s;
        s.start = start;
        s.end = end;
        s.text = text;
        s.speaker = std::move(speaker);
        s.role = std::move(role);
        return s;
    }
    // The default duration of 3900 s is 65 minutes, which the page shows as "1 ч 05 мин"; without
    // a duration it shows a dash.
    static transcribe::Transcript transcript(std::vector<transcribe::Segment> segs,
        const QString& source = QStringLiteral("hearing.m4a"), std::optional<double> duration = 3900.0)
    {
        transcribe::Transcript t;
        t.source = source;
        t.segments = std::move(segs);
        t.duration = duration;
        return t;
    }
    // A finished transcription task holding `tr` as its result.
    std::int64_t finished(const transcribe::Transcript& tr, const QString& path = QStringLiteral("/rec/hearing.m4a"),
        std::optional<QString> day = std::nullopt, std::optional<std::int64_t> case_id = std::nullopt)
    {
        const auto id = runner().queue.enqueue(transcribe::KIND,
            util::Json { { "path", path.toStdString() }, { "preset", "turbo" },
                { "case_id", case_id ? util::Json(*case_id) : util::Json(nullptr) },
                { "session_date", day ? util::Json(day->toStdString()) : util::Json(nullptr) } });
        runner().save_transcript(id, tr);
        // Set by SQL after the transcript is stored. No recognition runs and nothing is signalled,
        // so a test opens or settles the task itself.
        db().run("UPDATE task_queue SET status='done' WHERE id=?", { id });
        return id;
    }
    std::int64_t party(const QString& name)
    {
        storage::DbRow d;
        d.set("kind", QStringLiteral("ФЛ"));
        d.set("name", name);
        return ui::repo::save_party(db(), d);
    }
    std::int64_t a_case(const QString& title, std::optional<QString> folder = std::nullopt)
    {
        ui::repo::CaseForm form;
        form.title = title;
        form.folder_path = folder;
        return ui::repo::save_case(db(), form,
            { { party(QStringLiteral("Иванов Иван Иванович")), QStringLiteral("Истец") },
                { party(QStringLiteral("Петров Пётр Петрович")), QStringLiteral("Ответчик") } });
    }
    // Reads one number from the first row. at(0) throws when there is none, so the query must
    // yield a row, as COUNT(*) does even over an empty table.
    std::int64_t count(const char* sql, const storage::DbParams& params = {})
    {
        return db().query(sql, params).at(0).begin()->second.to_int();
    }
    // Runs the event loop while it waits, which lets results from background work reach the page.
    // It returns false on timeout, so the caller has to assert it.
    template<class F> static bool wait_for(F&& f, int ms = 10000) { return QTest::qWaitFor(std::forward<F>(f), ms); }

    QApplication* app;
    TempDir dir;
    TestMirror mirror;
    // Declared after `dir` and `mirror` and therefore destroyed before them: the data folder and
    // the server outlast the context.
    std::unique_ptr<ui::AppContext> ctx;
    ui::msg::ScopedPrompts prompts;
    std::deque<bool> answers;
    QStringList questions, titles, infos, warns, errors, filters, suggestions;
    QString chosen;
};

} // namespace verdolina::testing
