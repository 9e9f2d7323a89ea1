#pragma once
// One case of many documents in an encrypted database, for the checks the
// generation tabs run on the GUI thread: each document has a summary of
// about 400 characters with a kind from `kinds` in turn and, for two of
// three, a date; every second document is attached to a dated event.
#include "storage/database.h"
#include "support/temp_dir.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace verdolina::bench {

// Adds the case of `documents` documents to `db` and returns its id.
// `path` takes the folder number (every 50 documents) and the document number.
inline std::int64_t add_case_documents(
    storage::Database& db, int documents, const QString& procedure, const QStringList& kinds, const QString& path)
{
    const std::int64_t case_id = db.insert("INSERT INTO cases(title, procedure) VALUES('Дело', ?)", { procedure });
    db.transaction([&](storage::DbConnection&) {
        std::int64_t event = 0;
        for (int i = 0; i < documents; ++i) {
            if (i % 2 == 0)
                event = db.insert("INSERT INTO event(case_id, date) VALUES(?, ?)",
                    { case_id, QDate(2023, 1, 1).addDays(i).toString(Qt::ISODate) });
            const std::int64_t doc = db.insert("INSERT INTO document(case_id, event_id, path, sha256) VALUES(?,?,?, 'x')",
                { case_id, i % 2 == 0 ? std::optional(event) : std::nullopt, path.arg(i / 50).arg(i) });
            db.insert("INSERT INTO document_summary(document_id, json) VALUES(?, ?)",
                { doc,
                    QStringLiteral(R"({"doc_type": "%1", "date": "%2", "summary": "%3"})")
                        .arg(kinds[i % kinds.size()],
                            i % 3 ? QDate(2023, 6, 1).addDays(i).toString(Qt::ISODate) : QStringLiteral("неизвестно"),
                            QString(400, u'т')) });
        }
    });
    return case_id;
}

struct CaseDocuments {
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    std::int64_t case_id = 0;

    CaseDocuments(int documents, const QString& procedure, const QStringList& kinds, const QString& path)
        : case_id(add_case_documents(*db, documents, procedure, kinds, path))
    {
    }
};

} // namespace verdolina::bench
