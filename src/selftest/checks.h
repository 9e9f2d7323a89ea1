#pragma once
// The self-test's checks without a window. A check takes the run's temporary
// folder (it writes only there and never reaches the network or the user's
// data), returns a short Russian text of what it proved and measured, and
// fails by throwing: std::runtime_error or AssertionError with a short
// Russian message, or whatever error a service it calls throws.
#include "anon/anonymizer.h"
#include "storage/database.h"
#include "util/error.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>

namespace verdolina::selftest {

namespace fs = std::filesystem;

// A failed internal consistency test; the message may be empty.
class AssertionError : public Error {
public:
    explicit AssertionError(const QString& message = {})
        : Error(message)
    {
    }
    const char* type_name() const noexcept override { return "AssertionError"; }
};

// The least number of document types the built-in catalogue must hold.
inline constexpr int MIN_CATALOG_TYPES = 88;

// The fictitious person, company and numbers of the samples (the backup
// check stores the same person and company).
inline const QString SURNAME = QStringLiteral("Кузнецов");
inline const QString FULL_NAME = QStringLiteral("Кузнецов Игорь Петрович");
inline const QString COMPANY = QStringLiteral("Сигма-Строй");
inline const QString COMPANY_GENITIVE = QStringLiteral("ООО «Сигма-Строй»");
inline const QString INN = QStringLiteral("772514630801");
inline const QString PASSPORT_NUMBER = QStringLiteral("123456");
// Two sentences of the person's data for the anonymiser.
extern const QString PHRASE;
// One sentence for the recogniser alone.
extern const QString RECOGNITION_SAMPLE;

// A fresh 32-byte key from the system's secure random source.
QByteArray random_key();

// Where the resources check looks; the program's own by default.
struct ResourcePlaces {
    QString catalog = {}; // empty: the built-in catalogue
    QString icons = QStringLiteral(":/verdolina/ui/assets");
    QString calendar = {}; // empty: the built-in calendar
};
QString check_resources_in(const ResourcePlaces& places);
QString _check_resources(const fs::path& tmp);

// The database opener, replaceable by tests (a plain file, a refusal).
using Opener = std::function<std::unique_ptr<storage::Database>(const fs::path&, const QByteArray& key)>;
QString check_sqlcipher_with(const fs::path& tmp, const Opener& open);
QString _check_sqlcipher(const fs::path& tmp);

// `ner` empty: the program's own recogniser, for the probe and the anonymiser.
QString check_anon_with(const anon::NerFunc& ner);
QString _check_anon(const fs::path& tmp);

QString _check_pdf(const fs::path& tmp);
QString _check_heic(const fs::path& tmp);
QString _check_docx(const fs::path& tmp);

} // namespace verdolina::selftest
