#pragma once
// The court act as every practice feature holds it: search results, the
// case's saved practice, the acts of a ranking task and the clipboard all
// use one record. Also the constants shared across the practice module and
// the small pure functions that present acts. Nothing here touches the
// database, the network or the GUI.
#include "anon/leaks.h"
#include "util/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::practice {

inline const QString KIND = QStringLiteral("practice");
inline const QString EXTRACT_KIND = QStringLiteral("practice_extract");
inline const QString TASK_TYPE = QStringLiteral("practice_rank");
inline const QString UNVERIFIED_MARK = QStringLiteral("Добавлено пользователем, не проверено");
// Highest grade first.
inline const QStringList RELEVANCE = { QStringLiteral("высокая"), QStringLiteral("средняя"), QStringLiteral("низкая") };
inline constexpr int QUERY_MIN = 3;
inline constexpr int QUERY_MAX = 2000;
inline const std::vector<std::pair<QString, QString>> COURT_LEVELS = {
    { QStringLiteral("first"), QStringLiteral("Первая инстанция") },
    { QStringLiteral("appeal"), QStringLiteral("Апелляция") },
    { QStringLiteral("cassation"), QStringLiteral("Кассация") },
    { QStringLiteral("supreme"), QStringLiteral("Высшие суды (ВС РФ, КС РФ)") },
};
inline const QString UNAVAILABLE_TEXT = QStringLiteral("Сервис практики временно недоступен");
inline const QStringList PROCEDURES = { QStringLiteral("ГПК"), QStringLiteral("АПК"), QStringLiteral("КАС"),
    QStringLiteral("УПК"), QStringLiteral("КоАП") };
inline const QStringList ACT_TYPES = { QStringLiteral("решение"), QStringLiteral("постановление"),
    QStringLiteral("определение"), QStringLiteral("апелляционное определение"),
    QStringLiteral("кассационное определение"), QStringLiteral("приговор"), QStringLiteral("постановление Пленума") };
inline const QString ACT_FILTER = QStringLiteral("Судебный акт (*.pdf *.docx *.doc *.rtf *.odt *.txt *.html *.htm "
                                                 "*.jpg *.jpeg *.png *.tif *.tiff);;Все файлы (*.*)");
inline const QString URL_HINT = QStringLiteral("Ссылка на карточку дела в картотеке арбитражных дел или на сайте суда");
inline const std::vector<std::pair<QString, QString>> SUBMIT_STATUS = {
    { QStringLiteral("inserted"), QStringLiteral("Добавлен в индекс") },
    { QStringLiteral("duplicate"), QStringLiteral("Уже есть в индексе") },
    { QStringLiteral("rejected"), QStringLiteral("Отклонён сервером") },
};

struct Act {
    QString id;
    QString court;
    QString date; // YYYY-MM-DD
    QString case_no;
    QString title;
    std::optional<QString> act_type;
    std::optional<QString> url;
    QString text_excerpt;
    bool verified = true;
    bool untrusted = false;
    // The analysis fields: the ranking's results, anonymised.
    std::optional<QString> relevance;
    std::optional<QString> summary;
    std::optional<QString> court_conclusion;
    std::optional<QString> how_to_use;
    std::optional<std::int64_t> saved_id;
    QString origin = QStringLiteral("search");

    // Unknown keys are ignored; a non-text scalar in an optional text field
    // is held as its text form, an object or array as absent.
    static Act from_dict(const util::Json& d);
    // Every field under its name, in field order, absent values as null.
    util::Json to_dict() const;
    bool analyzed() const { return relevance && !relevance->isEmpty(); }
    // Takes one item of a ranking reply: the grade normalised, the three
    // texts trimmed; a missing value clears its field.
    void apply_rank(const util::Json& r);

    bool operator==(const Act&) const = default;
};

// An act's text anonymised for publication.
struct AnonAct {
    QString text;
    int hidden = 0;
    std::vector<anon::Leak> leaks;
};

// The date of a YYYY-MM-DD text (that form only), or none.
std::optional<QDate> read_ymd(const QString& text);
// dd.MM.yyyy of a YYYY-MM-DD text (a time after it is ignored); anything
// else comes back as it is.
QString fmt_date(const QString& iso);
QString fmt_date(const util::Json& value);
// "Суд, вид акта от дата по делу № номер".
QString requisites(const Act& a);
// Display order: by grade, verified first among equals, once any act is
// graded; the given order otherwise.
std::vector<Act> sort_acts(const std::vector<Act>& acts);
// A copy with the three analysis texts restored to real values.
Act restore_act(const Act& a, const std::function<QString(const QString&)>& restore);
// The clipboard text of an act; ends with one line break.
QString as_text(const Act& a);

} // namespace verdolina::practice
