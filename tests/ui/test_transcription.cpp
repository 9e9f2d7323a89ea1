// The transcription manager over a real context and runner, and the case
// functions (roles, protocol head, adding a transcript) over a real
// encrypted database and real DOCX files.
#include "support/log_capture.h"
#include "support/small_mount.h"
#include "support/temp_dir.h"
#include "transcribe/diarize.h"
#include "transcribe/download.h"
#include "transcribe/export.h"
#include "transcribe_fixture.h"
#include "ui/errors.h"

#include <QSignalSpy>
#include <cerrno>
#include <stdexcept>

using namespace verdolina;
using namespace verdolina::testing;
namespace fs = std::filesystem;

namespace {

using Manager = TranscribeUi;

// Exercises the manager's running set, its signals and the context's busy flag through start,
// repeated runs, an escaped error and shutdown. The same fixture, under a second alias, then turns
// a case and a two-segment transcript into role lists, a protocol head and a stored DOCX with its
// document, page, anonymised and event rows. Failures are provoked with real obstacles, such as a
// trigger, a file in a folder's place or a tiny mount, and must leave no rows behind. The last
// tests tie system error codes to the Russian reasons shown to the user.
TEST_F(Manager, StartRunsOnceAndTheCommonSignalComesFirst)
{
    install_model();
    QStringList order;
    // Both signals write to one list, so their relative order can be compared once the task has
    // ended.
    QObject::connect(ctx.get(), &ui::AppContext::task_settled, [&](const tasks::Task&) { order << "task_settled"; });
    QObject::connect(&mgr(), &ui::TranscriptionManager::settled, [&](const tasks::Task& t) {
        order << "settled";
        EXPECT_EQ(t.status, "failed");
        EXPECT_EQ(t.error, "file_missing");
    });
    EXPECT_FALSE(ctx->background_busy());
    // The recording is never created, so the task runs to its end and settles as failed with
    // "file_missing". The id is in the running set as soon as start returns.
    const auto id = mgr().start(util::path_to_qstring(dir / u8"нет.wav"), transcribe::DEFAULT_PRESET, std::nullopt,
        QStringLiteral("2025-03-05"), false);
    EXPECT_TRUE(mgr().running.contains(id));
    EXPECT_TRUE(ctx->background_busy());
    // A second run and a resume report while it runs submit nothing.
    mgr().run(id);
    emit mgr().resume_requested(id);
    // Delivers calls queued for the manager now. Without this, a queued resume would not have
    // acted yet and the size check below would prove little.
    QCoreApplication::sendPostedEvents(&mgr(), QEvent::MetaCall);
    EXPECT_EQ(mgr().running.size(), 1);
    ASSERT_TRUE(wait_for([&] { return mgr().running.isEmpty(); }));
    // The wait above ends as soon as the set is empty. The extra 50 ms gives a late or repeated
    // signal time to show up in the list.
    QTest::qWait(50);
    EXPECT_EQ(order, (QStringList { "task_settled", "settled" }));
    EXPECT_FALSE(ctx->background_busy());
    // An unknown preset is refused by an exception from start itself, not by a task that fails
    // later.
    EXPECT_THROW(mgr().start("/x.wav", "nope", std::nullopt, std::nullopt, false), std::invalid_argument);
}

TEST_F(Manager, AnEscapedErrorLogsItsTypeOnlyAndLeavesRunningFirst)
{
    LogCapture log("ui");
    // Starts as true, so the check below passes only if the slot really ran and found the id
    // already gone from the set.
    bool was_running = true;
    QSignalSpy spy(&mgr(), &ui::TranscriptionManager::failed);
    QObject::connect(&mgr(), &ui::TranscriptionManager::failed,
        [&](qint64 id, std::exception_ptr) { was_running = mgr().running.contains(id); });
    mgr().run(987654); // no such task: the lookup raises past the step loop
    ASSERT_TRUE(wait_for([&] { return spy.count() == 1; }));
    EXPECT_FALSE(was_running);
    EXPECT_EQ(spy.at(0).at(0).toLongLong(), 987654);
    std::vector<std::string> lines;
    // Other messages may be captured too, so only the lines of this failure are kept; there must
    // be exactly one.
    for (const auto& m : log.messages())
        if (m.find("transcription task failed") != std::string::npos)
            lines.push_back(m);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the beginning, so this is a "starts with" test. The
    // task id must not appear in the line.
    EXPECT_EQ(lines[0].rfind("transcription task failed: ", 0), 0u);
    EXPECT_EQ(lines[0].find("987654"), std::string::npos);
}

TEST_F(Manager, ShutdownStopsTheRunnerAndNothingRunsAfterIt)
{
    // Started on the runner directly, so the task exists but the manager's running set has not
    // been touched.
    const auto id = runner().start("/x.wav");
    ctx->shutdown();
    EXPECT_TRUE(runner().stopping.load());
    mgr().run(id);
    emit mgr().resume_requested(id);
    // Flushes the queued resume, so the empty set below means that it was refused and not merely
    // undelivered.
    QCoreApplication::sendPostedEvents(&mgr(), QEvent::MetaCall);
    EXPECT_TRUE(mgr().running.isEmpty());
}

TEST_F(Manager, TheCoreListsTranscriptionTasksAndTheBusyCheckFollowsRunning)
{
    const auto id = runner().start("/x.wav");
    const auto active = ctx->core->tasks(tasks::TaskStatus::ACTIVE);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].id, id);
    EXPECT_FALSE(ctx->background_busy()); // queued, not running
    // Putting the id in by hand changes the busy answer with no work started: the check follows
    // this set, not the status of the task.
    mgr().running.insert(id);
    EXPECT_TRUE(ctx->background_busy());
    mgr().running.clear();
}

