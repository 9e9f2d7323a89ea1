#pragma once
// Expert mode, the only way text reaches the language model without
// anonymisation: the switch (settings key "expert_mode"), the confirmation
// word, the warnings, and the reading of the consent journal.
#include "storage/database.h"

#include <QString>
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
inline const QString ADVOCATE_WARNING = QStringLiteral(
    "Вы указали в профиле статус адвоката. Отправка материалов без обезличивания раскрывает сведения, составляющие "
    "адвокатскую тайну (ст. 8 Федерального закона № 63-ФЗ «Об адвокатской деятельности и адвокатуре в Российской "
    "Федерации»), третьему лицу — провайдеру ИИ. Используйте режим только с письменного согласия доверителя.");

// On when the stored setting is an object whose "enabled" is true.
bool is_enabled(storage::Database& db);
// Replaces the setting: {"enabled": on} and, only when on, "enabled_at" as
// the current UTC time "%Y-%m-%dT%H:%M:%SZ".
void set_enabled(storage::Database& db, bool on);

// The journal rows, newest first, at most `limit`.
std::vector<storage::DbRow> journal(storage::Database& db, int limit = 500);

} // namespace verdolina::expert_mode
