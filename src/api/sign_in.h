#pragma once
// Signing in to the service. The service issues each user an access key in
// their personal account; the key is a refresh token. It is tried at once:
// into a staging store of its own, refreshed against the live client's
// address, and only the pair the service gives back replaces the stored
// sign-in. A key the service refuses, a network failure or a cancel leaves
// the stored sign-in as it was. The key is never logged; the request core
// logs only path, status and code.
#include "api/tokens.h"
#include "api/worker_client.h"
#include "util/error.h"

#include <QString>
#include <cstddef>
#include <mutex>
#include <stop_token>

namespace verdolina::api {

inline constexpr std::size_t kMaxAccessKeyBytes = 4096;

// A key refused before any request; the message is the user's text.
class AccessKeyRefused : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// The key as pasted, without surrounding white space; AccessKeyRefused when
// nothing is left, when it is longer than kMaxAccessKeyBytes in UTF-8, or
// when it holds a control character (a line break inside it included).
QString check_access_key(const QString& typed);

// The cancel of one sign-in. Whether the new pair is stored is decided once,
// under this object's lock, against the cancel: cancel() answers true when
// it came in time (nothing is stored, the sign-in ends as Cancelled) and
// false when the pair is stored already (the sign-in is done: report it so
// and go on as after any sign-in).
class SignInCancel {
public:
    bool cancel();
    std::stop_token token() const noexcept { return stop_.get_token(); }

private:
    friend AuthInfo sign_in(WorkerClient&, const QString&, SignInCancel&);
    std::mutex mutex_;
    std::stop_source stop_;
    bool cancelled_ = false;
    bool stored_ = false;
};

// Signs in with `key` (already checked) at `client`'s address and returns
// the stored pair. The service's refusal is the ApiError of the refresh
// (unauthorized or token_expired); a reply without a refresh token is
// upstream_error; an address changed meanwhile is ApiError
// "address_changed"; a cancel in time is Cancelled, with nothing stored.
// Blocking: run on an I/O thread.
AuthInfo sign_in(WorkerClient& client, const QString& key, SignInCancel& cancel);
// The same, cancelled by `stop`; the outcome says what was done.
AuthInfo sign_in(WorkerClient& client, const QString& key, std::stop_token stop = {});

} // namespace verdolina::api
