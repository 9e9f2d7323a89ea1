#pragma once
// The rule that keeps page images on the computer: nothing is sent for
// recognition unless an accepted decision, recorded in the consent journal
// (table ocr_consent), covers at least the number of pages about to be sent.
// Refusals are journalled too. The journal only grows: rows are inserted and
// read by id, never changed.
#include "pages/page_model.h"
#include "util/error.h"

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace verdolina::storage {
class Database;
}

namespace verdolina::ocr {

// The recipient of the images, stored in every journal row.
inline const QString CONSENT_RECIPIENT = QStringLiteral("нейромодуль (зарубежный провайдер ИИ)");
inline const QString POLICY_HINT
    = QStringLiteral("Страна передачи и получатель указаны в политике обработки персональных данных.");

// What recognition would send now.
struct OcrPlan {
    int pages_count = 0; // pages to send: needing text and not wholly cached
    int files_count = 0; // distinct source files among them
    int cached_count = 0; // pages served entirely from the cache
    int images_count = 0; // pictures to send, fragments counted one by one
    std::vector<pages::PreparedPage*> pages; // the pages to send, in input order

    bool needs_consent() const { return pages_count > 0; }
    // The question put to the user.
    QString message() const;

    bool operator==(const OcrPlan&) const = default;
};

// One decision of the user; fixed once made.
struct OcrConsent {
    const int pages_count;
    const int files_count;
    const bool accepted;
    const std::optional<std::int64_t> consent_id = std::nullopt;

    bool operator==(const OcrConsent&) const = default;
    auto operator<=>(const OcrConsent&) const = default;
};

// No valid consent covers a send: an operation refused, not a fault.
class ConsentRequired : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ConsentRequired"; }
};

inline const QString NO_CONSENT = QStringLiteral("нет согласия на распознавание");
inline const QString TOO_FEW_PAGES = QStringLiteral("согласие дано на меньшее число страниц");
inline const QString NOT_IN_JOURNAL = QStringLiteral("согласие не найдено в журнале");

// Journals the decision for `plan` and returns it with its row id. Database
// errors pass through.
OcrConsent record_consent(storage::Database& db, const OcrPlan& plan, bool accepted);

// Returns when `consent` covers `pages_to_send` pages (always for 0 or
// less); else ConsentRequired. The journal row, not the record handed in,
// decides whether the decision was a consent.
void check_consent(storage::Database& db, const std::optional<OcrConsent>& consent, int pages_to_send);

} // namespace verdolina::ocr
