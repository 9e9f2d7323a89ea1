// Wildcard patterns against texts: the matcher never crashes or runs away,
// and agrees with a plain backtracking matcher where that one is cheap.
#include "scanner/glob.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace verdolina::scanner;

namespace {

// Reference for patterns without brackets: "*", "?" and literal characters.
bool naive(const std::u32string& p, std::size_t i, const std::u32string& t, std::size_t j)
{
    if (i == p.size())
        return j == t.size();
    if (p[i] == U'*')
        return naive(p, i + 1, t, j) || (j < t.size() && naive(p, i, t, j + 1));
    if (j == t.size())
        return false;
    return (p[i] == U'?' || p[i] == t[j]) && naive(p, i + 1, t, j + 1);
}

std::u32string points(const QString& s)
{
    std::u32string out;
    for (char32_t c : s.toUcs4())
        out.push_back(c);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\n');
    const QString pattern = QString::fromUtf8(in.substr(0, cut));
    const QString text = cut == std::string::npos ? QString() : QString::fromUtf8(in.substr(cut + 1));
    const bool got = GlobPattern(pattern).matches(text);
    const std::u32string p = points(pattern), t = points(text);
    if (p.size() <= 10 && t.size() <= 12 && p.find(U'[') == std::u32string::npos && naive(p, 0, t, 0) != got)
        std::abort();
    IgnoreRules(QStringList { pattern, text }).matches(text);
    return 0;
}
