#pragma once
// Leak control, the last check before a text leaves the computer: the
// detectors run once more over the text with every placeholder blanked (but
// a role that is no role of a case: the user may have typed anything
// there), and a taxpayer number, passport number or telephone number still
// in clear blocks the send.
#include <QString>
#include <vector>

#include "util/error.h"

namespace verdolina::anon {

struct Leak {
    qsizetype start = 0;  // positions in the text as given, placeholders included
    qsizetype end = 0;
    QString category;
    bool blocking = false;  // ИНН, ПАСПОРТ or ТЕЛ
    bool operator==(const Leak&) const = default;
};

// "Отправка заблокирована: в тексте найдены незамаскированные данные (ИНН,
// ТЕЛ). Скройте их в предпросмотре." with the distinct blocking categories,
// sorted; leaks() holds every finding, the non-blocking ones too.
class LeakDetected : public Error {
public:
    explicit LeakDetected(std::vector<Leak> leaks);
    const std::vector<Leak>& leaks() const noexcept { return leaks_; }
    const char* type_name() const noexcept override { return "LeakDetected"; }

private:
    std::vector<Leak> leaks_;
};

// Every finding of the detectors outside the hidden parts of placeholders
// (hidden_parts), sorted by start.
std::vector<Leak> find_leaks(const QString& text, bool hide_case_numbers = false);
// The findings, all non-blocking; LeakDetected when one blocks.
std::vector<Leak> ensure_no_leaks(const QString& text);

}  // namespace verdolina::anon
