/*
 * Builds the question for the user from a plan, writes the answer to ocr_consent, and later tests
 * a decision against that table. The row id that record_consent returns is what check_consent
 * looks up, so a decision has to be recorded before it can cover a send of one page or more.
 */
#include "ocr/consent.h"

#include "storage/database.h"
#include "util/russian.h"

namespace verdolina::ocr {

QString OcrPlan::message() const
{
    // «стр.» is the same for every count; «файл» agrees after «из».
    return QStringLiteral("Распознавание нейросетью: ") + QString::number(pages_count) + QStringLiteral(" стр. из ")
        + util::counted(files_count, QStringLiteral("файла"), QStringLiteral("файлов"), QStringLiteral("файлов"))
        + QStringLiteral(" будут переданы провайдеру ИИ без обезличивания. ") + POLICY_HINT;
}

OcrConsent record_consent(storage::Database& db, const OcrPlan& plan, bool accepted)
{
    const std::int64_t id
        = db.insert("INSERT INTO ocr_consent(pages_count, files_count, provider, accepted) VALUES(?,?,?,?)",
            { plan.pages_count, plan.files_count, CONSENT_RECIPIENT, accepted ? 1 : 0 });
    return OcrConsent { plan.pages_count, plan.files_count, accepted, id };
}

void check_consent(storage::Database& db, const std::optional<OcrConsent>& consent, int pages_to_send)
{
    if (pages_to_send <= 0)
        return;
    if (!consent || !consent->accepted || !consent->consent_id)
        throw ConsentRequired(NO_CONSENT);
    // A consent for 5 pages covers a send of 3 or 5, not of 6.
    if (consent->pages_count < pages_to_send)
        throw ConsentRequired(TOO_FEW_PAGES);
    // A missing row, or one without a non-zero accepted value, refuses like a recorded "no".
    const auto row = db.query_one("SELECT accepted FROM ocr_consent WHERE id=?", { *consent->consent_id });
    if (!row || row->opt_int("accepted").value_or(0) == 0)
        throw ConsentRequired(NOT_IN_JOURNAL);
}

} // namespace verdolina::ocr
