#pragma once
// PDF files as pages: every page rendered for recognition, its own text layer
// kept only as a hint beside the verdict whether it is broken, and its print
// size deciding the render scale and the fragment count.
#include "pages/page_model.h"
#include "util/error.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace verdolina::pages {

// A document MuPDF cannot open or draw; English, for the log.
class PdfError : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "PdfError"; }
};

// A protected document without the right password.
class PdfPasswordError : public verdolina::Error {
public:
    PdfPasswordError() : verdolina::Error(QStringLiteral("PDF защищён паролем")) {}
    const char* type_name() const noexcept override { return "PermissionError"; }
};

inline constexpr double BROKEN_BELOW = 0.85;

// 0.0 .. 1.0: falls with mojibake, replacement characters, unusual signs and
// letters outside Cyrillic and basic Latin.
double text_layer_quality(const QString& text);
bool is_text_layer_broken(const QString& text);

// With `take_page`, each page is handed over as soon as it is made and none
// is kept (the result is then empty), so a long scan never sits in memory
// whole; a failure on a later page still ends the call.
std::vector<PreparedPage> render_pdf(const QString& path, const QString& rel,
                                     const std::optional<QString>& password = std::nullopt,
                                     const std::function<void(PreparedPage&&)>& take_page = {});

} // namespace verdolina::pages
