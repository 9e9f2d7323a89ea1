#pragma once
// TestMirror: a download mirror on 127.0.0.1 (plain or TLS) serving files
// from memory or disk with "Range: bytes=N-" answered 206, 416 past the end,
// and scripted faults per path: another status, a range ignored (200), a
// range answered from the wrong offset, a body cut after some bytes, a
// redirect, a slow drip. Every request is recorded with its Range header.
//
//   TestMirror m;                       // plain HTTP
//   m.put("/model/manifest.json", text);
//   m.script("/model/model.bin", {MirrorReply::cut(1000)});
//   ... download from m.url("/model/model.bin") ...
//   EXPECT_EQ(m.requests("/model/model.bin")[1].range, "bytes=1000-");
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace verdolina::testing {

struct MirrorReply {
    enum class Kind { Status, IgnoreRange, WrongRange, Cut, Redirect, Drip };
    Kind kind = Kind::Status;
    int status = 200;
    std::string body; // for Status
    std::size_t bytes = 0; // Cut: bytes sent before the cut; Drip: bytes per piece
    int pause_ms = 0; // Drip: before each piece
    std::string location; // Redirect: absolute address or a path on this mirror

    static MirrorReply status_only(int status, std::string body = {});
    static MirrorReply ignore_range();
    static MirrorReply wrong_range();
    static MirrorReply cut(std::size_t after);
    static MirrorReply redirect(std::string location, int status = 302);
    static MirrorReply drip(std::size_t piece, int pause_ms);
};

struct MirrorRequest {
    std::string path;
    std::string range; // the Range header, or empty
    std::string accept_encoding;
    std::string user_agent;
};

class TestMirror {
public:
    enum class Scheme { Http, Https };
    explicit TestMirror(Scheme scheme = Scheme::Http);
    ~TestMirror();
    TestMirror(const TestMirror&) = delete;
    TestMirror& operator=(const TestMirror&) = delete;

    // "http://127.0.0.1:<port>" (or https), and that joined with a path.
    std::string base_url() const;
    std::string url(const std::string& path) const { return base_url() + path; }
    std::filesystem::path ca_file() const;

    void put(const std::string& path, std::string bytes);
    void put_file(const std::string& path, const std::filesystem::path& disk);
    // `size` bytes made as they are sent (generated_bytes), for large files
    // that need no disk.
    void put_generated(const std::string& path, std::size_t size, std::uint64_t seed);
    // Bytes `at`..`at + len` of the generated file of `seed`.
    static std::string generated_bytes(std::uint64_t seed, std::size_t at, std::size_t len);
    void remove(const std::string& path);
    // Replies used once each, in order, before the file is served normally.
    void script(const std::string& path, std::vector<MirrorReply> replies);

    std::vector<MirrorRequest> requests(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    std::size_t total_requests() const;
    void clear_requests();

private:
    struct Stored {
        std::shared_ptr<const std::string> bytes; // or
        std::filesystem::path disk;
        std::optional<std::uint64_t> seed; // or generated
        std::size_t size = 0;
    };

    Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Stored> files_;
    std::map<std::string, std::vector<MirrorReply>> scripts_;
    std::vector<MirrorRequest> received_;
};

} // namespace verdolina::testing
