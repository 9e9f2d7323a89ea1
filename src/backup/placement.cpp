/*
 * Moves the staged files of a restored archive to their final places and corrects the generation
 * history where a document's path changed. place_files() walks the manifest entries, finds each
 * staged file by its index and picks the destination by the first part of the archive path. Case
 * folders are read from the database passed in, so that must already be the restored one.
 */
#include "backup/placement.h"

#include "config/paths.h"
#include "logs/log.h"
#include "platform/file_io.h"
#include "storage/database.h"
#include "util/path.h"

#include <QRegularExpression>
#include <QSet>

namespace fs = std::filesystem;

namespace verdolina::backup::detail {

namespace {

// The staged bytes to `dest`. A former place outside the data folder is
// created exclusively (never through a link or over a file that appeared
// meanwhile); places inside it are replaced.
void copy_to(const fs::path& staged, const fs::path& dest, platform::OutputFile::Mode mode)
{
    platform::InputFile in(staged);
    platform::OutputFile out(dest, mode);
    std::string buf(1 << 20, '\0');
    for (;;) {
        const std::size_t n = in.read(buf.data(), buf.size());
        if (n == 0)
            break;
        out.write(buf.data(), n);
    }
    out.close();
}

bool is_absolute_place(const fs::path& p)
{
#ifdef _WIN32
    // Text starting with two backslashes counts as absolute here, whatever is_absolute() says of
    // it.
    return p.is_absolute() || util::path_to_qstring(p).startsWith(QLatin1String("\\\\"));
#else
    return p.is_absolute();
#endif
}

} // namespace

// Works on the text alone and does not touch the disk, so links must be resolved beforehand, as
// inside() does. On Windows "C:\Cases\" becomes "c:/cases"; a lone "/" keeps its slash.
QString compare_form(const fs::path& p)
{
    QString s = util::path_to_qstring(p.lexically_normal());
#ifdef _WIN32
    s = s.toLower().replace(u'\\', u'/');
#endif
    while (s.size() > 1 && s.endsWith(u'/'))
        s.chop(1);
    return s;
}

fs::path staged_path(const fs::path& stage, std::size_t index)
{
    return stage / std::to_string(index);
}

std::vector<fs::path> case_folders(storage::Database& db)
{
    std::vector<fs::path> out;
    for (const auto& row :
        db.query("SELECT folder_path FROM cases WHERE folder_path IS NOT NULL AND folder_path<>''")) {
        const auto& v = row["folder_path"];
        if (!v.is_text())
            continue;
        fs::path p = util::path_from_qstring(v.to_text());
        if (is_absolute_place(p))
            out.push_back(std::move(p));
    }
    return out;
}

// weakly_canonical resolves links in the part of the path that exists, so a destination not
// created yet can be judged too.
bool inside(const fs::path& path, const fs::path& folder)
{
    try {
        std::error_code ec;
        const fs::path a = fs::weakly_canonical(fs::absolute(path, ec), ec);
        if (ec)
            return false;
        const fs::path b = fs::weakly_canonical(fs::absolute(folder, ec), ec);
        if (ec)
            return false;
        const QString pa = compare_form(a);
        const QString pb = compare_form(b);
        // The added separator keeps sibling names apart: "/cases/a" contains "/cases/a/x.docx" but
        // not "/cases/ab/x.docx". A root folder already ends in "/" and gets no second one.
        return pa == pb || pa.startsWith(pb.endsWith(u'/') ? pb : pb + u'/');
    } catch (const std::exception&) {
        return false;
    }
}

// The order of steps matters, because trimming can empty a name or lay bare a device name. "a:b. "
// becomes "a_b", "..." becomes "file", and "con." is first cut to "con" and then turned into
// "_con".
QString safe_name(const QString& name)
{
    static const QRegularExpression bad(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f]"));
    static const QRegularExpression reserved(
        QStringLiteral("^(con|prn|aux|nul|com\\d|lpt\\d)(\\..*)?$"), QRegularExpression::CaseInsensitiveOption);
    QString s = name;
    s.replace(bad, QStringLiteral("_"));
    while (!s.isEmpty() && (s.endsWith(u'.') || s.endsWith(u' ')))
        s.chop(1);
    if (s.isEmpty())
        s = QStringLiteral("file");
    if (reserved.match(s).hasMatch())
        s.prepend(u'_');
    return s;
}

std::pair<int, QStringList> place_files(
    storage::Database& db, const BackupInfo& info, const fs::path& stage, const config::AppPaths& paths)
{
    auto log = logs::get_logger("backup");
    int count = 0;
    QStringList relocated;
    const fs::path& root = paths.root;
    const std::vector<fs::path> folders = case_folders(db);
    QSet<QString> seen;
    for (std::size_t i = 0; i < info.files.size(); ++i) {
        const util::Json& entry = info.files[i];
        // restore_backup has already run safe_rel over each entry; here its parts choose the
        // branch, and a bad path would still throw.
        const QStringList rel = safe_rel(arc_of(entry));
        // The pieces of a path listed twice went to its first entry.
        if (seen.contains(arc_of(entry)))
            continue;
        seen.insert(arc_of(entry));
        const fs::path staged = staged_path(stage, i);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(staged, ec)))
            continue;
        const QString orig = util::get_string(entry, "orig");
        fs::path dest;
        auto mode = platform::OutputFile::Mode::Replace;
        if (rel[0] == QLatin1String("data")) {
            if (rel.size() != 2 || !SETTINGS_FILES.contains(rel[1])) {
                log->warn("backup: unexpected data file skipped");
                continue;
            }
            dest = root / util::path_from_qstring(rel[1]);
        } else if (rel[0] == QLatin1String("ext")) {
            if (!rel.last().toLower().endsWith(QLatin1String(".docx"))) {
                log->warn("backup: non-docx external file skipped");
                continue;
            }
            dest = orig.isEmpty() ? fs::path() : util::path_from_qstring(orig);
            bool allowed = !orig.isEmpty() && is_absolute_place(dest)
                && util::path_to_qstring(dest.extension()).toLower() == QLatin1String(".docx");
            if (allowed)
                allowed
                    = std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) { return inside(dest, f); });
            const auto st = fs::symlink_status(dest, ec);
            // A regular file of equal size at the former place is taken as the document itself: it
            // counts as restored and stays untouched. The status is read without following links,
            // so a link does not qualify.
            if (allowed && fs::is_regular_file(st) && fs::file_size(dest, ec) == fs::file_size(staged) && !ec) {
                ++count;
                continue;
            }
            // The former place is used only when it is allowed, its folder exists and nothing
            // stands there. Otherwise the part after "ext" goes before the file name to tell equal
            // names apart: "ext/3/letter.docx" lands in "results/restored/3_letter.docx".
            if (!allowed || !fs::is_directory(dest.parent_path(), ec) || fs::exists(st)) {
                dest = root / "results" / "restored"
                    / util::path_from_qstring(safe_name(rel.value(1) + u'_' + rel.last()));
                relocated << util::path_to_qstring(dest);
            } else {
                mode = platform::OutputFile::Mode::New;
            }
        } else {
            // safe_rel leaves only "results" as first part here. Cleaned names such as "a?.docx"
            // to "a_.docx" can still lead through a link, hence the inside() test on the resolved
            // path.
            dest = root;
            for (qsizetype k = 0; k < rel.size(); ++k)
                dest /= util::path_from_qstring(k == 0 ? rel[0] : safe_name(rel[k]));
            if (!inside(dest, root / "results")) {
                log->warn("backup: result file outside results skipped");
                continue;
            }
        }
        if (mode == platform::OutputFile::Mode::Replace) {
            fs::create_directories(dest.parent_path());
            // Inside the data folder the staged file is simply moved (one
            // volume); a link at the destination is replaced, never followed.
            std::error_code moved;
            fs::rename(staged, dest, moved);
            if (moved)
                copy_to(staged, dest, mode);
        } else {
            copy_to(staged, dest, mode);
        }
        ++count;
        const QString dest_text = util::path_to_qstring(dest);
        // History rows find their document by its stored path, so they must follow a file that
        // landed elsewhere.
        if (!orig.isEmpty() && dest_text != orig)
            db.run("UPDATE generation SET docx_path=? WHERE docx_path=?", { dest_text, orig });
    }
    return { count, relocated };
}

} // namespace verdolina::backup::detail
