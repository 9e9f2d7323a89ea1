// Catalogue documents from the service: decoded with the depth limit, then
// validated and parsed. parse() raises CatalogError exactly when validate()
// reports something, and a parsed catalogue answers every lookup.
#include "catalog/catalog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace verdolina;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    util::Json doc;
    if (util::read_json(std::string_view(reinterpret_cast<const char*>(data), size), doc, 64) != util::JsonRead::Ok)
        return 0;
    const QStringList errors = catalog::validate(doc);
    if (catalog::validate(doc, 5) != errors.mid(0, 5))
        std::abort();
    try {
        const catalog::CatalogPtr cat = catalog::parse(doc);
        if (!errors.isEmpty())
            std::abort();
        for (const auto& k : cat->kinds) {
            for (const auto& t : k.types) {
                if (!cat->find(t.id))
                    std::abort();
                for (const auto& key : t.attachments)
                    (void)cat->attachment_title(key);
                if (t.schedule)
                    (void)t.schedule->resolve_kind({ { t.schedule->kind_field, QStringLiteral("x") } });
            }
        }
        (void)catalog::version_key(cat->version);
    } catch (const catalog::CatalogError&) {
        if (errors.isEmpty())
            std::abort();
    }
    return 0;
}
