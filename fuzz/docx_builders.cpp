// Any JSON reply through every document builder: each either refuses the
// reply's shape with ReplyShapeError or writes a document that loads
// again. The folder is emptied after every input.
#include "docx/answer.h"
#include "docx/docx.h"
#include "util/json.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using namespace verdolina;
using namespace verdolina::docx;
namespace fs = std::filesystem;

namespace {

// Created on the first call and reused for the life of the process. The process id in the name
// keeps parallel fuzzing processes apart, since each empties its folder after an input.
const fs::path& out_dir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("verdolina-fuzz-builders-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void check(const fs::path& p)
{
    (void)Document::load(p);
}

// Only ReplyShapeError is swallowed. Any other exception, from building or from loading the
// result, leaves the fuzz target and counts as a crash.
template<class F> void refused_or_loads(F&& build)
{
    try {
        check(build());
    } catch (const ReplyShapeError&) {
        // The reply's shape is refused before anything is saved.
    }
}

// Gives the text back unchanged, so the reply's strings reach the builders as the fuzzer made
// them.
QString restore(const QString& s)
{
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto reply = util::parse_or_none(std::string_view(reinterpret_cast<const char*>(data), size), 64);
    if (!reply)
        return 0;
    const fs::path& dir = out_dir();
    Record rep;
    rep.set("full_name", QStringLiteral("Петров П. П."));
    rep.set("address", QStringLiteral("Москва"));
    // Finds every name and never returns an empty optional, which is why value() can be called on
    // its result below.
    const PartyLookup lookup = [](const QString& name) -> std::optional<Record> {
        Record r;
        r.set("name", name);
        r.set("inn", QStringLiteral("7701"));
        return r;
    };
    refused_or_loads([&] {
        return build_procedural_docx(
            *reply, { .restore = restore, .out_dir = dir, .party_details = lookup, .representative = rep });
    });
    // One party without details and one with them, so both cases go through the builder.
    const std::vector<PartyBlock> parties { { QStringLiteral("Истец"), QStringLiteral("ООО «Север»"), {} },
        { QStringLiteral("Ответчик"), QStringLiteral("Иванов"), lookup(QStringLiteral("Иванов")).value() } };
    // Each kind has its own guard: a reply refused for one is still tried with the others.
    for (const char* kind : { "contract", "statement", "act", "power_of_attorney" })
        refused_or_loads([&] {
            return build_document_docx(*reply,
                { .restore = restore,
                    .out_dir = dir,
                    .kind_id = QString::fromLatin1(kind),
                    .doc_title = QStringLiteral("Договор"),
                    .parties = parties,
                    .appendices = { { 1, QStringLiteral("a"), QStringLiteral("Спецификация"), false },
                        { 2, QStringLiteral("b"), QStringLiteral("График платежей"), true } },
                    .schedule = ScheduleTable { { QStringLiteral("№") }, { { QStringLiteral("Итого") } } } });
        });
    // The reading copy takes its path from the speech just written, so the order is fixed, and a
    // refused speech skips the copy too.
    refused_or_loads([&] {
        const fs::path speech = build_criminal_docx(*reply,
            { .restore = restore, .out_dir = dir, .doc_kind = QStringLiteral("closing_speech"), .defender = rep });
        return build_reading_docx(*reply, restore, reading_path_for(speech), QStringLiteral("Петров"));
    });
    // Runs outside refused_or_loads: a plain string has no shape to refuse, so any exception here
    // is a crash.
    if (reply->is_string())
        check(build_answer_docx(util::qs(reply->get<std::string>()), dir));
    // Only the contents go; the folder must stay, because out_dir() creates it just once.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        fs::remove_all(e.path(), ec);
    return 0;
}
