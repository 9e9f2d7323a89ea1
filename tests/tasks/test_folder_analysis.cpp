// The folder analysis from a case folder to the overall summary against the
// fake service: the whole road with its two pauses, restarts after every
// step, leak blocking, the network and quota waits, the preview service and
// the send function's expert path.
#include "analysis_fixture.h"
#include "anon/leaks.h"
#include "api/errors.h"
#include "scanner/archive.h"
#include "tasks/jsonparse.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <zip.h>

namespace verdolina::tasks {
namespace {

using testing::AnalysisTest;
using testing::Reply;
using util::Json;

// The stage names as progress events report them. The restart test uses the list to prove that it
// interrupted each of them, so a new stage belongs here too.
const QString kFolderAnalysisStages[]
    = { "scan", "prepare", "consent", "ocr", "anonymize", "preview", "map", "reduce" };

// A ZIP archive of one member, written with libzip.
void write_zip(const std::filesystem::path& file, const std::string& name, const std::string& data)
{
    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // The last argument, 0, tells libzip not to free the buffer. It reads the bytes only when the
    // archive is closed, so data has to stay alive until zip_close returns.
    zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
    // The flag marks the member name as UTF-8, which the Cyrillic name used below needs. A
    // negative index means that the member was not added.
    ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(za), 0);
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Shared by the whole-road tests: it starts a task over the standard case folder, can drive it
// through both pauses, and counts database rows.
struct Road : AnalysisTest {
    std::int64_t begin()
    {
        testing::make_case_folder(folder);
        return runner->start(util::path_to_qstring(folder));
    }

    // Runs to the consent pause, consents, runs to the preview, confirms,
    // runs to the end.
    Task drive(std::int64_t id)
    {
        // Each pause is recognised by status and step together, so a task that skips consent falls
        // through to the preview check. A task that fails, waits for the network or has nothing
        // new is returned as it is, and the caller must check its status.
        Task t = runner->run(id);
        if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("consent")) {
            runner->give_consent(id, true);
            t = runner->run(id);
        }
        if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("preview")) {
            runner->confirm_preview(id);
            t = runner->run(id);
        }
        return t;
    }

    int count(const char* sql, const storage::DbParams& params = {})
    {
        // The query has to name its count column n. The row is dereferenced unchecked, which holds
        // because count(*) without grouping yields a row even when nothing matches.
        return static_cast<int>(db->query_one(sql, params)->to_int("n"));
    }
};

TEST_F(Road, WholeFolderPausesTwiceSendsNoPersonalDataAndRestoresTheResult)
{
    const std::int64_t id = begin();
    const Task at_start = task(id);
    EXPECT_EQ(at_start.step, QStringLiteral("scan"));
    // Until the analysis is finished its history row carries the marker "task:<id>" as a title.
    // The end of this test checks that the marker has been replaced.
    EXPECT_EQ(db->query_one("SELECT title FROM request_history WHERE module='summarize'")->to_text("title"),
        QStringLiteral("task:%1").arg(id));

    Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::WAITING_INPUT) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.step, QStringLiteral("consent"));
    // Overall progress stands at 20 at the consent pause, 60 at the preview and 100 at the end, so
    // these figures move if the weights of the stages change.
    EXPECT_EQ(last_percent(), 20.0);
    EXPECT_EQ(svc.count("/ocr/page"), 0u) << "nothing is recognised before consent";
    EXPECT_EQ(t.payload["entries"].size(), 4u);
    EXPECT_EQ(t.payload["waiting"], "consent");
    const ocr::OcrPlan plan = runner->consent_request(id);
    EXPECT_EQ(plan.pages_count, 3); // two PDF pages and the photo
    EXPECT_EQ(plan.files_count, 2);
    // The plan is stored in the payload as well as computed by consent_request, and the two must
    // agree. No page is cached yet, so all 3 would have to be sent.
    EXPECT_EQ(t.payload["plan"], (Json { { "pages", 3 }, { "files", 2 }, { "cached", 0 } }));

    const ocr::OcrConsent given = runner->give_consent(id, true);
    // A consent is journalled here because the plan has pages to send. For a folder without scans
    // the same call returns no id.
    EXPECT_TRUE(given.consent_id.has_value());
    // give_consent itself moves the task from consent to ocr. The next run therefore starts at
    // recognition and does not pause again.
    EXPECT_EQ(task(id).step, QStringLiteral("ocr"));
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::WAITING_INPUT) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.step, QStringLiteral("preview"));
    EXPECT_EQ(last_percent(), 60.0);
    // One request for each of the three planned pages.
    EXPECT_EQ(svc.count("/ocr/page"), 3u);
    EXPECT_EQ(svc.count("/llm/messages"), 0u) << "nothing reaches the model before the preview is confirmed";
    EXPECT_EQ(count("SELECT count(*) AS n FROM document WHERE status='anonymized'"), 4);
    EXPECT_TRUE(std::filesystem::is_empty(data / "cache" / "pages")) << "recognised pages leave the cache";

    const auto docs = runner->preview(id);
    ASSERT_EQ(docs.size(), 4u);
    for (const PreviewDocument& d : docs) {
        for (const std::string& s : testing::kSecrets)
            EXPECT_FALSE(d.text.contains(q(s))) << d.file.toStdString() << ": " << d.text.toStdString();
        EXPECT_FALSE(d.placeholders.empty()) << d.file.toStdString();
        // The preview may still list suspicious fragments, but none may be of the blocking kind,
        // since those make confirm_preview throw.
        for (const Json& l : d.leaks)
            EXPECT_FALSE(l["blocking"].get<bool>()) << d.text.toStdString();
    }

    runner->confirm_preview(id);
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_EQ(last_percent(), 100.0);

    // Four summaries, one streamed overall summary; none with real data.
    const auto sent = svc.requests("/llm/messages");
    // Four documents give four requests at the map step and the overall summary gives one more: 4
    // + 1 = 5.
    ASSERT_EQ(sent.size(), 5u);
    int streamed = 0;
    // Requests that are not streamed may leave the field out, so a missing "stream" counts as
    // false.
    for (const auto& r : sent)
        streamed += r.json().value("stream", false) ? 1 : 0;
    EXPECT_EQ(streamed, 1);
    // The check covers the full text of what was sent, not just the message blocks, so a secret in
    // any other logged field would be found too.
    const std::string log = llm_log();
    for (const std::string& s : testing::kSecrets)
        EXPECT_EQ(log.find(s), std::string::npos) << s;
    EXPECT_NE(log.find("summarize_document"), std::string::npos);
    EXPECT_NE(log.find("summarize_case"), std::string::npos);

    // The result carries the overall summary twice: as the model returned it, with placeholders,
    // and with the real values put back for display.
    const AnalysisResult r = runner->result(id);
    ASSERT_TRUE(r.overview_anonymized.has_value());
    EXPECT_TRUE(r.overview_anonymized->startsWith(QStringLiteral("Сводка по делу: [")));
    ASSERT_TRUE(r.overview.is_string());
    EXPECT_FALSE(q(r.overview.get<std::string>()).contains(u'[')) << "placeholders restored in the result";
    ASSERT_EQ(r.documents.size(), 4u);
    // The missing bracket alone would also be satisfied by an empty party. Finding at least one
    // real name among the four documents shows that the placeholders were truly replaced.
    bool restored_party = false;
    for (const Json& d : r.documents) {
        EXPECT_EQ(d["status"], "summarized");
        const std::string party = d["summary"]["parties"][0];
        EXPECT_EQ(party.find('['), std::string::npos);
        for (const char* name : { "Иванов", "Петров", "Сидоров", "Ромашка" })
            restored_party = restored_party || party.find(name) != std::string::npos;
    }
    EXPECT_TRUE(restored_party);
    EXPECT_TRUE(r.pending_ocr.isEmpty());
    EXPECT_TRUE(r.suggested_events.empty()) << "a new case suggests no events";

    const auto gen = db->query_one("SELECT * FROM generation");
    EXPECT_EQ(gen->to_text("status"), QStringLiteral("end_turn"));
    EXPECT_EQ(gen->to_int("tokens_in"), 10);
    // A token count that is not known is stored as NULL and not as 0, which would read as a real
    // figure.
    EXPECT_TRUE(gen->is_null("tokens_out"));
    // When the task ends, the marker title becomes a readable one and the row is linked to the
    // stored generation.
    const auto hist = db->query_one("SELECT title, generation_id FROM request_history");
    EXPECT_EQ(hist->to_text("title"), QStringLiteral("Анализ папки дела"));
    EXPECT_EQ(hist->to_int("generation_id"), gen->to_int("id"));
}

