// Court acts saved as web pages: markup to text, encodings, size limit.
#include "practice/html.h"
#include "practice/html_entities.h"
#include "storage/storage_fixtures.h"
#include "support/temp_dir.h"
#include "support/user_error.h"
#include "util/path.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace verdolina::practice {
namespace {

TEST(HtmlToText, Fixtures)
{
    struct Case {
        const char16_t* html;
        const char16_t* text;
        const char* what;
    };
    // Markup is split off before references are decoded, so a decoded bracket stays text. Leaving
    // style inside head does not end the skipping, because head is still open. Null, out-of-range
    // and surrogate numbers give U+FFFD, while 128 is read as the euro sign of windows-1252.
    const Case cases[] = {
        { u"<p>Раз</p><p>Два</p>", u"Раз\n\nДва", "paragraphs apart by one empty line" },
        { u"Раз<br>Два", u"Раз\nДва", "br without slash: one break" },
        { u"Раз<br/>Два", u"Раз\n\nДва", "self-closed br: two breaks" },
        { u"Раз<BR />Два", u"Раз\n\nДва", "upper-case self-closed br" },
        { u"<table><tr><td>А</td><td>Б</td></tr></table>", u"АБ", "cells run on" },
        { u"<html><head><title>T</title><style>p{}</style></head><body>Текст</body></html>", u"Текст",
            "head, title and style dropped" },
        { u"<script>if (a<b) document.write('<p>x</p>')</script>Текст", u"Текст", "script is raw text" },
        { u"<noscript><p>Включите JS</p></noscript>Текст", u"Текст", "noscript dropped" },
        { u"<head><title>Т</title><body>Текст", u"", "head left open hides the rest" },
        { u"</head>Текст", u"Текст", "head end without start changes nothing" },
        { u"<head><style>x</style>скрыто</head>видно", u"видно", "nested skipped elements count" },
        { u"a&nbsp;\u00a0 \t b", u"a b", "no-break spaces and tabs collapse" },
        { u"<p>a</p>\n\n\n\n\n<p>b</p>", u"a\n\nb", "many empty lines become one" },
        { u"&amp;lt;", u"<", "decoded twice" },
        { u"&lt;p&gt;x", u"<p>x", "references are not markup" },
        { u"a < b и c<>d", u"a < b и c<>d", "a < that opens nothing is text" },
        { u"<!DOCTYPE html><!-- <p>нет</p> --><?xml x?>Текст", u"Текст", "declarations and comments" },
        { u"&notit; &copy &#x41;&#66;&#0;&#x110000;&#xD800;&#128;&#x81;", u"¬it; © AB\uFFFD\uFFFD\uFFFD€\u0081",
            "named, legacy and numeric references" },
        { u"&unknown; &#; &#xZ;", u"&unknown; &#; &#xZ;", "undecodable references stay" },
        { u"<div title=\"a>b\">Текст</div>", u"Текст", "> inside a quoted value" },
        { u"Текст <a href=\"x", u"Текст <a href=\"x", "a tag left open at the end is text" },
        { u"Текст<!-- без конца", u"Текст", "an open comment runs to the end" },
        { u"", u"", "empty" },
    };
    // fromUtf16 without a length stops at the first NUL, so no row of this table can contain one;
    // the reference test below passes lengths instead.
    for (const auto& c : cases)
        EXPECT_EQ(html_to_text(QString::fromUtf16(c.html)), QString::fromUtf16(c.text)) << c.what;
}

TEST(HtmlToText, TableHoldsTheStandardsNames)
{
    EXPECT_EQ(detail::kNamedReferenceCount, 2231u);
    // Strict byte order also rules out duplicate names. ASSERT stops at the first bad pair.
    for (std::size_t i = 1; i < detail::kNamedReferenceCount; ++i)
        ASSERT_LT(std::strcmp(detail::kNamedReferences[i - 1].name, detail::kNamedReferences[i].name), 0);
    EXPECT_EQ(decode_references(u"&NotNestedGreaterGreater;&fjlig;"), QString::fromUtf16(u"\u2AA2\u0338fj"));
    // Without its semicolon notin is not a name, so the longest one that is, not, is decoded and
    // the letters in remain. A cut-off long name matches nothing and stays as text.
    EXPECT_EQ(decode_references(u"&notin &notin; &NotNestedGreaterGreate &amp"), QString::fromUtf16(u"¬in ∉ &NotNestedGreaterGreate &"));
    // A NUL right after a whole name ends the name; it is no character of one.
    const char16_t nul[] = u"&nbsp\0\0&amp\0x";
    const char16_t nul_text[] = u"\u00a0\0\0&\0x";
    // The minus one drops the terminator that the literal adds. Explicit lengths keep the inner
    // NULs: nbsp becomes U+00A0, both NULs stay, amp becomes an ampersand, then NUL and x follow.
    EXPECT_EQ(decode_references(QStringView(nul, std::size(nul) - 1)),
        QString::fromUtf16(nul_text, qsizetype(std::size(nul_text) - 1)));
}

TEST(HtmlToText, HostileInputStaysLinear)
{
    // Thousands of tags never closed, quotes never closed, references
    // without end: each is a single pass.
    QString s;
    // Each piece is 40 characters, so the input has 800000 and not one closing bracket. There is
    // no timer: rescanning the rest at each piece would show as a run that hardly ends.
    for (int i = 0; i < 20000; ++i)
        s += QStringLiteral("<a x=\"</script&#x&NotNestedGreaterGreate");
    EXPECT_FALSE(html_to_text(s).isEmpty());
    EXPECT_EQ(html_to_text(QStringLiteral("<script>") + QString(50000, u'<')), u"");
}

struct LocalText : ::testing::Test {
    testing::TempDir dir;
    // Binary mode keeps the bytes exactly as given, which the encoding tests depend on. The
    // temporary stream closes at the end of its statement, so the file is complete before it is
    // read.
    QString write(const char* name, const QByteArray& bytes)
    {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary).write(bytes.data(), bytes.size());
        return util::path_to_qstring(p);
    }
};

