#pragma once
// One task's sends without anonymisation: the consent record that allows
// them, checked again before every request; the real copy of a request with
// the number of blocking data it carries; and the reply anonymised again
// with the same case dictionary before anyone stores it.
#include "anon/case_anonymizer.h"
#include "api/worker_client.h"
#include "expert_mode/expert_mode.h"
#include "util/error.h"
#include "util/json.h"
#include "util/value_forms.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace verdolina::tasks {

struct ExpertSend {
    std::int64_t consent_id = 0;
    std::shared_ptr<anon::CaseAnonymizer> anonymizer;
    std::optional<std::int64_t> case_id;
    std::optional<QString> task;
    // The request asked for prose (a chat answer): the reply is kept whole,
    // whatever bracketed text it quotes.
    bool prose = false;
    // Requests of one step run at once and share the dictionary, which one
    // thread at a time may use.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();

    // The consent record still covers this case (always compared) and task.
    void check(storage::Database& db) const;
    // A deep copy of `messages` with every placeholder restored, and the
    // number of blocking findings in the restored texts.
    std::pair<util::Json, int> prepare(const util::Json& messages) const;
    // The reply with its text anonymised again (the dictionary saved). A
    // reply that is JSON (it opens with a brace or bracket, or its body is
    // a fenced block that parses) is stored as that JSON on one line; any
    // other reply, and every reply to a prose request, as its whole text.
    api::MessageResult finish(const api::MessageResult& reply) const;
};

// The consent number of a payload: an integer or a text of digits; anything
// else raises InvalidConsent before any dictionary is opened.
std::int64_t consent_number(const util::Json& value);

class InvalidConsent : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "ValueError"; }
};

// The expert send of a task whose payload carries "expert_consent", else
// none. `Runner` offers _anonymizer(case id).
template<class Runner>
std::optional<ExpertSend> for_case(Runner& runner, const util::Json& payload, const std::optional<QString>& task)
{
    auto consent = payload.is_object() ? payload.find("expert_consent") : payload.end();
    if (!payload.is_object() || consent == payload.end() || !util::truthy(*consent))
        return std::nullopt;
    const std::int64_t id = consent_number(*consent);
    std::int64_t case_id = 0;
    if (auto c = payload.find("case_id"); c != payload.end() && c->is_number_integer())
        case_id = c->get<std::int64_t>();
    ExpertSend send;
    send.consent_id = id;
    send.anonymizer = runner._anonymizer(case_id);
    send.case_id = case_id;
    send.task = task;
    return send;
}

} // namespace verdolina::tasks