TEST_F(Road, AStopAfterEveryStepResumesAtTheStoredStepAndSendsNothingTwice)
{
    const std::int64_t id = begin();
    std::set<QString> stopped;
    std::stop_source kill;
    // The stop is asked for as a stage opens, at 0 percent, and once per stage. Without the
    // stopped set the same stage would be interrupted again after each restart and the task would
    // never get past it.
    on_event = [&](const ProgressEvent& ev) {
        if (ev.stage_percent == 0.0 && ev.status == TaskStatus::RUNNING && !stopped.count(ev.stage)) {
            stopped.insert(ev.stage);
            kill.request_stop();
        }
    };
    int restarts = 0;
    // Eight stops, two pauses and the final run need about eleven passes. The limit of 40 only
    // keeps a task that makes no progress from hanging the test.
    for (int guard = 0; guard < 40; ++guard) {
        Task t;
        try {
            t = runner->run(id, kill.get_token());
        } catch (const api::Cancelled&) {
            ++restarts;
            // A stop source cannot be reset once a stop is requested, so a new one is assigned.
            // The callback captures kill by reference and therefore acts on the new source in the
            // next pass.
            kill = std::stop_source();
            restart();
            continue;
        }
        if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("consent"))
            runner->give_consent(id, true);
        else if (t.status == TaskStatus::WAITING_INPUT && t.step == QStringLiteral("preview"))
            runner->confirm_preview(id);
        else
            break;
    }
    const Task t = task(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    // This is a lower bound, because two stages stopped before one throw count as a single
    // restart. The loop below is what proves that all the stages were interrupted.
    EXPECT_GE(restarts, 6);
    for (const QString& s : kFolderAnalysisStages)
        EXPECT_TRUE(stopped.count(s)) << s.toStdString();
    EXPECT_EQ(svc.count("/ocr/page"), 3u) << "each page image sent once";
    // Summaries stored before a stop are not asked for again; the overall
    // summary may be asked again only when its stop fell inside the request.
    EXPECT_EQ(svc.count("/llm/messages"), 5u);
    // A repeated scan or map step must find the rows it stored before the stop. Inserting them
    // again would give more than four.
    EXPECT_EQ(count("SELECT count(*) AS n FROM document"), 4);
    EXPECT_EQ(count("SELECT count(*) AS n FROM document_summary"), 4);
}

TEST_F(Road, RefusedConsentSendsNoImageAndLeavesScansPending)
{
    const std::int64_t id = begin();
    ASSERT_EQ(runner->run(id).step, QStringLiteral("consent"));
    // A refusal is an answer too: the task leaves the consent pause and goes on with the documents
    // that need no recognition.
    runner->give_consent(id, false);
    Task t = runner->run(id);
    ASSERT_EQ(t.step, QStringLiteral("preview")) << t.error.value_or("").toStdString();
    EXPECT_EQ(svc.count("/ocr/page"), 0u);
    // The PDF and the photo stay in pending_ocr. Three pages are unsent, but the status belongs to
    // the document, so the count is 2.
    EXPECT_EQ(count("SELECT count(*) AS n FROM document WHERE status='pending_ocr'"), 2);
    // The refusal is final for this task: the consent step does not ask again.
    EXPECT_EQ(runner->_step_consent(id, task(id).payload), QStringLiteral("ocr"));
}

TEST_F(Road, FolderWithoutScansNeedsNoConsentAndJournalsNothing)
{
    testing::write_text(folder / "a.txt", QStringLiteral("Договор поставки без персональных данных."));
    const std::int64_t id = runner->start(util::path_to_qstring(folder));
    // A single run gets from scan to preview, since with no page to recognise the consent step has
    // nothing to ask.
    Task t = runner->run(id);
    EXPECT_EQ(t.step, QStringLiteral("preview"));
    // A consent asked for nothing journals nothing.
    const auto c = runner->give_consent(id, true);
    EXPECT_FALSE(c.consent_id.has_value());
    EXPECT_EQ(count("SELECT count(*) AS n FROM ocr_consent"), 0);
}

