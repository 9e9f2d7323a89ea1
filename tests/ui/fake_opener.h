#pragma once
// A file opener for the tab tests: records what it was asked to open and,
// with `fail` set, refuses as the system would.
#include "platform/file_opener.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace verdolina::testing {

struct FakeOpener : platform::FileOpener {
    std::vector<std::filesystem::path>* opened;
    std::optional<std::errc> fail;
    explicit FakeOpener(std::vector<std::filesystem::path>* o, std::optional<std::errc> f = std::nullopt)
        : opened(o)
        , fail(f)
    {
    }
    void open(const std::filesystem::path& p) override
    {
        opened->push_back(p);
        if (fail)
            throw std::system_error(std::make_error_code(*fail), "open");
    }
};

} // namespace verdolina::testing
