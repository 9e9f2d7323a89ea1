#pragma once
// The case-register fixture with what the deadline screens need besides:
// a fixed today, warnings and file choices answered by the test, and
// builders of events and user deadlines.
#include "case_ui_fixture.h"
#include "deadlines/manual.h"

namespace verdolina::testing {

struct DeadlineUi : CaseUi {
    DeadlineUi()
    {
        auto& p = ui::msg::prompts();
        p.warn = [this](QWidget*, const QString& text, const QString&) { warnings << text; };
        p.open_file = [this](QWidget*, const QString&, const QString&, const QString&) { return chosen_file; };
    }
    std::int64_t plain_case(const QString& title, const char* procedure = nullptr)
    {
        return db().insert("INSERT INTO cases(title, procedure) VALUES(?, ?)",
            { title, procedure ? storage::DbValue(QString::fromUtf8(procedure)) : storage::DbValue() });
    }
    std::int64_t event(std::int64_t case_id, const char* kind, const QDate& date)
    {
        return db().insert("INSERT INTO event(case_id, date, doc_kind) VALUES(?,?,?)",
            { case_id, date.toString(Qt::ISODate), QString::fromLatin1(kind) });
    }
    std::int64_t custom(std::int64_t case_id, const QString& title, const QDate& due)
    {
        return deadlines::add_manual(db(), case_id, QStringLiteral("custom"), { title, due.toString(Qt::ISODate) });
    }

    const QDate today { 2025, 3, 10 };
    QStringList warnings;
    QString chosen_file;
};

} // namespace verdolina::testing
