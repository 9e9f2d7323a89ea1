#pragma once
// The case-register fixture with what the task, journal and time screens
// need besides: a fixed today, a manual clock behind both the UTC moment and
// the one-second tick, warnings and save dialogs answered by the test.
#include "case_ui_fixture.h"
#include "crm/timer.h"
#include "ui/crm/forms.h"
#include "ui/timer.h"

#include <QDate>
#include <chrono>

namespace verdolina::testing {

struct CrmUi : CaseUi {
    CrmUi()
    {
        auto& p = ui::msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        p.save_file = [this](QWidget*, const QString&, const QString& dir, const QString&) {
            proposed = dir;
            return chosen_file;
        };
    }

    ui::CrmClocks clocks()
    {
        return { .today_fn = [this] { return today; }, .now_fn = [this] { return now(); }, .timers = clock.factory() };
    }
    crm::Moment now() const { return start + std::chrono::milliseconds(clock.now()); }

    // A case straight into the table: listed, with a client when given.
    std::int64_t a_case(const QString& title, std::optional<std::int64_t> client = std::nullopt, bool archived = false,
        bool in_list = true)
    {
        return db().insert("INSERT INTO cases(title, client_party_id, archived, in_list) VALUES(?,?,?,?)",
            { title, client, archived ? 1 : 0, in_list ? 1 : 0 });
    }
    std::int64_t task(const QString& title, const QDate& due, std::optional<std::int64_t> case_id = std::nullopt,
        const QString& status = QStringLiteral("open"), std::optional<std::int64_t> party_id = std::nullopt,
        const QString& assignee = {}, int priority = 1)
    {
        return db().insert("INSERT INTO crm_task(title, due_date, case_id, party_id, status, assignee, priority) "
                           "VALUES(?,?,?,?,?,?,?)",
            { title, due.isValid() ? storage::DbValue(due.toString(Qt::ISODate)) : storage::DbValue(), case_id,
                party_id, status, assignee.isEmpty() ? storage::DbValue() : storage::DbValue(assignee), priority });
    }

    const QDate today { 2025, 3, 10 };
    const crm::Moment start = std::chrono::sys_days(std::chrono::year(2025) / 3 / 10) + std::chrono::hours(9);
    ui::ManualClock clock;
    QStringList warnings, errors;
    QString chosen_file, proposed;
};

} // namespace verdolina::testing
