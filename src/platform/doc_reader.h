#pragma once
// Legacy .doc files are read only by an installed Microsoft Word, driven
// through COM automation: read-only, invisible, macros disabled, protected
// files refused instead of prompting, and Word ended after a time limit.
// Where there is no Word (every non-Windows system) the reader is simply not
// available.
#include "platform/error.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace verdolina::platform {

// Word is available but could not read the file.
class DocReadError : public PlatformError {
public:
    using PlatformError::PlatformError;
    const char* type_name() const noexcept override { return "DocReadError"; }
};

class DocReader {
public:
    virtual ~DocReader() = default;
    // Asked afresh on every call.
    virtual bool available() = 0;
    // The text of the document's main story as Word gives it (CR paragraph
    // ends, CR BEL cell marks). DocReadError on every failure.
    virtual std::u16string read(const std::filesystem::path& path) = 0;
};

// Word through COM on Windows; elsewhere a reader that is never available.
std::unique_ptr<DocReader> make_word_reader(std::chrono::milliseconds limit = std::chrono::minutes(2));

} // namespace verdolina::platform