// --- roles, protocol head, adding to a case ---

using CaseFunctions = TranscribeUi;

TEST_F(CaseFunctions, RolesAreTheBaseOnesThenEachParticipantOnce)
{
    EXPECT_EQ(ui::case_roles(db(), std::nullopt).size(), 12);
    // Id 0 gives the same list as no case at all: the 12 base roles.
    EXPECT_EQ(ui::case_roles(db(), 0), transcribe::base_roles());
    const auto c = a_case(QStringLiteral("Иванов против Петрова"));
    // Takes the party of the case's first row and gives it a second role. One person with two
    // roles must appear twice, once for each row.
    const auto same = db().query_one("SELECT party_id FROM case_party WHERE case_id=? ORDER BY rowid", { c });
    db().run("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)",
        { c, same->to_int("party_id"), QStringLiteral("Свидетель") });
    const QStringList roles = ui::case_roles(db(), c);
    // Skips the 12 base roles. What remains follows the order of the rows, each written as the
    // role with the name in brackets.
    EXPECT_EQ(roles.mid(12),
        (QStringList {
            "Истец (Иванов Иван Иванович)", "Ответчик (Петров Пётр Петрович)", "Свидетель (Иванов Иван Иванович)" }));

    const auto none = ui::protocol_info(db(), std::nullopt, QStringLiteral("2025-03-05"));
    // Without a case only the date is filled in; title and court stay unset and the participants
    // empty.
    EXPECT_EQ(none, (transcribe::ProtocolInfo { QStringLiteral("2025-03-05"), std::nullopt, std::nullopt, {} }));
    const auto head = ui::protocol_info(db(), c, std::nullopt);
    EXPECT_EQ(head.case_title, "Иванов против Петрова");
    EXPECT_EQ(head.court, std::nullopt);
    ASSERT_EQ(head.participants.size(), 3u);
    EXPECT_EQ(head.participants[1], std::make_pair(QStringLiteral("Ответчик"), QStringLiteral("Петров Пётр Петрович")));
}

// The full name is spoken in an inflected form, so the anonymised copy can be checked against real
// speech. The file name has a dot inside it to show that only the last extension is dropped, and
// the 3900 seconds give a length of over an hour.
transcribe::Transcript hearing()
{
    return TranscribeUi::transcript(
        { TranscribeUi::seg(0, 4, QStringLiteral("Слушается дело по иску Иванова Ивана Ивановича."), std::nullopt,
              QStringLiteral("Судья")),
            TranscribeUi::seg(
                5, 9, QStringLiteral("Исковые требования поддерживаю."), std::nullopt, QStringLiteral("Истец")) },
        QStringLiteral("заседание.2025.m4a"), 3900.0);
}

