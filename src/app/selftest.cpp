#include "app/selftest.h"

#include "config/version.h"
#include "util/json.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

namespace verdolina::app {

int run_self_test(const std::vector<std::string>& args)
{
    const util::Json report = { { "ok", false }, { "version", kVersion }, { "checks", util::Json::array() },
        { "error", "no self-test checks in this build" } };
    const std::string text = util::dumps_indented(report) + "\n";
    auto out = std::find(args.begin(), args.end(), "--self-test-out");
    if (out != args.end() && std::next(out) != args.end()) {
        // Arguments come in the local code page (ANSI on Windows), not UTF-8.
        QSaveFile file(QString::fromLocal8Bit(*std::next(out)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
            || !file.commit())
            std::fputs("self-test: the report could not be written\n", stderr);
    } else {
        std::fputs(text.c_str(), stdout);
    }
    return 1;
}

} // namespace verdolina::app
