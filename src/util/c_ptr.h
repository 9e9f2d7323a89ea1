#pragma once
// Ownership of C library resources: every handle (fz_context, CURL, zip_t,
// xmlDoc, EVP_CIPHER_CTX, pcre2_code, sqlite3 ...) lives in a CPtr whose
// deleter is the library's own release function.
#include <memory>

namespace verdolina::util {

template <auto Release>
struct CDeleter {
    template <class T>
    void operator()(T* p) const noexcept
    {
        if (p)
            Release(p);
    }
};

template <class T, auto Release>
using CPtr = std::unique_ptr<T, CDeleter<Release>>;

}  // namespace verdolina::util
