// What only Windows shows: long paths past 260 characters, a Cyrillic user
// folder, files held by another handle, device names, file attributes and
// thread names. Run under Wine by scripts/test-windows.
#include "platform/atomic_file.h"
#include "platform/background_thread.h"
#include "platform/file_info.h"
#include "platform/file_io.h"
#include "platform/fs_notifier.h"
#include "platform/long_path.h"
#include "platform/protect.h"
#include "support/temp_dir.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <windows.h>

namespace verdolina::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write(const fs::path& p, std::string_view bytes)
{
    OutputFile out(p);
    out.write(bytes.data(), bytes.size());
    out.close();
}

std::string read(const fs::path& p)
{
    InputFile in(p);
    std::string out;
    char buf[4096];
    while (const std::size_t n = in.read(buf, sizeof buf))
        out.append(buf, n);
    return out;
}

int error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fs::filesystem_error& e) {
        return e.code().value();
    }
    return 0;
}

// Waits for the notifier to report a file created or moved to `want`.
class Waiter {
public:
    FsEventHandler handler()
    {
        return [this](const FsEvent& ev) {
            std::lock_guard l(mu_);
            seen_.push_back(ev.kind == FsEvent::Kind::Moved ? ev.dest_path : ev.src_path);
            cv_.notify_all();
        };
    }
    bool wait_for(const fs::path& want)
    {
        std::unique_lock l(mu_);
        if (cv_.wait_for(l, 3s, [&] { return std::find(seen_.begin(), seen_.end(), want) != seen_.end(); }))
            return true;
        std::string all;
        for (const auto& p : seen_)
            all += reinterpret_cast<const char*>(p.u8string().c_str()) + std::string("\n");
        ADD_FAILURE() << "seen:\n" << all;
        return false;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<fs::path> seen_;
};

TEST(WindowsPaths, LongPathsPastTheClassicLimit)
{
    testing::TempDir t;
    fs::path deep = t.path();
    std::uintmax_t levels = 0;
    for (; deep.native().size() < 300; ++levels)
        deep /= u8"Папка с длинным именем для проверки пути";
    const fs::path file = deep / u8"Исковое заявление.pdf";
    ASSERT_GT(file.native().size(), 260u);

    const fs::path long_deep = long_path(deep);
    EXPECT_EQ(long_deep.native().rfind(L"\\\\?\\", 0), 0u);
    EXPECT_EQ(short_path(long_deep), deep);
    fs::create_directories(long_deep);

    auto n = make_fs_notifier();
    Waiter w;
    n->schedule(deep, w.handler());
    n->start();
    write(long_path(file), "PDF");
    EXPECT_EQ(read(long_path(file)), "PDF");
    const FileInfo info = file_info(long_path(file), true);
    EXPECT_EQ(info.type, FileType::Regular);
    EXPECT_EQ(info.size, 3u);
    const auto listing = list_directory(long_deep);
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, fs::path(u8"Исковое заявление.pdf"));
    // Reported in the usual form, which the long form then opens.
    EXPECT_TRUE(w.wait_for(file));
    n->stop();
    EXPECT_TRUE(n->join(2s));

    // The whole tree goes, a read-only file in it too.
    ASSERT_TRUE(SetFileAttributesW(long_path(file).c_str(), FILE_ATTRIBUTE_READONLY));
    std::error_code ec;
    EXPECT_EQ(remove_tree(long_path(t / u8"Папка с длинным именем для проверки пути"), ec), levels + 1) << ec.message();
    EXPECT_FALSE(ec);
    EXPECT_TRUE(list_directory(t.path()).empty());
    EXPECT_EQ(remove_tree(long_path(t / "missing"), ec), 0u);
    EXPECT_FALSE(ec);
}

TEST(WindowsPaths, FolderRegisteredInLongFormReportsTheUsualForm)
{
    testing::TempDir t;
    auto n = make_fs_notifier();
    Waiter w;
    n->schedule(long_path(t.path()), w.handler());
    n->start();
    write(t / "a.pdf", "x");
    EXPECT_TRUE(w.wait_for(t / "a.pdf"));
    n->stop();
    EXPECT_TRUE(n->join(2s));
}

TEST(WindowsPaths, CyrillicUserFolder)
{
    testing::TempDir t;
    const fs::path data = t / u8"Пользователи" / u8"Иван Петрович" / "AppData" / "Local" / "Verdolina";
    fs::create_directories(data / "keys");
    // The names are real letters, not bytes of the ANSI code page.
    EXPECT_EQ(data.parent_path().parent_path().parent_path().filename().native(),
        L"\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432\u0438\u0447");

    // Wine reports nothing from a subfolder that existed before the watch,
    // so the folder of the files is the one registered.
    auto n = make_fs_notifier();
    Waiter w;
    n->schedule(data / "keys", w.handler());
    n->start();
    write(long_path(data / "keys" / "db.bin"), protect("ключ базы"));
    EXPECT_EQ(unprotect(read(long_path(data / "keys" / "db.bin"))), "ключ базы");
    EXPECT_TRUE(w.wait_for(data / "keys" / "db.bin"));
    fs::rename(data / "keys" / "db.bin", data / "keys" / u8"ключ.bin");
    EXPECT_TRUE(w.wait_for(data / "keys" / u8"ключ.bin"));
    n->stop();
    EXPECT_TRUE(n->join(2s));
    const auto listing = list_directory(data / "keys");
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name.native(), L"\u043a\u043b\u044e\u0447.bin");
}

