#pragma once
// The two single-byte Cyrillic code pages that case folders still carry:
// CP866 in the names of archives made by DOS-era and Russian Windows tools,
// CP1251 in text files saved by Russian Windows programs. Every byte of
// both is defined (CP1251's one gap, 0x98, gives U+FFFD). RTF files also
// declare the other Windows code pages and KOI8-R.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace verdolina::scanner {

QString decode_cp866(QByteArrayView bytes);
QString decode_cp1251(QByteArrayView bytes);
// Western European text of RTF files that declare it; its five gaps give
// U+FFFD.
QString decode_cp1252(QByteArrayView bytes);
// The same decoders for text that must be valid in the code page (an
// encoding declared by a web page): none when a byte is one of its gaps.
std::optional<QString> decode_cp1251_strict(QByteArrayView bytes);
std::optional<QString> decode_cp1252_strict(QByteArrayView bytes);
// Text in a single-byte code page given by its Windows number, as RTF's
// \ansicpg names it: 866, 1250..1258 and 20866 (KOI8-R); none for a number
// without a table. A byte the code page leaves undefined gives U+FFFD.
std::optional<QString> decode_codepage(QByteArrayView bytes, int codepage);
// None when the bytes are not well-formed UTF-8.
std::optional<QString> decode_utf8_strict(QByteArrayView bytes);

} // namespace verdolina::scanner
