#pragma once
// Helpers of the provisioning tests: what a call raised, as text, and small
// files written whole.
#include "api/errors.h"
#include "platform/atomic_file.h"
#include "transcribe/download.h"
#include "util/path.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>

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

// An archive of (name, content) entries; a name ending in "/" is a folder.
inline std::filesystem::path make_zip(
    const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int err = 0;
    zip_t* za = zip_open(util::path_to_utf8(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [name, body] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* src = zip_source_buffer(za, body.data(), body.size(), 0);
        zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    zip_close(za);
    return file;
}

inline std::string read_file(const std::filesystem::path& p)
{
    return platform::read_whole_file(p);
}

} // namespace verdolina::transcribe::test
