/*
 * Walks the UTF-16 units once and overwrites each unit XML cannot hold at its own index, leaving
 * the caller's string untouched.
 */
#include "docx/xml_safe.h"

namespace verdolina::docx {

QString xml_safe(const QString& text)
{
    QString out = text;
    QChar* d = nullptr;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        char16_t repl = 0;
        if (c == 0x0B || c == 0x0C)
            repl = u'\n';
        else if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF)
            repl = u' ';
        else if (QChar::isHighSurrogate(c)) {
            // Stepping past the low half keeps the next turn from taking it for a lone surrogate.
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            repl = 0xFFFD;
        } else if (QChar::isLowSurrogate(c))
            repl = 0xFFFD;
        if (repl) {
            // Detaching only here lets text that needs no change keep sharing its buffer.
            if (!d)
                d = out.data();
            d[i] = QChar(repl);
        }
    }
    return out;
}

} // namespace verdolina::docx
