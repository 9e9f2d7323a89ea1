#pragma once
// A real encrypted database in a folder of its own, with a field cipher under
// a random key, for the dictionary and anonymizer tests.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <memory>
#include <ostream>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <string>
#include <vector>

#include "logs/log.h"

#include "platform/crypto.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace verdolina::testing {

inline QByteArray random_key()
{
    const std::string bytes = platform::random_bytes(32);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct CaseDb {
    TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", random_key());
    storage::FieldCipher cipher{random_key()};

    std::int64_t rows(std::int64_t case_id) const
    {
        return db->query("SELECT count(*) AS n FROM anon_map WHERE case_id=?", {case_id}).at(0).to_int("n");
    }
};

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The messages the "anon" logger writes while it lives.
class AnonLog : public LogCapture {
public:
    AnonLog() : LogCapture("anon") {}
};

}  // namespace verdolina::testing

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
