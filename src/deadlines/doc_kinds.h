#pragma once
// The kinds of court document an event may concern, and the recogniser that
// proposes a kind from a summary's document type and a file name.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::deadlines {

inline constexpr int DEFAULT_CLAIM_DAYS = 30;

// The kinds whose deadlines count from the date of the decision's final form.
inline const QStringList FINAL_DATE_KINDS = { QStringLiteral("decision") };
// Shown under every computed deadline.
inline const QString CHECK_NOTE
    = QStringLiteral("Проверьте срок по официальному источнику (тексту закона и производственному календарю).");

// (kind key, label) in the order the screens offer them.
const std::vector<std::pair<QString, QString>>& DOC_KINDS();
// The label of a kind key; empty for an unknown key.
QString doc_kind_label(const QString& kind);
// The label of `key` in a (key, label) table; `fallback` when absent.
QString label_in(const std::vector<std::pair<QString, QString>>& table, const QString& key, const QString& fallback = {});

// The first kind of the needle table one of whose needles occurs in the type
// and the file name joined by a blank (lower-cased, "ё" as "е", "_" as a
// blank); nothing for blank input or when no needle occurs.
std::optional<QString> kind_from_doc_type(
    const std::optional<QString>& doc_type, const std::optional<QString>& file_name = std::nullopt);

} // namespace verdolina::deadlines
