#include "support/test_mirror.h"
#include "support/env.h"

#include "support/fake_service.h"
#include "util/path.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <httplib.h>
#include <stdexcept>

namespace verdolina::testing {

MirrorReply MirrorReply::status_only(int status, std::string body)
{
    MirrorReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

MirrorReply MirrorReply::ignore_range()
{
    MirrorReply r;
    r.kind = Kind::IgnoreRange;
    return r;
}

MirrorReply MirrorReply::wrong_range()
{
    MirrorReply r;
    r.kind = Kind::WrongRange;
    return r;
}

MirrorReply MirrorReply::cut(std::size_t after)
{
    MirrorReply r;
    r.kind = Kind::Cut;
    r.bytes = after;
    return r;
}

MirrorReply MirrorReply::redirect(std::string location, int status)
{
    MirrorReply r;
    r.kind = Kind::Redirect;
    r.status = status;
    r.location = std::move(location);
    return r;
}

MirrorReply MirrorReply::drip(std::size_t piece, int pause_ms)
{
    MirrorReply r;
    r.kind = Kind::Drip;
    r.bytes = piece;
    r.pause_ms = pause_ms;
    return r;
}

namespace {

// The offset of "bytes=N-", or -1 when the header is absent or of another form.
long long range_offset(const std::string& h)
{
    if (h.rfind("bytes=", 0) != 0 || h.empty() || h.back() != '-')
        return -1;
    const std::string digits = h.substr(6, h.size() - 7);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoll(digits);
}

// Reads `len` bytes at `at` of a stored file.
std::string slice(const std::shared_ptr<const std::string>& bytes, const std::filesystem::path& disk,
    std::optional<std::uint64_t> seed, std::size_t at, std::size_t len)
{
    if (bytes)
        return bytes->substr(at, len);
    if (seed)
        return TestMirror::generated_bytes(*seed, at, len);
    std::ifstream in(disk, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(at));
    std::string out(len, '\0');
    in.read(out.data(), static_cast<std::streamsize>(len));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return out;
}

} // namespace

TestMirror::TestMirror(Scheme scheme)
    : scheme_(scheme)
{
    if (!std::getenv("no_proxy") && !std::getenv("NO_PROXY"))
        set_env("no_proxy", "127.0.0.1,localhost");
    if (scheme == Scheme::Https) {
        const auto id = FakeService::Identity::Loopback;
        server_ = std::make_unique<httplib::SSLServer>(
            util::path_to_utf8(FakeService::ca_file_of(id)).c_str(),
            util::path_to_utf8(FakeService::key_file_of(id)).c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid())
        throw std::runtime_error("the test mirror cannot start");
    server_->new_task_queue = [] { return new httplib::ThreadPool(8); };
    server_->set_keep_alive_timeout(2);
    server_->set_tcp_nodelay(true);

    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        MirrorRequest rec { req.path, req.get_header_value("Range"), req.get_header_value("Accept-Encoding"),
            req.get_header_value("User-Agent") };
        // The mirror answers ranges itself, so that faults can be scripted.
        const_cast<httplib::Request&>(req).ranges.clear();
        std::optional<MirrorReply> scripted;
        Stored stored;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(rec);
            auto s = scripts_.find(req.path);
            if (s != scripts_.end() && !s->second.empty()) {
                scripted = s->second.front();
                s->second.erase(s->second.begin());
            }
            auto f = files_.find(req.path);
            if (f != files_.end()) {
                stored = f->second;
                found = true;
            }
        }
        using K = MirrorReply::Kind;
        if (scripted && scripted->kind == K::Status) {
            res.status = scripted->status;
            res.set_content(scripted->body, "text/plain");
            return;
        }
        if (scripted && scripted->kind == K::Redirect) {
            res.status = scripted->status;
            const std::string& loc = scripted->location;
            res.set_header("Location", loc.rfind("/", 0) == 0 ? url(loc) : loc);
            return;
        }
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        std::size_t from = 0;
        const long long asked = range_offset(rec.range);
        const bool ranged = asked >= 0 && !(scripted && scripted->kind == K::IgnoreRange);
        if (ranged) {
            if (static_cast<std::size_t>(asked) >= stored.size) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(stored.size));
                return;
            }
            // A wrong range answers from the file's beginning instead.
            from = scripted && scripted->kind == K::WrongRange ? 0 : static_cast<std::size_t>(asked);
            res.status = 206;
            res.set_header("Content-Range",
                "bytes " + std::to_string(from) + "-" + std::to_string(stored.size - 1) + "/"
                    + std::to_string(stored.size));
        } else {
            res.status = 200;
        }
        const std::size_t length = stored.size - from;
        std::size_t cut = length;
        std::size_t piece = 256 * 1024;
        int pause = 0;
        if (scripted && scripted->kind == K::Cut)
            cut = std::min(length, scripted->bytes);
        if (scripted && scripted->kind == K::Drip) {
            piece = std::max<std::size_t>(1, scripted->bytes);
            pause = scripted->pause_ms;
        }
        auto bytes = stored.bytes;
        auto disk = stored.disk;
        auto seed = stored.seed;
        res.set_content_provider(
            length, "application/octet-stream", [=](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= cut)
                    return false; // the connection closes mid-body
                if (pause)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                const std::size_t n = std::min(piece, cut - offset);
                const std::string data = slice(bytes, disk, seed, from + offset, n);
                return sink.write(data.data(), data.size());
            });
    });

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the test mirror cannot bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestMirror::~TestMirror()
{
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string TestMirror::base_url() const
{
    return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::filesystem::path TestMirror::ca_file() const
{
    return scheme_ == Scheme::Https ? FakeService::ca_file_of(FakeService::Identity::Loopback)
                                    : std::filesystem::path();
}

void TestMirror::put(const std::string& path, std::string bytes)
{
    std::lock_guard lock(mutex_);
    Stored s;
    s.size = bytes.size();
    s.bytes = std::make_shared<const std::string>(std::move(bytes));
    files_[path] = std::move(s);
}

void TestMirror::put_file(const std::string& path, const std::filesystem::path& disk)
{
    std::lock_guard lock(mutex_);
    Stored s;
    s.disk = disk;
    s.size = static_cast<std::size_t>(std::filesystem::file_size(disk));
    files_[path] = std::move(s);
}

void TestMirror::put_generated(const std::string& path, std::size_t size, std::uint64_t seed)
{
    std::lock_guard lock(mutex_);
    Stored s;
    s.seed = seed;
    s.size = size;
    files_[path] = std::move(s);
}

std::string TestMirror::generated_bytes(std::uint64_t seed, std::size_t at, std::size_t len)
{
    // Word i of the file is splitmix64 of seed + i, little-endian.
    std::string out;
    out.reserve(len + 16);
    std::size_t word = at / 8;
    const std::size_t skip = at % 8;
    while (out.size() < len + skip) {
        std::uint64_t z = seed + word++ * 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        char b[8];
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<char>(z >> (8 * k));
        out.append(b, 8);
    }
    return out.substr(skip, len);
}

void TestMirror::remove(const std::string& path)
{
    std::lock_guard lock(mutex_);
    files_.erase(path);
}

void TestMirror::script(const std::string& path, std::vector<MirrorReply> replies)
{
    std::lock_guard lock(mutex_);
    auto& q = scripts_[path];
    q.insert(q.end(), replies.begin(), replies.end());
}

std::vector<MirrorRequest> TestMirror::requests(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<MirrorRequest> out;
    for (const auto& r : received_)
        if (r.path == path)
            out.push_back(r);
    return out;
}

std::size_t TestMirror::count(const std::string& path) const
{
    return requests(path).size();
}

std::size_t TestMirror::total_requests() const
{
    std::lock_guard lock(mutex_);
    return received_.size();
}

void TestMirror::clear_requests()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

} // namespace verdolina::testing