TEST_F(Road, EveryFileThatIsNotAnalysedIsInTheResultWithItsReason)
{
    testing::write_text(folder / "договор.txt", QStringLiteral("Договор поставки без персональных данных."));
    // This file has no bytes at all and the next holds only white space. The first is already
    // dropped by the scan and ends up in skipped, while the second becomes a document that turns
    // out to have no text. Both get the same reason.
    testing::write_text(folder / "пустой.txt", QString());
    testing::write_text(folder / "пробелы.txt", QStringLiteral("  \n\t "));
    // The name and the header say PDF but the body is no PDF, so the file passes the scan and
    // fails only in preparation. It is therefore reported among the documents, not in skipped.
    testing::write_text(folder / "иск.pdf", QStringLiteral("%PDF-1.7 это не PDF, а обрывок"));
    testing::write_text(folder / "таблица.xyz", QStringLiteral("данные"));
    const std::int64_t id = runner->start(util::path_to_qstring(folder));
    const Task t = drive(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or(QString()).toStdString();

    const AnalysisResult r = runner->result(id);
    // A document without a reason is entered with an empty string, so one comparison proves both
    // that the failed files carry their reason and that the good one has none.
    std::map<QString, QString> reasons;
    for (const Json& d : r.documents)
        reasons[q(d["file"].get<std::string>())] = d.contains("reason") ? q(d["reason"].get<std::string>()) : "";
    EXPECT_EQ(reasons,
        (std::map<QString, QString> {
            { "договор.txt", "" }, { "иск.pdf", "файл повреждён" }, { "пробелы.txt", "пустой файл" } }));
    // JSON arrays compare element by element, so the order of the skipped files is part of what is
    // checked.
    EXPECT_EQ(r.skipped,
        Json::array({ Json { { "file", "таблица.xyz" }, { "reason", "формат не поддерживается" } },
            Json { { "file", "пустой.txt" }, { "reason", "пустой файл" } } }));
}

TEST(FolderAnalysisText, StoredPreparationErrorsReadAsReasons)
{
    // Known error class names after the "Ошибка подготовки" prefix turn into plain words. A text
    // that matches no rule, such as the LibreOffice one, comes back unchanged. In a page failure
    // only the code at the end is translated, so a text already in words passes through as it is.
    const std::pair<const char*, const char*> cases[] = {
        { "Формат не поддерживается", "формат не поддерживается" },
        { "Ошибка подготовки: PdfError", "файл повреждён" },
        { "Ошибка подготовки: WorkerCrashed", "файл повреждён" },
        { "Ошибка подготовки: PermissionError", "файл защищён паролем" },
        { "Ошибка подготовки: MemoryError", "не хватило памяти" },
        { "Ошибка подготовки: OSError", "файл не удалось прочитать" },
        { "Для чтения .doc нужен LibreOffice", "Для чтения .doc нужен LibreOffice" },
        // A page failure as earlier versions stored it reads in words too.
        { "Страница 2 не распознана: internal", "Страница 2 не распознана: внутренняя ошибка сервера" },
        { "Страница 2 не распознана: внутренняя ошибка сервера",
            "Страница 2 не распознана: внутренняя ошибка сервера" },
    };
    for (const auto& [stored, reason] : cases)
        EXPECT_EQ(folder_analysis::reason_of_error(QString::fromUtf8(stored)), QString::fromUtf8(reason)) << stored;
}

TEST(FolderAnalysisText, PageFailuresAreToldApartFromOtherStoredErrors)
{
    // The builder turns the service's code into words at once, so what is stored for a page is
    // readable without a later translation.
    EXPECT_EQ(folder_analysis::page_failure_text(3, "unsupported_media"),
        QStringLiteral("Страница 3 не распознана: неподдерживаемый формат изображения"));
    // The recogniser wants digits between "Страница" and "не распознана". A missing number or a
    // number written as a word is not a page failure, and neither is an empty error.
    const std::pair<const char*, bool> cases[] = {
        { "Страница 12 не распознана: слишком много запросов", true },
        { "Страница 1 не распознана: internal", true }, // as earlier versions stored it
        { "Страница  не распознана: internal", false },
        { "Страница один не распознана: internal", false },
        { "Ошибка подготовки: PdfError", false },
        { "", false },
    };
    for (const auto& [stored, failure] : cases)
        EXPECT_EQ(folder_analysis::is_page_failure(QString::fromUtf8(stored)), failure) << stored;
}

TEST_F(Road, LostNetworkWaitsAndTheNextRunSendsOnlyTheRest)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    // Scripted replies are used up in order, one per request: the first page is recognised and the
    // connection drops on the second.
    svc.script("/ocr/page",
        { Reply::json({ { "page_id", "p" }, { "markdown", "Первая страница." }, { "unclear", Json::array() },
              { "engine", "fake-ocr" } }),
            Reply::dropped_connection() });
    // One request at a time keeps the script in step with the pages. With parallel requests the
    // drop could hit before the first page is stored, and the count at the end would vary.
    settings.update([](config::Settings& s) { s.ocr_parallel = 1; });
    Task t = runner->run(id);
    EXPECT_EQ(t.status, TaskStatus::WAITING_NETWORK);
    EXPECT_EQ(t.step, QStringLiteral("ocr"));
    const auto sent_first = svc.count("/ocr/page");
    // Clearing next_run_at makes the waiting task due at once, so the test need not sit out the
    // delay before the retry.
    runner->queue.update(id, TaskFields().next_run_at(std::nullopt));
    t = runner->run(id);
    EXPECT_EQ(t.step, QStringLiteral("preview")) << t.error.value_or("").toStdString();
    // Of three pages one was stored in the first run, so the second run sends 3 - 1 = 2, including
    // the page whose connection dropped.
    EXPECT_EQ(svc.count("/ocr/page") - sent_first, 2u) << "the recognised page is not sent again";
}

