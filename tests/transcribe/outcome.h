#pragma once
// Helpers of the provisioning tests: what a call raised, as text, and small
// files written whole.
#include "api/errors.h"
#include "transcribe/download.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace verdolina::transcribe::test {

// The message of what `f` raised, prefixed by its type name; "ok" when nothing.
template<class F> std::string outcome(F&& f)
{
    try {
        f();
        return "ok";
    } catch (const DownloadError& e) {
        return std::string(e.type_name()) + ": " + e.message().toStdString();
    } catch (const api::NetworkUnavailable&) {
        return "NetworkUnavailable";
    }
}

inline void write_file(const std::filesystem::path& p, const std::string& data)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
}

} // namespace verdolina::transcribe::test
