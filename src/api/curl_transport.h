#pragma once
// The real network on libcurl: HTTP/1.1 with kept-alive connections shared by
// every thread, TLS verification always on (the system trust store, or a CA
// file for tests), gzip/deflate/zstd bodies decoded, no redirects followed,
// the proxy of the environment (on Windows also the user's proxy settings).
//
// Time-outs: `connect_timeout` to establish a connection; `timeout` is the
// longest silence allowed while sending or receiving, not a limit on the
// whole exchange. A stop token aborts the transfer at once, from inside the
// transfer loop.
#include "api/transport.h"

#include <filesystem>
#include <memory>

namespace verdolina::api {

struct CurlOptions {
    double connect_timeout = 15.0;
    double timeout = 120.0;
    // Extra trust anchors in PEM, used instead of the system store; empty for
    // the system store.
    std::filesystem::path ca_file;
};

class CurlTransport : public Transport {
public:
    explicit CurlTransport(CurlOptions options = {});
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse send(const HttpRequest& request) override;
    HttpResponse stream(const HttpRequest& request, const ChunkHandler& on_chunk) override;

private:
    HttpResponse perform(const HttpRequest& request, const ChunkHandler* on_chunk);

    struct Shared;
    CurlOptions options_;
    std::unique_ptr<Shared> shared_;
};

} // namespace verdolina::api