TEST_F(CaseFunctions, AProtocolGoesIntoTheCaseFolderWithItsRowsAndOneEvent)
{
    const fs::path folder = dir / u8"Дело Иванова";
    fs::create_directories(folder);
    const auto c = a_case(QStringLiteral("Иванов против Петрова"), util::path_to_qstring(folder));
    const auto r = ui::add_to_case(*ctx->core, c, hearing(), QStringLiteral("2025-03-05"));

    // The ISO date 2025-03-05 becomes 05.03.2025 in the name, and "заседание.2025.m4a" loses only
    // ".m4a".
    const fs::path expected = folder / u8"_ИИ_результаты" / u8"Протокол аудиозаписи 05.03.2025 заседание.2025.docx";
    EXPECT_EQ(r.path, expected);
    ASSERT_TRUE(fs::is_regular_file(expected));
    const auto doc = db().query_one("SELECT * FROM document WHERE id=?", { r.document_id });
    // A protocol inside the case folder is stored by its path relative to that folder, with
    // forward slashes.
    EXPECT_EQ(doc->to_text("path"), "_ИИ_результаты/Протокол аудиозаписи 05.03.2025 заседание.2025.docx");
    // The hash is computed again from the file on disk, so the row must describe the bytes that
    // were finally written.
    EXPECT_EQ(doc->to_text("sha256").toStdString(), transcribe::sha256_file(expected));
    EXPECT_EQ(doc->to_text("mime"), ui::DOCX_MIME);
    EXPECT_EQ(doc->to_text("status"), "anonymized");
    EXPECT_EQ(doc->to_int("pages"), 1);
    EXPECT_EQ(doc->to_int("size"), static_cast<std::int64_t>(fs::file_size(expected)));
    EXPECT_EQ(doc->to_int("event_id"), r.event_id);

    // The page row keeps the real names, while the anonymised row must hold neither surname. The
    // two texts must not be swapped.
    const QString page
        = db().query_one("SELECT text FROM document_page WHERE document_id=?", { r.document_id })->to_text("text");
    EXPECT_TRUE(page.contains("Иванова Ивана Ивановича")) << page.toStdString();
    const auto anon = db().query_one("SELECT name, text FROM document_anon WHERE document_id=?", { r.document_id });
    EXPECT_FALSE(anon->to_text("text").contains("Иванов")) << anon->to_text("text").toStdString();
    EXPECT_FALSE(anon->to_text("text").contains("Петров"));
    EXPECT_TRUE(anon->to_text("name").endsWith(".docx"));

    EXPECT_EQ(count("SELECT COUNT(*) FROM event WHERE case_id=?", { c }), 1);
    const auto ev = db().query_one("SELECT date, comment, comment_priority FROM event WHERE id=?", { r.event_id });
    EXPECT_EQ(ev->to_text("date"), "2025-03-05");
    // 3900 s is one hour and 300 s over, that is 5 minutes, padded to two digits: "1 ч 05 мин".
    EXPECT_EQ(ev->to_text("comment"),
        "Аудиозапись судебного заседания «заседание.2025.m4a» (1 ч 05 мин): стенограмма с разметкой участников "
        "приложена.");
    EXPECT_EQ(ev->to_int("comment_priority"), 0);

    // Again: a second document, a second event, a free name.
    const auto again = ui::add_to_case(*ctx->core, c, hearing(), QStringLiteral("2025-03-05"));
    // The same transcript is not merged with the first one. The taken name gets " (2)" before the
    // extension, and the earlier file keeps its own.
    EXPECT_EQ(again.path.filename(), fs::path(u8"Протокол аудиозаписи 05.03.2025 заседание.2025 (2).docx"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM document WHERE case_id=?", { c }), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM event WHERE case_id=?", { c }), 2);
}

