#pragma once
// Errors of the platform layer, which is Qt-free. They name themselves for the
// log the same way the rest of the system's errors do.
#include <stdexcept>
#include <string>

namespace verdolina::platform {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual const char* type_name() const noexcept { return "PlatformError"; }
};

// A protected blob that cannot be opened: another account's, damaged, empty.
class ProtectError : public PlatformError {
public:
    using PlatformError::PlatformError;
    const char* type_name() const noexcept override { return "ProtectError"; }
};

// AES-GCM authentication failed: wrong key, wrong associated data, altered blob.
class CipherError : public PlatformError {
public:
    using PlatformError::PlatformError;
    const char* type_name() const noexcept override { return "CipherError"; }
};

}  // namespace verdolina::platform
