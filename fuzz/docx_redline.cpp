// Any bytes as a contract to redline: loading either refuses them with
// DocxError, or every search stage and every revision primitive runs over
// the document, and what comes out reloads, carries unique revision ids and,
// for a document that held no revisions, reads as it did once all are
// rejected. Bytes that are no ZIP archive are the main part of a package.
#include "docx/errors.h"
#include "docx/redline.h"
#include "docx/xml.h"
#include "docx_fuzz_input.h"
#include "util/regex.h"

#include <cstdint>
#include <cstdlib>
#include <set>

using namespace verdolina::docx;
using namespace verdolina::docx::fuzzing;

namespace {

// The rejected text is compared only for documents without revisions of
// their own and without markup no word processor opens (elements inside a
// w:t, whose text a cut rewrites).
bool comparable(xmlNode* root)
{
    for (xmlNode* e : w_descendants(root)) {
        if (is_w(e, "ins") || is_w(e, "del") || is_w(e, "moveFrom") || is_w(e, "moveTo"))
            return false;
        if (is_w(e, "t") && first_element(e))
            return false;
    }
    return true;
}

// Edits that reach every stage on the fixtures of the corpus, and some
// words of them for the mutated rest.
std::vector<Change> edits()
{
    return {
        Change(QStringLiteral("срок оплаты"), QStringLiteral("срок платежа."), {}, QStringLiteral("к")),
        Change(QStringLiteral("обязан платить"), QStringLiteral("")),
        Change(QStringLiteral("Арендатор Петров обязуется вносить плату"), QStringLiteral("вносит"),
            QStringLiteral("Арендатор [ФИО_1] обязуется вносить плату")),
        Change(QStringLiteral("[ФИО_1] передаёт товар"), QStringLiteral("передаёт"),
            QStringLiteral("[ФИО_1] передаёт товар")),
        Change(QStringLiteral("Петров 01.02.2024 передаёт товар Иванову"), QStringLiteral("передаёт"),
            QStringLiteral("[ФИО_1] [ДАТА_1] передаёт товар [ФИО_2]")),
        Change(QStringLiteral("Покупатель оплачивает товар…"), QStringLiteral("Покупатель платит.")),
        Change(QStringLiteral("Поставщик обязуется поставить товар в срок"), QStringLiteral("иначе\nдва")),
        Change(QStringLiteral("a"), QStringLiteral("b")),
    };
}

void redline(QByteArrayView bytes)
{
    Document doc = Document::from_bytes(bytes, small_limits());
    const bool clean = comparable(doc.root());
    const QStringList before = redline::texts(doc.body(), QStringLiteral("reject"));
    std::vector<Change> changes = edits();
    std::vector<Change> additions { Change({}, QStringLiteral("Новый пункт"), {}, QStringLiteral("нет")) };
    RedlineOptions o;
    o.additions = additions;
    o.additions_heading = QStringLiteral("Дополнительно");
    try {
        apply_changes(doc, changes, o);
    } catch (const verdolina::util::RegexError&) {
        return; // a match limit: the export reports it
    }
    Document again = Document::from_bytes(doc.to_bytes(), small_limits());
    std::set<QString> ids;
    for (xmlNode* e : w_descendants(again.root()))
        if ((is_w(e, "ins") || is_w(e, "del")) && w_attr(e, "author") == AUTHOR)
            if (!ids.insert(w_attr(e, "id").value_or(QString())).second)
                std::abort();
    if (clean && redline::texts(again.body(), QStringLiteral("reject")) != before)
        std::abort();
}

void run(QByteArrayView bytes)
{
    try {
        redline(bytes);
    } catch (const DocxError&) {
        // Refused with a user text: the expected end of most inputs.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    run(bytes);
    if (!bytes.startsWith("PK"))
        run(around_main_part(bytes));
    return 0;
}
