#pragma once
// The checks and conversions between the add-act dialog and the practice
// index: the act's text anonymised with a dictionary of its own and its
// placeholders made public, the leak block worded, the requisites and the
// text checked, the act object built, the index's answer worded.
#include "anon/anonymizer.h"
#include "config/settings.h"
#include "practice/act.h"
#include "tasks/folder_analysis.h"
#include "util/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::practice {

inline constexpr int TEXT_MIN = 300;
inline constexpr qsizetype TEXT_MAX_BYTES = 2097152;
inline const QString TEXT_TOO_LARGE_TEXT = QStringLiteral("Текст акта больше 2 МБ — загрузите акт без приложений.");
inline const std::vector<std::pair<QString, QString>> LEAK_TITLES = {
    { QStringLiteral("ИНН"), QStringLiteral("ИНН") },
    { QStringLiteral("ПАСПОРТ"), QStringLiteral("паспорт") },
    { QStringLiteral("ТЕЛ"), QStringLiteral("телефон") },
};
inline const QString LINK_ERROR_TEXT
    = QStringLiteral("Ссылка может вести только на официальный сайт суда и должна начинаться с https:// (например, "
                     "sudrf.ru, arbitr.ru, vsrf.ru). Поле можно оставить пустым.");

// The default allow-list of court-website domains (the setting's default).
QStringList default_allowed_hosts();
// Title of a court level key; the keys of COURT_LEVELS.
QString level_title(const QString& key);

// Every case placeholder as "[" category "-" number "]".
QString public_placeholders(const QString& text);
// The blocking findings left in the text.
std::vector<anon::Leak> check_leaks(const QString& text);
// The act's text anonymised with a fresh dictionary that lives for this
// call only (case numbers stay: they are public requisites).
AnonAct anonymize_act(tasks::FolderAnalysis& analysis, const QString& text);
// The same with the settings' lists and the recogniser given.
AnonAct anonymize_act(
    const QString& text, const QStringList& stoplist, const QStringList& allowlist, const anon::NerFunc& ner);
QString leaks_text(const std::vector<anon::Leak>& leaks);
// The normalised requisites, or ValueError with the first rule broken.
// `today` none: the local date.
util::Json validate_meta(const util::Json& meta, const QStringList& allowed_hosts = default_allowed_hosts(),
    std::optional<QDate> today = std::nullopt);
// The trimmed text, or ValueError.
QString validate_text(const std::optional<QString>& text);
// The act object for the index: text checked first, then leaks
// (LeakDetected), then the requisites.
util::Json submit_body(const util::Json& meta, const QString& anon_text,
    const QStringList& allowed_hosts = default_allowed_hosts(), std::optional<QDate> today = std::nullopt);
// (message, banner kind) for one item of the index's answer.
std::pair<QString, QString> submit_result_text(const util::Json& res);

} // namespace verdolina::practice