TEST_F(Road, APageTheServiceKeepsRefusingFailsOnTheThirdRunAndTheNextAnalysisRecognisesIt)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    settings.update([](config::Settings& s) { s.ocr_parallel = 1; });
    // Each run, the first page sent is refused; the other pages are recognised.
    for (int run = 1; run <= 2; ++run) {
        // The script holds one refusal, so it hits just the first request of the run. In run 1 the
        // other two pages succeed, which leaves the refused page as the only one to send in run 2.
        svc.script("/ocr/page", { Reply::error(500, "internal") });
        const Task t = runner->run(id);
        EXPECT_EQ(t.status, TaskStatus::WAITING_NETWORK) << run;
        EXPECT_EQ(t.step, QStringLiteral("ocr"));
        // The status is the same as for a lost connection, since both mean waiting and trying
        // again. Only the stored error tells the two apart.
        EXPECT_EQ(t.error, QStringLiteral("internal")) << "the service's refusal, not the network";
        EXPECT_EQ(t.attempts, run);
        // Refusals are counted per page in the payload, so the count survives between runs. There
        // is one entry, because the same page is refused each time, and its value equals the run
        // number: 1, then 2.
        const Json refusals = t.payload["ocr_refusals"];
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals.begin().value(), run);
        EXPECT_EQ(count("SELECT count(*) AS n FROM document_page WHERE source='ocr' AND text IS NULL"), 1);
        runner->queue.update(id, TaskFields().next_run_at(std::nullopt));
    }
    svc.script("/ocr/page", { Reply::error(500, "internal") });
    Task t = runner->run(id);
    // The third refusal ends the attempts on this page, and the same run carries on to the preview
    // instead of waiting again. The counters are then cleared.
    EXPECT_EQ(t.step, QStringLiteral("preview")) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.payload["ocr_refusals"], Json::object());

    // A failed page is no result: it keeps no text, and its document stays
    // unrecognised with the cause in words.
    const auto page = db->query_one("SELECT document_id, page FROM document_page WHERE source='ocr' AND text IS NULL");
    ASSERT_TRUE(page.has_value());
    const std::int64_t doc = page->to_int("document_id");
    const QString failure
        = QStringLiteral("Страница %1 не распознана: внутренняя ошибка сервера").arg(page->to_int("page"));
    auto row = db->query_one("SELECT path, status, error FROM document WHERE id=?", { doc });
    const QString file = row->to_text("path");
    EXPECT_EQ(row->to_text("status"), QStringLiteral("pending_ocr"));
    EXPECT_EQ(row->opt_text("error"), failure);
    EXPECT_TRUE(folder_analysis::is_page_failure(failure));
    // This task goes on without it and never sends it again.
    EXPECT_EQ(
        t.payload["ocr_failed"], Json::array({ std::to_string(doc) + "/" + std::to_string(page->to_int("page")) }));
    // A page in ocr_failed is left out of the plan, so the user is not asked for consent to send
    // it again.
    EXPECT_EQ(runner->consent_request(id).pages_count, 0);
    // The step is called directly to show that a repeat finds nothing to do and hands over to the
    // next step. The request count further down would expose a resent page.
    EXPECT_EQ(runner->_step_ocr(id, t.payload), QStringLiteral("anonymize"));
    // The preview can name the file and the cause before anything is confirmed, so the user knows
    // which document the summary will lack.
    EXPECT_EQ(runner->unread_documents(id), (std::vector<UnreadDocument> { { file, failure } }));
    runner->confirm_preview(id);
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    const AnalysisResult r = runner->result(id);
    const auto shown
        = std::find_if(r.documents.begin(), r.documents.end(), [&](const Json& d) { return d["document_id"] == doc; });
    ASSERT_NE(shown, r.documents.end());
    EXPECT_EQ((*shown)["status"], "pending_ocr");
    EXPECT_EQ((*shown)["reason"], failure.toStdString());
    EXPECT_FALSE(r.pending_ocr.contains(file)) << "named with its own cause, not as refused or offline";

    // The service is healthy again: the next analysis of the unchanged
    // folder asks for the page again and the document is whole.
    const auto sent = svc.count("/ocr/page");
    // Passing the case id makes this a repeated analysis of the same case. Its documents are
    // matched to the rows already there, which is why the count at the end is still 4.
    const std::int64_t again = runner->start(util::path_to_qstring(folder), t.payload["case_id"].get<std::int64_t>());
    t = drive(again);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    // Text recognised in the first analysis is reused, so only the page that failed there is sent.
    // The list of failed pages belongs to the old task and does not bind the new one.
    EXPECT_EQ(svc.count("/ocr/page") - sent, 1u);
    EXPECT_EQ(count("SELECT count(*) AS n FROM document_page WHERE text IS NULL"), 0);
    row = db->query_one("SELECT status, error FROM document WHERE id=?", { doc });
    EXPECT_EQ(row->to_text("status"), QStringLiteral("summarized")) << "summarised anew with the page's text";
    EXPECT_FALSE(row->opt_text("error").has_value());
    EXPECT_TRUE(runner->unread_documents(again).empty());
    EXPECT_EQ(
        count("SELECT count(*) AS n FROM document WHERE case_id=?", { t.payload["case_id"].get<std::int64_t>() }), 4);
}

TEST_F(Road, QuotaAndRetryableServiceErrorsWaitAtTheMapStep)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    runner->confirm_preview(id);
    svc.script("/llm/messages", { Reply::error(429, "quota_exceeded", "Лимит исчерпан", 3600) });
    // With one request at a time, the scripted refusal falls on the first document and the other
    // three are asked for after it.
    settings.update([](config::Settings& s) { s.map_parallel = 1; });
    Task t = runner->run(id);
    EXPECT_EQ(t.status, TaskStatus::WAITING_QUOTA);
    EXPECT_EQ(t.step, QStringLiteral("map"));
    EXPECT_TRUE(t.next_run_at.has_value());
    // A quota refusal does not abandon the step: 4 documents minus the refused one leaves 3 stored
    // summaries, which later runs do not ask for again.
    EXPECT_EQ(count("SELECT count(*) AS n FROM document_summary"), 3) << "the other documents are stored";

    svc.script("/llm/messages", { Reply::dropped_connection() });
    // After a quota wait the test puts the task back to QUEUED as well as clearing the time. For
    // the network wait below, clearing next_run_at is enough.
    runner->queue.update(id, TaskFields().status(TaskStatus::QUEUED).next_run_at(std::nullopt));
    t = runner->run(id);
    EXPECT_EQ(t.status, TaskStatus::WAITING_NETWORK);
    runner->queue.update(id, TaskFields().next_run_at(std::nullopt));
    // This run asks for the one summary still missing and then goes on through the overall summary
    // to the end.
    EXPECT_EQ(runner->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(count("SELECT count(*) AS n FROM document_summary"), 4);
}

TEST_F(Road, UnmaskedDataBlocksTheSendAndReturnsTheTaskToThePreview)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    const auto docs = runner->preview(id);
    // A hand edit that puts a taxpayer number back in: the confirmation refuses.
    runner->update_preview(id, docs[0].document_id, { .text = docs[0].text + QStringLiteral(" ИНН 7707083893") });
    // confirm_preview checks the stored texts again and throws before it changes the task, so the
    // user stays at the preview and can correct the text.
    EXPECT_THROW(runner->confirm_preview(id), anon::LeakDetected);
    EXPECT_EQ(task(id).status, TaskStatus::WAITING_INPUT);
    // Slipped past the preview: the send function still blocks it.
    db->run("UPDATE document_anon SET text=? WHERE document_id=?", { docs[0].text, docs[0].document_id });
    // The clean text has been put back, so the confirmation passes. The leak is written into the
    // table only afterwards, which leaves the check at sending as the only one that can meet it.
    runner->confirm_preview(id);
    db->run(
        "UPDATE document_anon SET text=text || ' тел. +7 916 123-45-67' WHERE document_id=?", { docs[1].document_id });
    settings.update([](config::Settings& s) { s.map_parallel = 1; });
    const Task t = runner->run(id);
    // The blocked send does not fail the task. It goes back to the preview with its confirmation
    // withdrawn, so it cannot go on until the user confirms again.
    EXPECT_EQ(t.status, TaskStatus::WAITING_INPUT);
    EXPECT_EQ(t.step, QStringLiteral("preview"));
    EXPECT_EQ(t.payload["preview_confirmed"], false);
    EXPECT_EQ(llm_log().find("123-45-67"), std::string::npos);
}

