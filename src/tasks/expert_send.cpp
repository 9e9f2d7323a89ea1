/*
 * Carries a request through a send with real values: check tests the consent, prepare puts the
 * real values into a copy and counts the blocking findings, and finish masks the reply again.
 * prepare and finish use the same case dictionary and take the same mutex, so requests running in
 * parallel enter it one at a time. The network call lies between the two, outside the lock.
 */
#include "tasks/expert_send.h"

#include "anon/leaks.h"
#include "tasks/jsonparse.h"
#include "util/text.h"

namespace verdolina::tasks {

// A fraction is cut off, so 7.9 gives 7, and true gives 1. The text " 12 " gives 12, while "12a"
// and null raise InvalidConsent.
std::int64_t consent_number(const util::Json& value)
{
    if (value.is_number_integer() || value.is_boolean())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return static_cast<std::int64_t>(value.get<double>());
    if (value.is_string()) {
        // Digits only, with the spaces and sign an integer's text may carry.
        bool ok = false;
        const qlonglong n = util::strip(util::qs(value.get<std::string>())).toLongLong(&ok);
        if (ok)
            return n;
    }
    throw InvalidConsent(QStringLiteral("invalid consent number"));
}

void ExpertSend::check(storage::Database& db) const
{
    expert_mode::check(db, consent_id, expert_mode::CaseFilter::only(case_id), task);
}

std::pair<util::Json, int> ExpertSend::prepare(const util::Json& messages) const
{
    std::lock_guard lock(*mutex);
    // The caller's messages keep their placeholders; real values exist in this copy alone.
    util::Json copy = messages;
    int count = 0;
    auto restore = [&](util::Json& slot) {
        const QString real = anonymizer->store().restore(util::qs(slot.get<std::string>()));
        slot = real.toStdString();
        for (const anon::Leak& l : anon::find_leaks(real))
            count += l.blocking ? 1 : 0;
    };
    for (util::Json& m : copy) {
        util::Json& content = m.at("content");
        if (content.is_string()) {
            restore(content);
            continue;
        }
        for (util::Json& block : content)
            if (block.is_object() && block.contains("text") && block["text"].is_string())
                restore(block["text"]);
    }
    return { std::move(copy), count };
}

api::MessageResult ExpertSend::finish(const api::MessageResult& reply) const
{
    if (reply.text.isEmpty())
        return reply;
    std::lock_guard lock(*mutex);
    api::MessageResult out = reply;
    anon::Anonymizer& anon = anonymizer->anon();
    // A prose request keeps its whole answer: a chat reply citing «[1]» is
    // no JSON however it looks.
    const auto parsed = prose ? std::nullopt : structured_reply(reply.text);
    if (parsed) {
        // Masking string by string leaves the keys and structure of the JSON as they were. Saving
        // is off for each string and done once after the walk.
        const util::Json masked = restore_deep(*parsed, [&](const QString& s) {
            if (util::strip(s).isEmpty())
                return s;
            return anon.analyze(s, { .hide = {}, .reveal = {}, .save = false }).text;
        });
        anonymizer->store().save();
        out.text = util::dumps_q(masked);
    } else {
        out.text = anon.analyze(reply.text).text;
    }
    return out;
}

} // namespace verdolina::tasks
