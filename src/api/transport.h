#pragma once
// The network beneath WorkerClient: one exchange per call, either read whole
// or streamed chunk by chunk. CurlTransport is the real one; a replacement
// (the core hands one on) may stand in for it.
//
// Failures: TransportError for the network (repeated by the client),
// Cancelled when the request's stop token fires, CertificateRejected when the
// server's certificate fails verification, ApiError bad_response when the
// answer passes the request's size cap or deadline, HttpError for anything
// else of the HTTP layer; an exception thrown by a chunk handler ends the
// transfer and reaches the caller unchanged.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verdolina::api {

// Header names compare without regard to case.
class Headers {
public:
    void add(std::string name, std::string value) { items_.emplace_back(std::move(name), std::move(value)); }
    // Replaces every entry of that name.
    void set(const std::string& name, std::string value);
    // The first value of that name, or an empty text.
    std::string get(std::string_view name) const;
    bool contains(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& items() const noexcept { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// The most answer bytes held at once, for the figures of the size caps.
class HeldBytes {
public:
    void note(std::size_t held) noexcept
    {
        std::size_t seen = peak_.load(std::memory_order_relaxed);
        while (held > seen && !peak_.compare_exchange_weak(seen, held, std::memory_order_relaxed)) { }
    }
    std::size_t peak() const noexcept { return peak_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> peak_ { 0 };
};

struct HttpRequest {
    std::string method; // "GET" or "POST"
    std::string url; // absolute
    Headers headers;
    bool has_body = false;
    std::string body;
    std::stop_token stop;
    // Decoded body bytes kept for a whole answer (not for a streamed one,
    // whose handler keeps what it keeps); 0: no cap.
    std::size_t max_body = 0;
    // The longest the whole exchange may take, in seconds, however busy the
    // line; 0: no deadline.
    double deadline = 0.0;
    HeldBytes* held = nullptr; // told the body bytes kept, when set
};

struct HttpResponse {
    int status = 0;
    Headers headers;
    std::string body; // empty for a streamed exchange
};

// Called with each piece of the decoded body as it arrives; the status and
// headers are final by the first call.
using ChunkHandler = std::function<void(const HttpResponse& head, std::string_view chunk)>;

class Transport {
public:
    virtual ~Transport() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
    // The body goes to `on_chunk` instead of HttpResponse::body.
    virtual HttpResponse stream(const HttpRequest& request, const ChunkHandler& on_chunk) = 0;
};

} // namespace verdolina::api