TEST_F(Road, ConfirmingAPreviewCancelledMeanwhileIsRefused)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    runner->cancel(id);
    // Confirming is allowed only while the task waits at the preview. Without that check a late
    // click would bring a cancelled task back to life and send its texts.
    EXPECT_THROW(runner->confirm_preview(id), PreviewNotWaiting);
    EXPECT_EQ(task(id).status, TaskStatus::CANCELLED);
    // Running a cancelled task changes nothing and sends nothing, so a stale call from a queue
    // does no harm.
    EXPECT_EQ(runner->run(id).status, TaskStatus::CANCELLED);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
}

TEST_F(Road, PreviewCorrectionsHideRevealAndStopWords)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    auto docs = runner->preview(id);
    // The helper reads the preview anew at each call, so it returns the document with the
    // corrections made so far.
    auto doc_of = [&](const char* file) {
        for (const auto& d : runner->preview(id))
            if (d.file == QString::fromUtf8(file))
                return d;
        throw std::runtime_error("no document");
    };
    const PreviewDocument contract = doc_of("договор.txt");
    EXPECT_TRUE(contract.text.contains(QStringLiteral("100 000")));
    // Hide a fragment: stored in the overrides and masked.
    PreviewDocument d = runner->update_preview(
        id, contract.document_id, { .hide = std::vector<anon::Hide> { QStringLiteral("100 000 рублей") } });
    EXPECT_FALSE(d.text.contains(QStringLiteral("100 000")));
    // Overrides are kept in the payload under the document's id as a string, since JSON object
    // keys are strings. There they outlast the runner object.
    EXPECT_EQ(
        task(id).payload["overrides"][std::to_string(contract.document_id)]["hide"], Json::array({ "100 000 рублей" }));
    // Reveal a placeholder key in this document only, then withdraw it.
    const QString ph = d.placeholders.empty() ? QString() : std::get<2>(d.placeholders.front());
    ASSERT_FALSE(ph.isEmpty());
    // The key is the placeholder without its opening bracket, cut at the first space, bar or
    // closing bracket: "[ФИО_1]" gives "ФИО_1", and so does a longer form such as "[ФИО_1|...]".
    const QString key = ph.mid(1).section(QRegularExpression(QStringLiteral("[ |\\]]")), 0, 0);
    d = runner->update_preview(id, contract.document_id, { .reveal = QStringList { key } });
    // The search leaves out the closing bracket, so a longer form of the same placeholder would be
    // found as well, not just the exact one.
    EXPECT_FALSE(d.text.contains(ph.left(ph.indexOf(u']')))) << d.text.toStdString();
    // The key is given in lower case on purpose: withdrawing a reveal must not depend on the
    // letter case.
    d = runner->update_preview(id, contract.document_id, { .unreveal = QStringList { key.toLower() } });
    EXPECT_TRUE(d.text.contains(ph)) << d.text.toStdString();
    // A stop word masks the word in every document that is not hand-edited.
    runner->add_stopword(QStringLiteral("Расписка"));
    runner->add_stopword(QStringLiteral("Расписка"));
    // The same word was added twice but is stored once. Both the settings in memory and the row in
    // the database are checked, as either could miss the change.
    EXPECT_EQ(settings.snapshot()->stoplist, QStringList { QStringLiteral("Расписка") });
    EXPECT_EQ(db->get_setting(QStringLiteral("app"))["stoplist"], Json::array({ "Расписка" }));
    for (const auto& pd : runner->preview(id))
        EXPECT_FALSE(pd.text.contains(QStringLiteral("Расписка"))) << pd.file.toStdString();
    // A hand edit is kept as it is until a correction without text.
    d = runner->update_preview(id, contract.document_id, { .text = QString() });
    // An empty text that is given differs from no text at all: it counts as a hand edit and
    // replaces the document's text with nothing.
    EXPECT_TRUE(d.edited);
    EXPECT_TRUE(d.text.isEmpty());
    // An unknown document is refused even when the call carries no correction.
    EXPECT_THROW(runner->update_preview(id, 999999), InvalidTaskInput);
    // Another case's document is refused and left as it was.
    const std::int64_t other_case = db->insert("INSERT INTO cases(title) VALUES('Другое')");
    const std::int64_t other = db->insert(
        "INSERT INTO document(case_id, path, sha256, status) VALUES(?, 'x.txt', 'z', 'anonymized')", { other_case });
    db->run("INSERT INTO document_anon(document_id, name, text, edited) VALUES(?, 'x', 'чужой текст', 0)", { other });
    // The id exists, but in another case. The call has to compare the document's case with the
    // task's, or one task could rewrite the texts of another.
    EXPECT_THROW(runner->update_preview(id, other, { .text = QStringLiteral("подмена") }), InvalidTaskInput);
    EXPECT_EQ(db->query_one("SELECT text FROM document_anon WHERE document_id=?", { other })->to_text("text"),
        QStringLiteral("чужой текст"));
}

TEST_F(Road, ExpertSendCarriesRealDataUnderAConsentAndStoresPlaceholders)
{
    const std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    const std::int64_t case_id = task(id).payload["case_id"];
    // Two consents that differ only in the case they were given for. The case id must match, so
    // the one for case_id + 1 is of no use here.
    const std::int64_t other = record_expert(QStringLiteral("Анализ папки дела"), case_id + 1);
    const std::int64_t good = record_expert(QStringLiteral("Анализ папки дела"), case_id);
    // Even a fitting consent is refused while expert mode is off, so the mode and the consent are
    // two separate conditions.
    EXPECT_THROW(runner->confirm_preview(id, good), expert_mode::ExpertConsentRequired) << "mode off";
    enable_expert();
    EXPECT_THROW(runner->confirm_preview(id, other), expert_mode::ExpertConsentRequired);
    runner->confirm_preview(id, good);
    // The consent id is kept in the payload, so the later run knows under which consent it sends.
    EXPECT_EQ(task(id).payload["expert_consent"], good);
    const Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_NE(llm_log().find("7707083893"), std::string::npos) << "real data went out under the consent";
    const auto row = db->query_one("SELECT sends, leaks_found FROM expert_consent WHERE id=?", { good });
    // The consent row counts each request made under it: four documents and the overall summary, 4
    // + 1 = 5. Leaks are counted here instead of blocking the send.
    EXPECT_EQ(row->to_int("sends"), 5);
    EXPECT_GE(row->to_int("leaks_found"), 2);
    // Replies are stored anonymised again.
    for (const auto& s : db->query("SELECT json FROM document_summary"))
        for (const char* name : { "Иванов", "Петров", "Сидоров" })
            EXPECT_FALSE(s.to_text("json").contains(QString::fromUtf8(name))) << s.to_text("json").toStdString();
    // A standard confirmation drops the consent again.
    db->run("UPDATE task_queue SET status='waiting_input', step='preview' WHERE id=?", { id });
    // The task is finished by now, and confirming needs one that waits at the preview, which is
    // why the row was set back by SQL. Confirming without a consent id must remove the stored one,
    // or real data would go out on the next run.
    runner->confirm_preview(id);
    EXPECT_FALSE(task(id).payload.contains("expert_consent"));
}

