#pragma once
// The network beneath WorkerClient: one exchange per call, either read whole
// or streamed chunk by chunk. CurlTransport is the real one; a replacement
// (the core hands one on) may stand in for it.
//
// Failures: TransportError for the network (repeated by the client),
// Cancelled when the request's stop token fires, HttpError for anything else
// of the HTTP layer; an exception thrown by a chunk handler ends the transfer
// and reaches the caller unchanged.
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

struct HttpRequest {
    std::string method; // "GET" or "POST"
    std::string url; // absolute
    Headers headers;
    bool has_body = false;
    std::string body;
    std::stop_token stop;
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
