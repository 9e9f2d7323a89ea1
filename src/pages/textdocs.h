#pragma once
// Text read straight from word-processing files: TXT by the UTF-8 /
// Windows-1251 / CP866 cascade, RTF by our own reader, legacy DOC through
// Word where it is installed; the one normalisation of such text; the check
// that a picture found inside a document is worth recognising.
#include "util/error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::platform {
class DocReader;
}

namespace verdolina::pages {

inline constexpr int MIN_EMBEDDED_SIDE = 64;

// The format cannot be read with what this computer offers; the message is
// the user's text.
class UnsupportedDocument : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "UnsupportedDocument"; }
};

// An RTF file our reader refuses (not RTF at all, or past its limits).
class RtfError : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "RtfError"; }
};

// CR LF, CR, U+000B and U+000C become LF; characters XML does not allow
// become spaces. Idempotent; nothing trimmed.
QString clean_text(const QString& text);

QString read_txt(const QString& path);
QString decode_txt(const QByteArray& bytes);

// The plain text of RTF source in the code page its \ansicpg declares
// (Windows-1251 when it declares none). A declared code page without a table
// is read as Windows-1251, and `warning`, when given, is set to a text for
// the document that names it.
QString rtf_to_text(const QByteArray& rtf, std::optional<QString>* warning = nullptr);
QString read_rtf(const QString& path, std::optional<QString>* warning = nullptr);

// Text (a line per paragraph, table row or other block) and the pictures
// stored in the package worth recognising.
std::pair<QString, std::vector<QByteArray>> read_docx(const QString& path);
std::pair<QString, std::vector<QByteArray>> read_odt(const QString& path);
std::pair<QString, std::vector<QByteArray>> docx_text(const QByteArray& package);
std::pair<QString, std::vector<QByteArray>> odt_text(const QByteArray& package);

// Whether a picture held in memory has a shorter side of at least
// MIN_EMBEDDED_SIDE pixels, judged from its header.
bool _image_ok(const QByteArray& picture);

bool word_available();
// The document's text with Word's table marks turned into tabs and line
// feeds, already through clean_text. UnsupportedDocument when Word is
// missing or fails.
QString read_doc(const QString& path);
// Tests put a fake reader in place of Word; null restores the platform's.
void set_doc_reader(std::shared_ptr<platform::DocReader> reader);
// Word's text of a document with its table marks, as read_doc turns it.
QString doc_text_from_word(const QString& word_text);

} // namespace verdolina::pages
