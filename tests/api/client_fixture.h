#pragma once
// A client of the fake service over HTTPS whose waits are recorded instead
// of slept, with a fixed jitter of half its range.
#include "api/worker_client.h"
#include "support/fake_service.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace verdolina::testing {

using api::ClientOptions;
using api::WorkerClient;
using Reply = testing::Reply;
using Chunk = testing::Chunk;

struct ClientTest : ::testing::Test {
    FakeService svc; // first: outlives every client
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::mutex waits_mutex;
    std::vector<double> waits_list;
    std::unique_ptr<WorkerClient> client;

    void SetUp() override
    {
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        client = make_client();
    }

    std::unique_ptr<WorkerClient> make_client(ClientOptions options = {}, const std::string& url = {})
    {
        if (options.ca_file.empty())
            options.ca_file = svc.ca_file();
        if (!options.sleep)
            options.sleep = [this](double s, std::stop_token) {
                std::lock_guard lock(waits_mutex);
                waits_list.push_back(s);
            };
        if (!options.jitter)
            options.jitter = [] { return 0.5; };
        return std::make_unique<WorkerClient>(
            QString::fromStdString(url.empty() ? svc.base_url() : url), tokens, std::move(options));
    }

    std::vector<double> waits()
    {
        std::lock_guard lock(waits_mutex);
        return waits_list;
    }
};

// The ApiError that `f` raises (a test failure when it raises none).
template<class F> api::ApiError api_error_of(F&& f)
{
    try {
        f();
    } catch (const api::ApiError& e) {
        return e;
    }
    ADD_FAILURE() << "no ApiError";
    return api::ApiError(QStringLiteral("none"));
}

template<class F> QString api_error_code(F&& f)
{
    return api_error_of(std::forward<F>(f)).code();
}

// A base address where nothing listens: a port bound for the whole process
// but never listened on, so connections are refused and no other server can
// take it meanwhile.
inline std::string closed_port_url()
{
    static const std::string url = [] {
#ifdef _WIN32
        WSADATA wsa;
        if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
            throw std::runtime_error("cannot start Windows sockets");
        const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool bad = fd == INVALID_SOCKET;
        int len = sizeof(sockaddr_in);
#else
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool bad = fd < 0;
        socklen_t len = sizeof(sockaddr_in);
#endif
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bad || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot reserve a port");
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v1";
    }();
    return url;
}

} // namespace verdolina::testing