TEST_F(CaseFunctions, WithoutAnExistingFolderTheProtocolGoesUnderTheDataFolder)
{
    // The case names a folder that is not on disk, so the file goes under the data root in a
    // subfolder named by the case id.
    const auto c = a_case(QStringLiteral("Без папки"), util::path_to_qstring(dir / u8"нет такой"));
    const auto r = ui::add_to_case(*ctx->core, c, hearing());
    // No date is passed, so today is used: as dd.MM.yyyy in the file name and in ISO form in the
    // event.
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    const fs::path expected = ctx->core->paths.root / "results" / "transcripts" / std::to_string(c)
        / util::path_from_qstring("Протокол аудиозаписи " + today + " заседание.2025.docx");
    EXPECT_EQ(r.path, expected);
    EXPECT_TRUE(fs::is_regular_file(expected));
    // Outside a case folder there is nothing to be relative to, and the full path is stored.
    EXPECT_EQ(db().query_one("SELECT path FROM document WHERE id=?", { r.document_id })->to_text("path"),
        util::path_to_qstring(expected));
    EXPECT_EQ(db().query_one("SELECT date FROM event WHERE id=?", { r.event_id })->to_text("date"),
        QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(CaseFunctions, AMissingCaseOrAFailedEventLeavesNothingBehind)
{
    try {
        ui::add_to_case(*ctx->core, 4242, hearing());
        ADD_FAILURE() << "no error";
    } catch (const ValueError& e) {
        EXPECT_EQ(e.message(), "дело не найдено");
    }
    const auto c = a_case(QStringLiteral("Иванов против Петрова"));
    // The trigger aborts every insert into the event table, so adding fails inside the database
    // although the case exists and the input is good.
    db().run("CREATE TRIGGER no_event BEFORE INSERT ON event BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(ui::add_to_case(*ctx->core, c, hearing(), QStringLiteral("2025-03-05")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM document"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM document_page"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM document_anon"), 0);
    const fs::path folder = ctx->core->paths.root / "results" / "transcripts" / std::to_string(c);
    // The folder itself may have been made, but no DOCX may stay in it without a document row.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

TEST_F(CaseFunctions, AResultsFolderThatCannotBeMadeIsAFileErrorWithTheUsersReason)
{
    const fs::path folder = dir / u8"Дело";
    fs::create_directories(folder);
    // A plain file takes the name of the results folder, so the folder cannot be created. The
    // temporary stream closes at the end of this statement, before the call under test.
    std::ofstream(folder / u8"_ИИ_результаты") << "a file where the folder should be";
    const auto c = a_case(QStringLiteral("Иванов против Петрова"), util::path_to_qstring(folder));
    try {
        ui::add_to_case(*ctx->core, c, hearing(), QStringLiteral("2025-03-05"));
        ADD_FAILURE() << "no error";
    } catch (const ui::FileWriteError& e) {
        // The message is already meant for the user, so error_text must pass it on unchanged.
        EXPECT_EQ(ui::error_text(e), e.message());
        EXPECT_EQ(e.message(), "на месте папки стоит файл с тем же именем.");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM document"), 0);
}

// --- why a write failed ---

TEST(WriteFailureReason, TheSystemsCodeNamesTheCause)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {
        { ENOSPC, "на диске нет места." },
#ifdef EDQUOT
        { EDQUOT, "на диске нет места." },
#endif
        { EACCES, "нет прав на запись в эту папку." },
        { EPERM, "нет прав на запись в эту папку." },
        { ENOENT, "папка не найдена." },
        { ENOTDIR, "на месте папки стоит файл с тем же именем." },
        { EROFS, "диск доступен только для чтения." },
        { EISDIR, "с таким именем уже есть папка." },
        { EBUSY, "файл открыт в другой программе." },
        { ENAMETOOLONG, "слишком длинное имя файла." },
        { EIO, "ошибка записи файла." },
    };
    for (const auto& c : cases) {
        // The table holds errno values, which is what the generic category expects. The reason
        // must be the same from the bare code and from an exception carrying it.
        const std::error_code ec(c.err, std::generic_category());
        EXPECT_EQ(ui::write_failure_reason(ec), c.text) << c.err;
        EXPECT_EQ(ui::write_failure_reason(fs::filesystem_error("write", "x", ec)), c.text) << c.err;
    }
    // An exception without a code gets the general text, the same as EIO.
    EXPECT_EQ(ui::write_failure_reason(std::runtime_error("no code")), "ошибка записи файла.");
}

// The export of the transcription page over an existing file: the reason
// is that of the failed write, not a guess from the file being there.
TEST(WriteFailureReason, AnExportOverAnExistingFileNamesWhatReallyFailed)
{
    TempDir dir;
    const auto reason_of_export = [](const fs::path& target) {
        try {
            // 200000 Cyrillic letters take 400000 bytes in UTF-8, far more than the 65536 bytes of
            // the small mounts below.
            transcribe::write_text(target, QString(200000, u'я'));
        } catch (const std::runtime_error&) {
            // Must be called inside the handler, while the exception is current: the same overload
            // gives only the general text outside one.
            return ui::write_failure_reason(target);
        }
        // Reached only if the write succeeded; the empty string then fails the comparison in the
        // caller.
        return QString();
    };
    fs::create_directories(dir / "folder.txt");
    EXPECT_EQ(reason_of_export(dir / "folder.txt"), "с таким именем уже есть папка.");
    EXPECT_EQ(ui::write_failure_reason(dir / "x"), "ошибка записи файла.") << "outside a handler";
#ifdef __linux__
    {
        SmallMount full(dir / "full", 64 * 1024);
        // Mounting needs rights that an ordinary run may lack. The skip leaves the whole test, so
        // the block below can insist that its own mount works.
        if (!full.mounted())
            GTEST_SKIP() << "no right to mount a small file system";
        transcribe::write_text(dir / "full" / "p.txt", QStringLiteral("прежний"));
        EXPECT_EQ(reason_of_export(dir / "full" / "p.txt"), "на диске нет места.");
        // The seven letters take 14 bytes, so the file must still have 17: a failed export leaves
        // the old content in place.
        EXPECT_EQ(fs::file_size(dir / "full" / "p.txt"), 3u + QStringLiteral("прежний").toUtf8().size());
    }
    {
        SmallMount locked(dir / "locked", 64 * 1024);
        ASSERT_TRUE(locked.mounted());
        transcribe::write_text(dir / "locked" / "p.txt", QStringLiteral("прежний"));
        // The same disk made read-only under the file.
        ASSERT_EQ(::mount("tmpfs", (dir / "locked").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        EXPECT_EQ(reason_of_export(dir / "locked" / "p.txt"), "диск доступен только для чтения.");
    }
#endif
}

} // namespace
