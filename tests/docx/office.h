#pragma once
// LibreOffice headless for the round-trip tests (label "slow"): one
// conversion run over several files in a private profile, and the text
// files it writes read back.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace verdolina::testing {

inline QString q(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

// One conversion run over several files, in a profile of its own.
inline void convert(const std::filesystem::path& profile, const QString& format, const std::filesystem::path& out,
    const std::vector<std::filesystem::path>& files)
{
    QStringList args { QStringLiteral("-env:UserInstallation=file://") + q(profile), QStringLiteral("--headless"),
        QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), q(out) };
    for (const std::filesystem::path& f : files)
        args << q(f);
    // A fresh profile's first start now and then aborts inside LibreOffice
    // itself when the machine is loaded; that says nothing of the files, so
    // such a run is tried once more in the profile it has set up by then.
    for (int attempt = 1;; ++attempt) {
        QProcess p;
        p.start(QStringLiteral("soffice"), args);
        ASSERT_TRUE(p.waitForFinished(240000)) << "soffice did not finish";
        const bool aborted = p.exitStatus() == QProcess::CrashExit || p.exitCode() >= 128;
        if (aborted && attempt < 2)
            continue;
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return;
    }
}

inline QString read_text(const std::filesystem::path& p)
{
    QFile f(q(p));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString s = QString::fromUtf8(f.readAll());
    if (s.startsWith(QChar(0xFEFF)))
        s.remove(0, 1);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace verdolina::testing
