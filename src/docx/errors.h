#pragma once
// The one failure of the DOCX layer: a package that cannot be read (not a
// ZIP archive, no main part, damaged XML, over a limit, forbidden markup).
// message() is the Russian text for the user; cause() is the engine's own
// message for the log.
#include "util/error.h"

#include <QString>
#include <string>

namespace verdolina::docx {

class DocxError : public Error {
public:
    explicit DocxError(const QString& message, std::string cause = {})
        : Error(message)
        , cause_(std::move(cause))
    {
    }
    const char* type_name() const noexcept override { return "DocxError"; }
    const std::string& cause() const noexcept { return cause_; }

private:
    std::string cause_;
};

inline const QString kNotDocx = QStringLiteral("файл не является документом DOCX");
inline const QString kDocxDamaged = QStringLiteral("документ DOCX повреждён");
inline const QString kDocxTooLarge = QStringLiteral("документ DOCX слишком велик для чтения");
inline const QString kDocxDoctype
    = QStringLiteral("документ DOCX содержит объявление DOCTYPE; такие документы не читаются");
inline const QString kDocxTooDeep = QStringLiteral("в документе DOCX слишком глубокая вложенность элементов");

// "документ DOCX повреждён: часть «word/document.xml» не читается".
QString damaged_part_text(const QString& part);

} // namespace verdolina::docx
