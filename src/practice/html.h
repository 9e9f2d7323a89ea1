#pragma once
// Reading a court act saved as a web page: the page's encoding found and
// decoded strictly, the markup stripped to plain text with blocks on lines
// of their own. The tokenizer is our own: one pass, no tree, no implied
// tags, linear in the input.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace verdolina::practice {

inline const QStringList HTML_EXT = { QStringLiteral(".html"), QStringLiteral(".htm") };
// Larger files are no saved court page; they are refused before reading.
inline constexpr qint64 HTML_MAX_BYTES = 64LL * 1024 * 1024;

// What the tokenizer reports: tags in the order written, names in lower
// case; text with its character references decoded.
class HtmlHandler {
public:
    virtual ~HtmlHandler() = default;
    virtual void handle_starttag(const QString& tag) = 0;
    virtual void handle_endtag(const QString& tag) = 0;
    virtual void handle_data(QStringView data) = 0;
};

// Feeds the whole document to the handler. A self-closing tag is a start
// and an end tag; script and style hold raw text up to their end tag;
// comments and declarations give nothing; a "<" that opens nothing is text.
void tokenize_html(QStringView html, HtmlHandler& handler);

// The text pieces of a page: script, head, style and noscript skipped
// (nested ones counted), a line break at each start and end of a block.
class HtmlText : public HtmlHandler {
public:
    static const QStringList SKIP;
    static const QStringList BREAK;

    void handle_starttag(const QString& tag) override;
    void handle_endtag(const QString& tag) override;
    void handle_data(QStringView data) override;

    QStringList parts;
    int skip = 0;
};

// The standard's character references in the text decoded: named ones
// (legacy names also without ";"), decimal and hexadecimal ones; one that
// does not decode stays as written.
QString decode_references(QStringView text);

// The plain text of a decoded HTML document; never fails.
QString html_to_text(QStringView raw);

// The text of a saved page's bytes: the declared charset, then UTF-8, then
// windows-1251, each decoded strictly; UTF-8 without its invalid bytes last.
QString html_bytes_to_text(QByteArrayView bytes);

// The text of an .html/.htm file, or none for any other suffix (the file is
// then not opened). ValueError for a file above HTML_MAX_BYTES;
// std::filesystem::filesystem_error when it cannot be read.
std::optional<QString> read_local_text(const QString& path);

namespace detail {
// The charset name declared in the first 4096 bytes, if any.
std::optional<QByteArray> declared_charset(QByteArrayView bytes);
// The bytes decoded strictly with the named encoding; none for an unknown
// name or bytes invalid in it.
std::optional<QString> decode_strict(QByteArrayView bytes, const QByteArray& name);
// UTF-8 with every invalid sequence dropped.
QString decode_utf8_dropping(QByteArrayView bytes);
} // namespace detail

} // namespace verdolina::practice