TEST(WindowsFiles, HeldByAnotherHandleIsLocked)
{
    testing::TempDir t;
    write(t / "held.docx", "content");
    // As Word holds an open document: no sharing at all.
    HANDLE h = CreateFileW((t / "held.docx").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const int read_error = error_of([&] { read(long_path(t / "held.docx")); });
    const int write_error = error_of([&] { write(t / "held.docx", "x"); });
    EXPECT_EQ(read_error, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(write_error, ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(error_means_locked(std::error_code(read_error, std::system_category())));
    // Its status is still readable.
    EXPECT_EQ(file_info(t / "held.docx", true).size, 7u);
    CloseHandle(h);
    EXPECT_EQ(read(t / "held.docx"), "content");

    // A folder where a file is expected: access denied, also a lock code.
    fs::create_directory(t / "folder.pdf");
    const int denied = error_of([&] { write(t / "folder.pdf", "x"); });
    EXPECT_EQ(denied, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(error_means_locked(std::error_code(denied, std::system_category())));
    EXPECT_FALSE(error_means_locked(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category())));
}

// The replacement of stored files. While any handle holds the target, even
// one that shares everything, Windows refuses to move another file onto it:
// the replacement fails as a locked file, the target stays whole and no
// temporary is left, so a later attempt succeeds.
TEST(WindowsFiles, ReplaceWhileTheTargetIsOpen)
{
    testing::TempDir t;
    replace_file(t / "db.bin", "old");
    {
        InputFile reader(t / "db.bin");
        try {
            replace_file(t / "db.bin", "new");
            ADD_FAILURE() << "replaced under an open handle";
        } catch (const fs::filesystem_error& e) {
            // The system's own code, which tells a held file from others.
            EXPECT_EQ(e.code(), std::error_code(ERROR_ACCESS_DENIED, std::system_category())) << e.what();
            EXPECT_TRUE(error_means_locked(e.code()));
        }
        char buf[8];
        EXPECT_EQ(std::string(buf, reader.read(buf, sizeof buf)), "old");
    }
    EXPECT_FALSE(fs::exists(t / "db.tmp"));
    replace_file(t / "db.bin", "new");
    EXPECT_EQ(read_whole_file(t / "db.bin"), "new");
}

TEST(WindowsFiles, DeviceNamesAreRefused)
{
    testing::TempDir t;
    for (const char* name : { "NUL.txt", "con", "COM1.pdf", "lpt9", "AUX.tar.gz", "nul .docx" }) {
        for (const fs::path& p : { t / name, long_path(t / name) })
            EXPECT_EQ(error_of([&] { write(p, "lost"); }), ERROR_INVALID_NAME) << p;
    }
    EXPECT_TRUE(list_directory(t.path()).empty());
    write(t / "CONSOLE.txt", "kept");
    EXPECT_EQ(read(t / "CONSOLE.txt"), "kept");
}

TEST(WindowsFiles, HiddenAndSystemAttributes)
{
    testing::TempDir t;
    write(t / "hidden.pdf", "x");
    write(t / "system.pdf", "x");
    write(t / "plain.pdf", "x");
    ASSERT_TRUE(SetFileAttributesW((t / "hidden.pdf").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((t / "system.pdf").c_str(), FILE_ATTRIBUTE_SYSTEM));
    std::map<std::wstring, bool> hidden;
    for (const auto& e : list_directory(long_path(t.path())))
        hidden[e.name.native()] = attributes_hidden_or_system(e.info.attributes);
    EXPECT_EQ(hidden,
        (std::map<std::wstring, bool> { { L"hidden.pdf", true }, { L"plain.pdf", false }, { L"system.pdf", true } }));
    EXPECT_TRUE(attributes_hidden_or_system(file_info(long_path(t / "hidden.pdf"), true).attributes));
    EXPECT_TRUE(attributes_hidden_or_system(file_info(t / "system.pdf", false).attributes));
}

TEST(WindowsThreads, NameIsTheThreadDescription)
{
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get = reinterpret_cast<GetDescription>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (!get)
        GTEST_SKIP() << "this system keeps no thread descriptions";
    std::wstring seen;
    BackgroundThread worker("verdolina-async", [&] {
        PWSTR d = nullptr;
        if (SUCCEEDED(get(GetCurrentThread(), &d)) && d) {
            seen = d;
            LocalFree(d);
        }
    });
    ASSERT_TRUE(worker.join_for(2s));
    EXPECT_EQ(seen, L"verdolina-async");
}

} // namespace
} // namespace verdolina::platform