TEST_F(Road, ArchiveCopiesLiveWhileTheTaskWaitsAndGoWhenItSettles)
{
    testing::make_case_folder(folder);
    // The archive adds a member that has to be unpacked to a temporary copy before it can be read,
    // unlike the plain files of the folder.
    write_zip(folder / "приложения.zip", "письмо.txt", "Письмо без данных.");
    const std::int64_t id = runner->start(util::path_to_qstring(folder));
    runner->run(id);
    const auto zip_root = data / "tmp" / "zip";
    // The error code overload turns a missing folder into an end iterator, so a zip root that does
    // not exist counts as 0 files instead of throwing.
    auto copies = [&] {
        int n = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(zip_root, ec);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            n += it->is_regular_file() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(copies(), 1) << "kept while the task waits for consent";
    // After a restart the copies are gone; the task scans again.
    restart();
    EXPECT_EQ(copies(), 0);
    runner->give_consent(id, true);
    // Consent moved the task on to ocr, so the step is set back to prepare by hand. That step
    // needs the unpacked copy, and its absence makes the task return to the scan.
    runner->queue.update(id, TaskFields().step(QStringLiteral("prepare")));
    runner->run(id);
    // The copy is back and the task waits again, so the consent has to be given once more before
    // the run can reach the preview.
    EXPECT_EQ(copies(), 1);
    runner->give_consent(id, true);
    runner->run(id);
    runner->confirm_preview(id);
    EXPECT_EQ(runner->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(copies(), 0) << "removed when the task settled";
}

TEST_F(Road, APageCacheThatCannotBeWrittenLeavesNoDocumentBehind)
{
    testing::make_case_folder(folder);
    // A plain file is put where the page cache needs a folder, so writing the first cached page
    // fails whatever rights the test runs with.
    std::filesystem::create_directories(data / "cache");
    testing::write_text(data / "cache" / "pages", QStringLiteral("not a folder"));
    const std::int64_t id = runner->start(util::path_to_qstring(folder));
    const Task t = runner->run(id);
    EXPECT_EQ(t.status, TaskStatus::FAILED);
    EXPECT_EQ(t.step, QStringLiteral("prepare"));
    // Writing the page and marking the document must not come apart: a row in pending_ocr promises
    // cached images, and a later recognition step would look for them in vain.
    EXPECT_EQ(count("SELECT count(*) AS n FROM document WHERE status='pending_ocr'"), 0)
        << "no document awaits recognition without its cached pages";
    std::filesystem::remove(data / "cache" / "pages");
    // Putting the failed task back in the queue resumes it at its stored step. The total of 4
    // below shows that the failed attempt left no rows that are then doubled.
    runner->queue.update(id, TaskFields().status(TaskStatus::QUEUED));
    EXPECT_EQ(runner->run(id).step, QStringLiteral("consent"));
    EXPECT_EQ(count("SELECT count(*) AS n FROM document"), 4);
}

TEST_F(Road, ReanalysisSelectsOnlyNewAndChangedFilesAndSuggestsEvents)
{
    std::int64_t id = begin();
    runner->run(id);
    runner->give_consent(id, true);
    runner->run(id);
    runner->confirm_preview(id);
    ASSERT_EQ(runner->run(id).status, TaskStatus::DONE);
    const std::int64_t case_id = task(id).payload["case_id"];
    // A case titled like the history marker of the next task.
    db->run("UPDATE cases SET title=? WHERE id=?", { QStringLiteral("task:%1").arg(id + 1), case_id });
    // One new file and one changed file. Both are plain text and the scans are unchanged, so the
    // task reaches the preview without asking for consent.
    testing::write_text(folder / "ответ.txt", QStringLiteral("Ответ на претензию от 01.06.2024."));
    testing::write_text(folder / "договор.txt", QStringLiteral("Договор займа, новая редакция."));
    id = runner->start(util::path_to_qstring(folder), case_id);
    Task t = runner->run(id);
    ASSERT_EQ(t.step, QStringLiteral("preview")) << t.error.value_or("").toStdString();
    // Only files that are new or whose content changed are listed; the untouched ones keep their
    // earlier text and summary.
    EXPECT_EQ(t.payload["new_files"], Json::array({ "договор.txt", "ответ.txt" }));
    runner->confirm_preview(id);
    ASSERT_EQ(runner->run(id).status, TaskStatus::DONE);
    const AnalysisResult r = runner->result(id);
    ASSERT_EQ(r.suggested_events.size(), 2u);
    EXPECT_EQ(r.suggested_events[0]["date"], "2024-03-05");
    // The changed contract keeps its row and the new file adds one: 4 + 1 = 5.
    EXPECT_EQ(count("SELECT count(*) AS n FROM document WHERE case_id=?", { case_id }), 5);
    // Each task's history row was renamed by its own id.
    EXPECT_EQ(count("SELECT count(*) AS n FROM request_history WHERE generation_id IS NOT NULL"), 2);
}

TEST_F(Road, ARefreshOfAnUnchangedFolderSendsNothingUnlessTheCaseLacksItsSummary)
{
    const std::int64_t first = begin();
    ASSERT_EQ(drive(first).status, TaskStatus::DONE);
    const std::int64_t case_id = task(first).payload["case_id"];
    // The requests of the first analysis are dropped, so the counts below belong to the refresh
    // alone.
    svc.clear_requests();

    // Nothing new: the task ends at the preview without waiting and sends nothing.
    std::int64_t id = runner->start(util::path_to_qstring(folder), case_id);
    Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE)
        << t.error.value_or("").toStdString() << " at " << t.step.value_or("").toStdString();
    // The flag is stored in the payload and shown in the result, so a task that ended without any
    // work can be told from a full analysis.
    EXPECT_EQ(t.payload["nothing_new"], true);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
    EXPECT_EQ(svc.count("/ocr/page"), 0u);
    const AnalysisResult r = runner->result(id);
    EXPECT_TRUE(r.nothing_new);
    EXPECT_TRUE(r.suggested_events.empty());
    EXPECT_TRUE(r.overview_anonymized.has_value()) << "the case keeps its summary";

    // A case whose earlier analysis never got to its overall summary: the
    // preview lists the documents that summary will send, and it sends those.
    db->run("UPDATE cases SET summary=NULL WHERE id=?", { case_id });
    // The folder is unchanged as before, but now the case has no summary. That alone is enough to
    // make the task stop at the preview instead of ending there.
    id = runner->start(util::path_to_qstring(folder), case_id);
    t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::WAITING_INPUT) << t.error.value_or("").toStdString();
    EXPECT_EQ(t.step, QStringLiteral("preview"));
    const auto docs = runner->preview(id);
    ASSERT_EQ(docs.size(), 4u);
    // All four come from the earlier analysis and are marked so, because this task has no document
    // of its own.
    for (const PreviewDocument& d : docs)
        EXPECT_TRUE(d.earlier) << d.file.toStdString();
    runner->confirm_preview(id);
    ASSERT_EQ(runner->run(id).status, TaskStatus::DONE);
    EXPECT_EQ(svc.count("/llm/messages"), 1u) << "no document is summarised again";
    // The texts of the request are compared with the previewed ones, so what the user confirmed is
    // exactly what was sent.
    EXPECT_EQ(testing::reduce_documents(svc.requests("/llm/messages")), testing::as_sent(docs));
}

