#pragma once
// A transcript as the protocol of a hearing (plain text and DOCX) and as
// SRT subtitles. Every export is written through a temporary sibling and
// moved into place, so a failed write leaves the earlier file whole.
#include "transcribe/transcript.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::transcribe {

struct ProtocolInfo {
    std::optional<QString> session_date;
    std::optional<QString> case_title;
    std::optional<QString> court;
    std::vector<std::pair<QString, QString>> participants; // (role, name)

    bool operator==(const ProtocolInfo&) const = default;
};

inline const QString DOCX_TITLE = QStringLiteral("Протокол аудиозаписи судебного заседания");
inline const QString AUTO_NOTICE = QStringLiteral(
    "Текст подготовлен автоматически модулем распознавания речи на компьютере пользователя и требует сверки с "
    "аудиозаписью.");

// DD.MM.YYYY of an ISO date (the first ten characters), "—" for none, the
// value itself when it is no date.
QString ru_date(const std::optional<QString>& iso);
QStringList participants_lines(const Transcript& tr, const ProtocolInfo& info);
QString to_txt(const Transcript& tr, const std::optional<ProtocolInfo>& info = std::nullopt);
QString to_srt(const Transcript& tr);
// UTF-8 with BOM and CR LF; the folder is made. The file is replaced whole
// or not at all; errors of the disk pass on as
// std::filesystem::filesystem_error with the system's code (a folder at the
// path is std::errc::is_a_directory). to_docx writes the same way.
std::filesystem::path write_text(const std::filesystem::path& path, const QString& text);
std::filesystem::path to_docx(
    const Transcript& tr, const std::filesystem::path& path, const std::optional<ProtocolInfo>& info = std::nullopt);

} // namespace verdolina::transcribe
