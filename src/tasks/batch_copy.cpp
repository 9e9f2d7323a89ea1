/*
 * Gathers chosen files into a new folder of their own and records where each copy came from. The
 * folder is claimed first, then each file is given a name not yet used in it, copied, given its
 * source's time and made private. An error thrown midway leaves the folder and the copies made so
 * far in place.
 */
#include "tasks/batch_copy.h"

#include "platform/private_files.h"
#include "util/path.h"
#include "util/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

namespace verdolina::tasks {

namespace {

QString free_copy_name(const QString& name, QSet<QString>& taken)
{
    // Compared without letter case: on Windows "Акт.pdf" and "акт.pdf" are one file.
    if (!taken.contains(util::lower(name))) {
        // The set holds lower-case forms, while the returned name keeps its own letters.
        taken.insert(util::lower(name));
        return name;
    }
    const QFileInfo fi(name);
    const QString suffix = fi.suffix();
    // For "Акт.pdf", 7 characters with a suffix of 3, the stem is the first 3, "Акт". Only the
    // last suffix is split off: "a.tar.gz" becomes "a.tar (2).gz".
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    for (int n = 2;; ++n) {
        const QString candidate
            = stem + QStringLiteral(" (%1)").arg(n) + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
        // Candidates are checked as well, because a chosen file may itself be called "Акт
        // (2).pdf"; the next duplicate then becomes "(3)".
        if (!taken.contains(util::lower(candidate))) {
            taken.insert(util::lower(candidate));
            return candidate;
        }
    }
}

} // namespace

std::pair<QString, std::map<QString, QString>> copy_files_to_batch(
    const QStringList& files, const std::filesystem::path& tmp, const QString& prefix)
{
    platform::create_private_directories(tmp);
    std::filesystem::path dir;
    // The folder is taken by creating it: two requests of one millisecond
    // never share it.
    const QString base = prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int n = 1;; ++n) {
        dir = tmp / util::path_from_qstring(n == 1 ? base : base + QStringLiteral("_%1").arg(n));
        // Returns false when the folder already exists, which moves on to the next number; other
        // failures, such as a missing right to write, throw and so end the loop.
        if (std::filesystem::create_directory(dir))
            break;
    }
    platform::make_private(dir);
    std::map<QString, QString> sources;
    QSet<QString> taken;
    for (const QString& f : files) {
        const QFileInfo fi(f);
        const QString name = free_copy_name(fi.fileName(), taken);
        const auto target = dir / util::path_from_qstring(name);
        // Without options copy_file throws if the target exists; the unique name from
        // free_copy_name keeps two sources from meeting here.
        std::filesystem::copy_file(util::path_from_qstring(f), target);
        std::error_code ec;
        // Only setting the time is best effort, through ec. The inner call that reads the source's
        // time has no error_code and throws.
        std::filesystem::last_write_time(target, std::filesystem::last_write_time(util::path_from_qstring(f)), ec);
        platform::make_private(target);
        // The key is the copy's name, unique within the folder, so no source overwrites another in
        // the map.
        sources[name] = fi.absoluteFilePath();
    }
    return { util::path_to_qstring(dir), sources };
}

} // namespace verdolina::tasks