TEST_F(LocalText, PicksTheEncoding)
{
    const QByteArray cp1251_body = QByteArray("<p>") + QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") + "</p>"; // Привет
    struct Case {
        QByteArray bytes;
        const char16_t* text;
        const char* what;
    };
    // UTF-8 has to be tried before windows-1251 when the declared name is unknown, since the UTF-8
    // bytes of Привет would also decode as windows-1251, into the wrong letters. In the last row
    // CF F0 is not valid UTF-8 and 98 has no character in windows-1251, so the undecodable bytes
    // are dropped and ok is left.
    const Case cases[] = {
        { "<meta charset=\"windows-1251\">" + cp1251_body, u"Привет", "declared windows-1251" },
        { "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=WINDOWS-1251\">" + cp1251_body, u"Привет",
            "charset inside content" },
        { cp1251_body, u"Привет", "no declaration: UTF-8 fails, windows-1251 reads" },
        { "<meta charset=\"koi-nonsense\">" + QString::fromUtf16(u"<p>Привет</p>").toUtf8(), u"Привет",
            "unknown name: next candidate" },
        { QByteArray("<p>\xcf\xf0\x98 ok</p>"), u"ok", "0x98 fails windows-1251: only UTF-8 that decodes is kept" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_local_text(write("page.html", c.bytes)), QString::fromUtf16(c.text)) << c.what;
}

TEST_F(LocalText, SuffixDecidesAndLimitsHold)
{
    EXPECT_EQ(read_local_text(write("АКТ.HTM", "<p>x</p>")), u"x");
    // The last suffix counts, so html before pdf does not make the file a page. That gives no
    // value, while a missing page throws.
    EXPECT_EQ(read_local_text(write("act.html.pdf", "<p>x</p>")), std::nullopt);
    EXPECT_THROW(read_local_text(util::path_to_qstring(dir / "missing.html")), std::filesystem::filesystem_error);

    const auto big = dir / "big.html";
    write("big.html", "<p>");
    // resize_file extends the three bytes already written, so the size is one byte past the limit
    // without building that much content in memory.
    std::filesystem::resize_file(big, HTML_MAX_BYTES + 1);
    EXPECT_EQ(testing::error_text([&] { read_local_text(util::path_to_qstring(big)); }),
        u"Текст акта больше 2 МБ — загрузите акт без приложений.");
}

} // namespace
} // namespace verdolina::practice
