#pragma once

#include <QByteArray>
#include <QSize>
#include <algorithm>
#include <vector>

namespace verdolina::testing {

// An uncompressed grey TIFF with one page per size, written byte by byte so
// that no tool is needed to make a multi-page file: page i (from 0) is
// filled with grey 60 + 40 * i; the strips of the pages numbered in
// `broken` (from 1) point past the end of the file.
inline QByteArray multipage_tiff(const std::vector<QSize>& sizes, const std::vector<int>& broken = {})
{
    constexpr quint32 ifd_size = 2 + 9 * 12 + 4;
    const auto pages = quint32(sizes.size());
    QByteArray out("II*\0", 4);
    auto u16 = [&](quint32 v) { out.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto u32 = [&](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u32(8);
    quint32 data_at = 8 + pages * ifd_size;
    for (quint32 i = 0; i < pages; ++i) {
        const auto w = quint32(sizes[i].width()), h = quint32(sizes[i].height()), strip = w * h;
        const bool bad = std::find(broken.begin(), broken.end(), int(i) + 1) != broken.end();
        u16(9);
        const quint32 entries[9][3] = { { 256, 4, w }, { 257, 4, h }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 1 },
            { 273, 4, bad ? 0x7FFFFF00u : data_at }, { 277, 3, 1 }, { 278, 4, h }, { 279, 4, strip } };
        for (const auto& e : entries) {
            u16(e[0]);
            u16(e[1]);
            u32(1);
            if (e[1] == 3) {
                u16(e[2]);
                u16(0);
            } else {
                u32(e[2]);
            }
        }
        u32(i + 1 < pages ? 8 + (i + 1) * ifd_size : 0);
        data_at += strip;
    }
    for (quint32 i = 0; i < pages; ++i)
        out.append(QByteArray(qsizetype(sizes[i].width()) * sizes[i].height(), char(40 * i + 60)));
    return out;
}

} // namespace verdolina::testing
