/*
 * Builds the protocol of a hearing, as plain text or DOCX, and SRT subtitles from a Transcript,
 * and puts the results on disk. to_txt and to_srt return text in memory with bare \n line ends,
 * which write_text turns into a file, while to_docx builds its document and saves it itself. Both
 * writers end in save_bytes, where the target is replaced. The two protocol forms share ru_date
 * and participants_lines, so they show the same date and the same list of people.
 */
#include "transcribe/export.h"

#include "docx/document.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/private_files.h"
#include "util/iso_date.h"
#include "util/path.h"
#include "util/text.h"

#include <QDate>

namespace verdolina::transcribe {

namespace fs = std::filesystem;

namespace {

// Written beside the target under a name of our own and moved over it in
// one step, so that an earlier file stays whole when anything fails. Every
// failure is a filesystem_error with the system's code, so the user can be
// told its cause.
void save_bytes(const fs::path& path, const QByteArray& bytes)
{
    // A bare file name has an empty parent path; "." gives the temporary directory a real folder
    // to go in.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::create_directories(folder);
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw fs::filesystem_error("write", path, std::make_error_code(std::errc::is_a_directory));
    // Declared before the output file, so it is destroyed after it: when a write throws, the file
    // is closed first and then its directory is removed. Errors are dropped because the destructor
    // may run while another exception is on its way.
    struct Cleanup {
        fs::path dir;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup { platform::create_private_temp_dir(folder, ".verdolina-") };
    const fs::path tmp = cleanup.dir / "export";
    platform::OutputFile out(tmp);
    out.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The bytes must be on disk and the handle closed before the move, or the new name could stand
    // for unfinished content.
    out.sync();
    out.close();
    platform::move_file_into_place(tmp, path);
}

} // namespace

// Tries three forms in turn on the first ten characters, so a time after the date is ignored:
// "2024-03-05T10:00" and "20240305T1000" both give "05.03.2024". Text that fits none comes back
// whole, not cut to ten characters.
QString ru_date(const std::optional<QString>& iso)
{
    if (!iso || iso->isEmpty())
        return QStringLiteral("—");
    const QString head = iso->left(10);
    QDate d = QDate::fromString(head, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() && head.size() >= 8)
        d = QDate::fromString(head.left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) {
        // ISO week dates: YYYY-Www-D or YYYYWwwD.
        QString s = head;
        s.remove(u'-');
        if (s.size() == 8 && s[4] == u'W') {
            bool ok1 = false, ok2 = false, ok3 = false;
            const int y = s.left(4).toInt(&ok1);
            const int w = s.mid(5, 2).toInt(&ok2);
            const int day = s.mid(7, 1).toInt(&ok3);
            if (ok1 && ok2 && ok3 && w >= 1 && w <= 53 && day >= 1 && day <= 7) {
                // 4 January lies in ISO week 1 of its year, so stepping back to its Monday gives
                // the start of the count. For 2024-W10-2 that day is a Thursday (4): 1 - 4 + 63 +
                // 1 = 61 days later is 5 March.
                const QDate jan4(y, 1, 4);
                const QDate c = jan4.addDays(1 - jan4.dayOfWeek() + (w - 1) * 7 + (day - 1));
                int wy = 0;
                // Rejects week 53 in a year that has only 52: 2023-W53-1 lands on 1 January 2024,
                // which is week 1 of 2024.
                if (c.weekNumber(&wy) == w && wy == y)
                    d = c;
            }
        }
    }
    if (!d.isValid())
        return *iso;
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// People named in the info come first, in their given order, even when a role repeats. Roles found
// only in the transcript follow without a name; the comparison is by exact role text.
QStringList participants_lines(const Transcript& tr, const ProtocolInfo& info)
{
    QStringList lines;
    QStringList known;
    for (const auto& [role, name] : info.participants) {
        lines << (name.isEmpty() ? role : role + QStringLiteral(" — ") + name);
        known << role;
    }
    for (const QString& r : tr.roles())
        if (!known.contains(r))
            lines << r;
    return lines;
}

QString to_txt(const Transcript& tr, const std::optional<ProtocolInfo>& info_arg)
{
    // Without info the protocol is still complete: the date line shows a dash and the case line is
    // left out.
    const ProtocolInfo info = info_arg.value_or(ProtocolInfo {});
    QStringList lines;
    lines << util::upper(DOCX_TITLE) << QString();
    if (info.case_title && !info.case_title->isEmpty())
        lines << QStringLiteral("Дело: ") + *info.case_title;
    lines << QStringLiteral("Дата заседания: ") + ru_date(info.session_date);
    lines << QStringLiteral("Аудиозапись: ") + tr.source + QStringLiteral(" (") + fmt_duration(tr.duration) + u')';
    const QStringList parts = participants_lines(tr, info);
    if (!parts.isEmpty())
        lines << QStringLiteral("Участники: ") + parts.join(QStringLiteral("; "));
    lines << QString() << tr.plain_text() << QString() << AUTO_NOTICE;
    return lines.join(u'\n') + u'\n';
}

QString to_srt(const Transcript& tr)
{
    QStringList cues;
    int n = 0;
    for (const auto& s : tr.segments) {
        const QString who = s.who();
        const QString text = who.isEmpty() ? s.text : who + QStringLiteral(": ") + s.text;
        // A cue lasts at least half a second, so a segment from 12.0 to 12.1 stays until 12.5.
        // Each cue ends in \n and the join adds another, which makes the blank line SRT needs
        // between cues.
        cues << QString::number(++n) + u'\n' + fmt_time(s.start, true) + QStringLiteral(" --> ")
                + fmt_time(std::max(s.end, s.start + 0.5), true) + u'\n' + text + u'\n';
    }
    return cues.join(u'\n');
}

fs::path write_text(const fs::path& path, const QString& text)
{
    // Expects bare \n, since every \n gains a \r here. The BOM goes in front as raw bytes, after
    // the text is encoded.
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    save_bytes(path, QByteArray("\xEF\xBB\xBF") + crlf.toUtf8());
    return path;
}

namespace {

// Adds one paragraph. A size of 0 keeps the style's size, and empty text adds no run, which makes
// a blank spacer line.
docx::Paragraph p(docx::Document& doc, const QString& text = {}, bool bold = false,
    std::optional<docx::Alignment> align = std::nullopt, double size = 0, double after = 0, bool italic = false)
{
    docx::Paragraph para = doc.add_paragraph();
    if (!text.isEmpty()) {
        docx::Run r = para.add_run(text);
        r.set_bold(bold);
        r.set_italic(italic);
        if (size != 0)
            r.set_size(size);
    }
    if (align)
        para.set_alignment(*align);
    para.set_space_after(docx::pt(after));
    return para;
}

void label(docx::Document& doc, const QString& name, const QString& value)
{
    docx::Paragraph para = doc.add_paragraph();
    para.add_run(name + QStringLiteral(": "), true);
    para.add_run(value);
}

} // namespace

fs::path to_docx(const Transcript& tr, const fs::path& path, const std::optional<ProtocolInfo>& info_arg)
{
    const ProtocolInfo info = info_arg.value_or(ProtocolInfo {});
    docx::Document doc = docx::Document::blank();
    if (auto normal = doc.style(QStringLiteral("Normal"))) {
        normal->set_font(QStringLiteral("Times New Roman"));
        normal->set_size(12);
        normal->set_space_after(docx::pt(0));
    }
    for (auto& s : doc.sections())
        s.set_margins(docx::Margins {docx::cm(2), docx::cm(1.5), docx::cm(2), docx::cm(2.5)});
    p(doc, util::upper(DOCX_TITLE), true, docx::Alignment::Center, 14, 12);
    if (info.court && !info.court->isEmpty())
        label(doc, QStringLiteral("Суд"), *info.court);
    if (info.case_title && !info.case_title->isEmpty())
        label(doc, QStringLiteral("Дело"), *info.case_title);
    label(doc, QStringLiteral("Дата заседания"), ru_date(info.session_date));
    label(doc, QStringLiteral("Аудиозапись"), tr.source + QStringLiteral(", длительность ") + fmt_duration(tr.duration));
    const QStringList parts = participants_lines(tr, info);
    if (!parts.isEmpty()) {
        p(doc, QStringLiteral("Участники:"), true);
        for (const QString& line : parts) {
            docx::Paragraph para = doc.add_paragraph();
            para.add_run(line);
            para.set_left_indent(docx::cm(0.75));
        }
    }
    p(doc);
    p(doc, QStringLiteral("Текст аудиозаписи"), true, docx::Alignment::Center, 0, 6);
    const docx::Twips widths[3] = {docx::cm(2.2), docx::cm(3.6), docx::cm(11.2)};
    docx::Table table = doc.add_table(1, 3, QStringLiteral("Table Grid"));
    const QString heads[3] = {QStringLiteral("Время"), QStringLiteral("Участник"), QStringLiteral("Текст")};
    // Writes into the paragraph a cell already has and adds one only where there is none, so the
    // text does not start below an empty line. The width is set on the cells of each row.
    const auto fill = [&](docx::Row row, const QString (&texts)[3], bool bold) {
        auto cells = row.cells();
        for (int i = 0; i < 3 && i < static_cast<int>(cells.size()); ++i) {
            cells[static_cast<std::size_t>(i)].set_width(widths[i]);
            auto paras = cells[static_cast<std::size_t>(i)].paragraphs();
            docx::Paragraph para = paras.empty() ? cells[static_cast<std::size_t>(i)].add_paragraph() : paras.front();
            docx::Run r = para.add_run(texts[i]);
            if (bold)
                r.set_bold(true);
        }
    };
    // The table is created with a single row, which becomes the heading; each segment then adds
    // its own.
    fill(table.rows().front(), heads, true);
    for (const auto& s : tr.segments) {
        const QString who = s.who();
        const QString cells[3] = {fmt_time(s.start), who.isEmpty() ? QStringLiteral("—") : who, s.text};
        fill(table.add_row(), cells, false);
    }
    p(doc);
    docx::Paragraph notice = p(doc, AUTO_NOTICE, false, std::nullopt, 10, 0, true);
    // p() returns the paragraph and not its run, so the grey is set by walking the child nodes.
    // libxml2 keeps the namespace prefix out of name, hence plain "r".
    for (xmlNode* r = notice.node()->children; r; r = r->next)
        if (r->type == XML_ELEMENT_NODE && xmlStrcmp(r->name, BAD_CAST "r") == 0)
            docx::Run(r).set_color(QStringLiteral("555555"));
    save_bytes(path, doc.to_bytes());
    return path;
}

} // namespace verdolina::transcribe
