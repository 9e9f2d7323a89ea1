#pragma once
// Expert mode, the only way text reaches the language model without
// anonymisation: the switch (settings key "expert_mode"), the confirmation
// word, the warnings, and the reading of the consent journal.
#include "storage/database.h"
#include "util/error.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::expert_mode {

inline const QString SETTING = QStringLiteral("expert_mode");
inline const QString CONFIRM_WORD = QStringLiteral("JETPNNGJRZT");

inline const QString WARNING_TEXT = QStringLiteral(
    "В режиме эксперта текст можно отправить в нейромодуль без обезличивания: персональные данные (ФИО, паспорта, "
    "адреса, телефоны, ИНН и др.) уйдут на зарубежные серверы в исходном виде. Это трансграничная передача "
    "персональных данных (ст. 12 Федерального закона № 152-ФЗ): нужны правовое основание и согласие субъектов "
    "данных. Каждая такая отправка подтверждается отдельно (ввод слова «JETPNNGJRZT») и записывается в журнал "
    "согласий на этом компьютере.");
inline const QString SEND_WARNING = QStringLiteral(
    "Персональные данные (ФИО, паспорта, адреса, телефоны, ИНН и др.) уйдут в нейромодуль на зарубежные серверы в "
    "исходном виде — это трансграничная передача персональных данных (ст. 12 Федерального закона № 152-ФЗ). "
    "Убедитесь, что у вас есть правовое основание и согласие субъектов данных.");
inline const QString ADVOCATE_WARNING = QStringLiteral(
    "Вы указали в профиле статус адвоката. Отправка материалов без обезличивания раскрывает сведения, составляющие "
    "адвокатскую тайну (ст. 8 Федерального закона № 63-ФЗ «Об адвокатской деятельности и адвокатуре в Российской "
    "Федерации»), третьему лицу — провайдеру ИИ. Используйте режим только с письменного согласия доверителя.");

// On when the stored setting is an object whose "enabled" is true.
bool is_enabled(storage::Database& db);
// Replaces the setting: {"enabled": on} and, only when on, "enabled_at" as
// the current UTC time "%Y-%m-%dT%H:%M:%SZ".
void set_enabled(storage::Database& db, bool on);

// True when `text`, trimmed and upper-cased, is CONFIRM_WORD.
bool word_ok(const std::optional<QString>& text);

// Writes one journal row (the case title copied from the case row when a
// case is given) and returns its id. Does not look at the setting.
std::int64_t record(storage::Database& db, const QString& task, std::optional<std::int64_t> case_id,
    std::int64_t documents, bool advocate = false);

// The journal rows, newest first, at most `limit`.
std::vector<storage::DbRow> journal(storage::Database& db, int limit = 500);

// A send without anonymisation that no valid consent record covers; an
// access refused. Carries one of the four texts below.
class ExpertConsentRequired : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ExpertConsentRequired"; }
};

inline const QString MODE_OFF_TEXT = QStringLiteral("режим эксперта выключен в профиле");
inline const QString NO_RECORD_TEXT = QStringLiteral("нет записи о согласии на отправку без обезличивания");
inline const QString OTHER_CASE_TEXT = QStringLiteral("согласие на отправку без обезличивания дано для другого дела");
inline const QString OTHER_TASK_TEXT = QStringLiteral("согласие на отправку без обезличивания дано для другой задачи");

// Task kind (or history module) -> its label in the consent journal.
const std::vector<std::pair<QString, QString>>& TASK_LABELS();
// The label of `kind`; the kind itself when the table lacks it; "Задача"
// for an empty kind.
QString task_label(const QString& kind);

// Which case a consent record must belong to: any, or exactly `id` (none and
// 0 both meaning outside any case).
struct CaseFilter {
    bool any = true;
    std::optional<std::int64_t> id;
    static CaseFilter any_case() { return {}; }
    static CaseFilter only(std::optional<std::int64_t> case_id) { return { false, case_id }; }
};

// Returns when the mode is on and the record `consent_id` exists and covers
// the case and the task (a kind or its label; none: not compared); else
// ExpertConsentRequired with the first failed test's text.
void check(storage::Database& db, std::optional<std::int64_t> consent_id, const CaseFilter& case_filter = {},
    const std::optional<QString>& task = std::nullopt);

// Counts one send and its blocking findings under the record; a missing
// record changes nothing.
void note_send(storage::Database& db, std::int64_t consent_id, std::int64_t leaks);

} // namespace verdolina::expert_mode
