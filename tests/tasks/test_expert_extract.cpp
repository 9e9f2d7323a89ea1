// Loading an expert's opinion: copies in a request folder, a hidden case,
// the consent pause for scans, the extracted real text, and nothing sent to
// the language model; the request folder goes when the task settles.
#include "analysis_fixture.h"
#include "tasks/expert_extract.h"

#include <gtest/gtest.h>

namespace verdolina::tasks {
namespace {

using testing::AnalysisTest;
using util::Json;

// The fixture swaps the base class's runner for an ExpertExtract, so inherited helpers such as
// task() work on it through runner, while extract gives access to the calls that only the derived
// type has.
struct Extract : AnalysisTest {
    ExpertExtract* extract = nullptr;
    void build_runner() override
    {
        // Ownership goes to runner. The raw pointer has to be taken before the move, because r is
        // null afterwards, and it is valid only as long as runner holds this same object.
        auto r = std::make_unique<ExpertExtract>(*db, *client, *cipher, options());
        extract = r.get();
        runner = std::move(r);
    }
    std::filesystem::path chosen = dir / "chosen";
    // The name is a UTF-8 literal with a path relative to chosen. It goes through u8path so that
    // Cyrillic names do not depend on the platform's narrow encoding.
    QString file(const char* name) { return util::path_to_qstring(chosen / std::filesystem::u8path(name)); }
};

TEST_F(Extract, NoFilesIsRefusedAndCreatesNothing)
{
    // The inner handler checks the message and rethrows, so the outer macro still sees the
    // exception type. If nothing is thrown, the handler is skipped and the outer macro fails the
    // test.
    EXPECT_THROW(
        try { extract->start_files({}, 1); } catch (const InvalidTaskInput& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Выберите файл заключения эксперта."));
            throw;
        },
        InvalidTaskInput);
    // The refusal has to come before any side effect: no case row, no queued task, no folder under
    // tmp.
    EXPECT_FALSE(db->query_one("SELECT id FROM cases"));
    EXPECT_TRUE(runner->queue.list().empty());
    EXPECT_TRUE(std::filesystem::is_empty(data / "tmp")) << "no request folder either";
}

TEST_F(Extract, DocumentsGiveTheirRealTextUnderAHiddenCaseAndTheCopiesGo)
{
    testing::write_docx(chosen / "a" / "заключение.docx",
        { QStringLiteral("Заключение эксперта Иванова И. И."),
            QStringLiteral("Вывод: подпись выполнена не Петровым.") });
    // Two chosen files share a base name, so the second copy must be renamed or it would overwrite
    // the first. Being unreadable, it also shows that one bad file does not fail the task.
    testing::write_text(chosen / "b" / "заключение.docx", QString()); // same name, unreadable as DOCX
    const std::int64_t for_case = db->insert("INSERT INTO cases(title) VALUES('Дело Петрова')");
    const std::int64_t id = extract->start_files({ file("a/заключение.docx"), file("b/заключение.docx") }, for_case);
    const Task queued = task(id);
    const std::filesystem::path folder = util::path_from_qstring(QString::fromStdString(queued.payload["folder"]));
    EXPECT_TRUE(std::filesystem::exists(folder / std::filesystem::u8path("заключение (2).docx")));
    // The payload maps each copy's name back to the path the user chose. Without this map,
    // "заключение (2).docx" could not be traced to folder b.
    EXPECT_EQ(queued.payload["sources"]["заключение (2).docx"], file("b/заключение.docx").toStdString());
    EXPECT_EQ(queued.payload["title"], "заключение.docx");
    // The case in the payload is a separate row made for the upload, with in_list 0. The case the
    // user works in is for_case, and uploads_for looks uploads up by that one.
    const auto hidden = db->query_one(
        "SELECT title, in_list FROM cases WHERE id=?", { queued.payload["case_id"].get<std::int64_t>() });
    EXPECT_EQ(hidden->to_text("title"), QStringLiteral("Заключение эксперта: заключение.docx"));
    EXPECT_EQ(hidden->to_int("in_list"), 0);

    const Task t = runner->run(id);
    ASSERT_EQ(t.status, TaskStatus::DONE) << t.error.value_or("").toStdString();
    EXPECT_EQ(last_percent(), 100.0);
    const auto [title, text, pages] = extract->extracted_text(id);
    EXPECT_EQ(title, QStringLiteral("заключение.docx"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Заключение эксперта Иванова И. И."))) << text.toStdString();
    // The text comes back without a trailing line break, and the page count of 1 shows that the
    // empty second file adds no page.
    EXPECT_FALSE(text.endsWith(u'\n'));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the clear copies go when the task settles";
    EXPECT_EQ(extract->uploads_for(for_case).size(), 1u);
    EXPECT_TRUE(extract->uploads_for(for_case + 1).empty());
}

TEST_F(Extract, AScanWaitsForConsentKeepsItsCopiesAndTheNewestUploadComesFirst)
{
    testing::write_photo(chosen / "скан.png", 5);
    const std::int64_t for_case = db->insert("INSERT INTO cases(title) VALUES('Дело')");
    const std::int64_t first = extract->start_files({ file("скан.png") }, for_case);
    Task t = runner->run(first);
    ASSERT_EQ(t.status, TaskStatus::WAITING_INPUT);
    EXPECT_EQ(t.step, QStringLiteral("consent"));
    const auto folder = util::path_from_qstring(QString::fromStdString(t.payload["folder"]));
    EXPECT_TRUE(std::filesystem::exists(folder)) << "kept while the task waits";
    runner->give_consent(first, true);
    ASSERT_EQ(runner->run(first).status, TaskStatus::DONE);
    // Element 1 of the returned tuple is the text, after the title and before the page count.
    EXPECT_EQ(std::get<1>(extract->extracted_text(first)), testing::kOcrText);
    EXPECT_EQ(svc.count("/ocr/page"), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder));

    testing::write_text(chosen / "второе.txt", QStringLiteral("Дополнение к заключению."));
    const std::int64_t second = extract->start_files({ file("второе.txt") }, for_case);
    runner->run(second);
    const auto uploads = extract->uploads_for(for_case);
    ASSERT_EQ(uploads.size(), 2u);
    // Both uploads belong to the same case, so only the order tells them apart: the later task
    // must be at index 0.
    EXPECT_EQ(uploads[0].id, second);
}

TEST_F(Extract, ACancelDuringAStepKeepsTheCopiesUntilTheRunSettles)
{
    testing::write_text(chosen / "заключение.txt", QStringLiteral("Вывод эксперта."));
    testing::write_text(chosen / "приложение.txt", QStringLiteral("Приложение к заключению."));
    const std::int64_t id = extract->start_files({ file("заключение.txt"), file("приложение.txt") }, 1);
    // Cancelled after the first of two files is prepared, inside the step.
    on_event = [&](const ProgressEvent& ev) {
        // With two files, 50 percent of the prepare stage means one is done and one is left. The
        // cancel arrives from the progress callback, while run is still on the stack.
        if (ev.stage == QStringLiteral("prepare") && ev.status == TaskStatus::RUNNING && ev.stage_percent == 50.0)
            runner->cancel(id);
    };
    const auto folder = util::path_from_qstring(QString::fromStdString(task(id).payload["folder"]));
    EXPECT_EQ(runner->run(id).status, TaskStatus::CANCELLED);
    // Both rows reach "recognized" although the cancel came between them: the step finishes its
    // files first, so the folder may be deleted only after run has stopped reading from it.
    const auto docs = db->query("SELECT status FROM document");
    ASSERT_EQ(docs.size(), 2u);
    for (const auto& d : docs)
        EXPECT_EQ(d.to_text("status"), QStringLiteral("recognized")) << "the files were still there to read";
    EXPECT_FALSE(std::filesystem::exists(folder)) << "and went when the run settled";
}

} // namespace
} // namespace verdolina::tasks