TEST_F(Road, ARefreshPreviewListsEveryDocumentTheOverallSummarySendsAsItIsSent)
{
    const std::int64_t first = begin();
    ASSERT_EQ(drive(first).status, TaskStatus::DONE);
    const std::int64_t case_id = task(first).payload["case_id"];
    // A new file that names the loan sum of the contract analysed before.
    testing::write_text(folder / "ответ.txt", QStringLiteral("Ответ на претензию: 100 000 рублей не возвращены."));
    const std::int64_t id = runner->start(util::path_to_qstring(folder), case_id);
    ASSERT_EQ(runner->run(id).step, QStringLiteral("preview"));

    auto docs = runner->preview(id);
    // The task's own documents come first and the earlier ones follow. The lines below rely on the
    // new file being at index 0.
    ASSERT_EQ(docs.size(), 5u) << "the new file and the four documents of the earlier analysis";
    EXPECT_EQ(docs[0].file, QStringLiteral("ответ.txt"));
    EXPECT_FALSE(docs[0].earlier);
    // docs is captured by reference, so after docs is read again further down the same helper
    // finds the corrected texts. It returns a copy, which stays valid after that.
    auto find = [&](const char* file) {
        for (const PreviewDocument& d : docs)
            if (d.file == QString::fromUtf8(file))
                return d;
        throw std::runtime_error("not in the preview");
    };
    EXPECT_TRUE(find("договор.txt").earlier);
    EXPECT_TRUE(find("договор.txt").text.contains(QStringLiteral("100 000 рублей")));

    // The sum hidden in the new file is hidden in the earlier contract too;
    // a fragment hidden in an earlier document stays hidden in what is sent.
    runner->update_preview(
        id, docs[0].document_id, { .hide = std::vector<anon::Hide> { QStringLiteral("100 000 рублей") } });
    // An earlier document can be corrected from this task too, though it was anonymised by another
    // one.
    runner->update_preview(
        id, find("scan.pdf").document_id, { .hide = std::vector<anon::Hide> { QStringLiteral("Second page") } });
    docs = runner->preview(id);
    // The sum was hidden through the new file only. Its disappearance from the contract shows that
    // a hidden fragment applies to all the texts of the preview.
    EXPECT_FALSE(find("договор.txt").text.contains(QStringLiteral("100 000")))
        << find("договор.txt").text.toStdString();

    svc.clear_requests();
    runner->confirm_preview(id);
    ASSERT_EQ(runner->run(id).status, TaskStatus::DONE);
    // The four earlier documents keep their stored summaries, so only the new one is asked for: 1
    // + 1 = 2.
    EXPECT_EQ(svc.count("/llm/messages"), 2u) << "one summary of the new file, then the overall summary";
    EXPECT_EQ(testing::reduce_documents(svc.requests("/llm/messages")), testing::as_sent(docs));
    const std::string log = llm_log();
    for (const char* hidden : { "100 000", "Second page" })
        EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
}

// --- the send function --------------------------------------------------------

TEST_F(AnalysisTest, SendFunctionBlocksALeakInAnyBlockBeforeAnythingGoesOut)
{
    // The leak sits in the last block, behind a clean text and a block without text. A check that
    // stops at the first block, or at one of another type, would miss it.
    const Json messages = Json::array({ Json { { "role", "user" },
        { "content",
            Json::array({ Json { { "type", "text" }, { "text", "Обычный текст [ФИО_1]" } },
                Json { { "type", "image" } }, Json { { "type", "text" }, { "text", "ИНН 7707083893" } } }) } } });
    EXPECT_THROW(runner->_send_llm(QStringLiteral("chat"), messages), anon::LeakDetected);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
    // The content may also be a plain string instead of a list of blocks. The placeholder in it is
    // no personal data and must not block the send.
    const Json plain = Json::array({ Json { { "role", "user" }, { "content", "Вопрос по делу [ФИО_1]" } } });
    SendOptions o;
    // An empty mode is sent as "standard", as the first recorded request shows further down.
    o.mode = QString();
    EXPECT_EQ(runner->_send_llm(QStringLiteral("chat"), plain, o).text.isEmpty(), false);
    o.mode = QStringLiteral("deep");
    o.stream = true;
    int deltas = 0;
    // Streaming passes the events to the caller while the reply arrives. The comparison adds 1 for
    // a "delta" event and 0 for any other.
    o.on_event = [&](const api::StreamEvent& e) { deltas += e.event == "delta"; };
    runner->_send_llm(QStringLiteral("chat"), plain, o);
    const auto sent = svc.requests("/llm/messages");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json()["mode"], "standard");
    EXPECT_EQ(sent[1].json()["mode"], "deep");
    EXPECT_EQ(deltas, 1);
}

TEST(FolderAnalysisSource, OnlyTheSendFunctionCallsTheModel)
{
    // Every call of the client's message operations outside the service
    // client itself lives in the one send function.
    const QString root = QStringLiteral(VERDOLINA_SOURCE_DIR "/src");
    // The pattern wants a dot or an arrow right before the name and a parenthesis after it, so
    // "client.messages(" counts but a function whose name merely ends in "messages" does not.
    const QRegularExpression call(QStringLiteral("(\\.|->)(messages|messages_stream|stream_events)\\s*\\("));
    QStringList offenders;
    for (QDirIterator it(root, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("/src/api/")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The source is searched as plain text, so a call quoted in a comment or a string counts
        // as well.
        const QString text = QString::fromUtf8(f.readAll());
        const int hits = static_cast<int>(text.count(call));
        // The one allowed file must have exactly two hits. A third call there, or one fewer, makes
        // it an offender, so a deliberate change of the send function has to change this number
        // too.
        const bool allowed = path.endsWith(QStringLiteral("/src/tasks/folder_analysis.cpp")) && hits == 2;
        if (hits && !allowed)
            offenders << path;
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(", ").toStdString();
}

// --- pure functions -------------------------------------------------------------

TEST(FolderAnalysisText, SplitTextCutsAtLinesWithinTheBudget)
{
    const QString a(4, u'a'), b(3, u'b');
    // Each line costs its length plus one for its line break. Lines of 4 and 3 characters cost 5 +
    // 4 = 9, so they share a chunk at a budget of 9 but not at 8. A line longer than the budget is
    // cut hard: 21 characters at 10 give 10, 10 and 1.
    struct Case {
        QString text;
        qsizetype max;
        QStringList chunks;
    } cases[] = {
        { QString(), 10, { QString() } },
        { QStringLiteral("12\n45\n789\n"), 10, { QStringLiteral("12\n45\n789\n") } }, // fits: never split
        { a + "\n" + b + "\n" + a, 8, { a, b, a } }, // each line counts one more
        { a + "\n" + b + "\n" + a, 9, { a + "\n" + b, a } },
        { QString(21, u'x'), 10, { QString(10, u'x'), QString(10, u'x'), QStringLiteral("x") } },
        { QString(10, u'x') + "\n" + QString(10, u'y'), 10, { QString(10, u'x'), QString(10, u'y') } },
        { QStringLiteral("ab\n\ncd"), 5, { QStringLiteral("ab\n"), QStringLiteral("cd") } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_text(c.text, c.max), c.chunks) << c.text.toStdString();
        // Whatever the cut, no chunk may exceed the budget, as it stands for the most that one
        // request may carry.
        for (const QString& ch : split_text(c.text, c.max))
            EXPECT_LE(ch.size(), c.max);
    }
    // A budget of nothing would cut empty chunks for ever.
    for (const qsizetype max : { 0, -7 }) {
        EXPECT_THROW(split_text(QStringLiteral("абв"), max), std::invalid_argument) << max;
        // The budget is checked before anything else. An empty text would otherwise fit at once
        // and hide the bad argument.
        EXPECT_THROW(split_text(QString(), max), std::invalid_argument) << max;
    }
}

TEST(FolderAnalysisText, MergeChunkSummaries)
{
    struct Case {
        // Equal strings are kept once and different ones joined by a line break; an empty or null
        // value gives way to the other. Of two numbers, or two values of different kinds, the
        // first wins. Lists are joined without removing repeats: [1] and [1, 2] give [1, 1, 2]. A
        // summary that is no object goes into "raw", and "parts" is the number of merged
        // summaries, whatever the inputs say.
        Json a, b, merged;
    } cases[] = {
        { Json { { "k", "x" } }, Json { { "k", "x" } }, Json { { "parts", 2 }, { "k", "x" } } },
        { Json { { "k", "x" } }, Json { { "k", "y" } }, Json { { "parts", 2 }, { "k", "x\ny" } } },
        { Json { { "k", "" } }, Json { { "k", "y" } }, Json { { "parts", 2 }, { "k", "y" } } },
        { Json { { "k", nullptr } }, Json { { "k", 5 } }, Json { { "parts", 2 }, { "k", 5 } } },
        { Json { { "k", 5 } }, Json { { "k", 6 } }, Json { { "parts", 2 }, { "k", 5 } } },
        { Json { { "k", "x" } }, Json { { "k", 5 } }, Json { { "parts", 2 }, { "k", "x" } } },
        { Json { { "k", Json::array({ 1 }) } }, Json { { "k", Json::array({ 1, 2 }) } },
            Json { { "parts", 2 }, { "k", Json::array({ 1, 1, 2 }) } } },
        { Json::array({ 1 }), Json { { "parts", 9 }, { "k", "v" } },
            Json { { "parts", 2 }, { "raw", Json::array({ Json::array({ 1 }) }) }, { "k", "v" } } },
        { Json { { "raw", "a" } }, Json { { "raw", "b" } }, Json { { "parts", 2 }, { "raw", "a\nb" } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(merge_chunk_summaries({ c.a, c.b }), c.merged) << util::dumps(c.a) << " + " << util::dumps(c.b);
}

TEST_F(AnalysisTest, DocTextMarksPagesOnlyForSeveralPages)
{
    const std::int64_t c = db->insert("INSERT INTO cases(title) VALUES('x')");
    const std::int64_t one
        = db->insert("INSERT INTO document(case_id, path, sha256, status) VALUES(?, 'a', 's', 'recognized')", { c });
    db->run("INSERT INTO document_page(document_id, page, source, text) VALUES(?, 1, 'direct', 'Один')", { one });
    // A document of one page is returned bare, since a page mark would tell the reader nothing.
    EXPECT_EQ(runner->_doc_text(one), QStringLiteral("Один"));
    const std::int64_t three
        = db->insert("INSERT INTO document(case_id, path, sha256, status) VALUES(?, 'b', 't', 'recognized')", { c });
    db->run(
        "INSERT INTO document_page(document_id, page, source, text) VALUES(?, 1, 'direct', 'A'), (?, 2, 'ocr', ''), "
        "(?, 3, 'ocr', 'C')",
        { three, three, three });
    // The empty second page is left out together with its mark, but the third keeps its own
    // number, so references to pages stay true to the document.
    EXPECT_EQ(runner->_doc_text(three), QStringLiteral("[стр. 1]\nA\n\n[стр. 3]\nC"));
    // An id without any pages gives an empty string and no error.
    EXPECT_EQ(runner->_doc_text(12345), QString());
    // The date comes from the fixture's fixed clock, not from the machine, so texts that contain
    // it do not change from day to day.
    EXPECT_EQ(runner->_today(), QStringLiteral("2024-06-01"));
}

} // namespace
} // namespace verdolina::tasks
