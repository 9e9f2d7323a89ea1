// Language-model operations of WorkerClient: the plain request, the event
// stream with its own repeat loop, the streamed assembly and the token count.
#include "api/worker_client.h"
#include "logs/log.h"
#include "platform/crypto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace verdolina::api {

namespace {

// A random version-4 UUID in its canonical lower-case form.
std::string new_uuid()
{
    std::string b = platform::random_bytes(16);
    // Keeps the low half of byte 6 and sets the high half to the version: 0xAB becomes 0x4B.
    b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
    // The top two bits become 10, the standard variant: 0xFF becomes 0xBF, so the fourth group
    // starts with 8, 9, a or b.
    b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
    const std::string hex = platform::to_hex(b);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
        + hex.substr(20);
}

// A missing key and a value of another type both give nullopt; an empty string in the reply stays
// a present, empty value.
std::optional<QString> optional_string(const util::Json& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Anything but an object is replaced by an empty object, so MessageResult::usage can be searched
// without a type check.
util::Json usage_of(const util::Json& obj)
{
    auto it = obj.find("usage");
    if (it == obj.end() || !it->is_object())
        return util::Json::object();
    return *it;
}

// Marks a failure of the consumer's own handler, which is never repeated.
struct ConsumerFailed {
    // Holds the original exception, so its type survives the trip through the transport and the
    // catch clauses.
    std::exception_ptr error;
};

} // namespace

// messages_body refuses a name that is not in this list, so a new task type has to be added here
// before it can be sent.
const QStringList& task_types()
{
    static const QStringList names = { QStringLiteral("summarize_document"), QStringLiteral("summarize_case"),
        QStringLiteral("contract_review"), QStringLiteral("generate_procedural"), QStringLiteral("generate_motion"),
        QStringLiteral("criminal_document"), QStringLiteral("create_document"), QStringLiteral("chat"),
        QStringLiteral("opponent_view"), QStringLiteral("court_decision_draft"), QStringLiteral("outcome_estimate"),
        QStringLiteral("expert_review"), QStringLiteral("practice_rank") };
    return names;
}

// Shared by the plain, streamed and counting requests. It throws InvalidValue before anything is
// sent, and makes up a request_id when the caller gives none.
util::Json WorkerClient::messages_body(
    const QString& task_type, const util::Json& messages, const QString& mode, bool stream, const QString& request_id)
{
    if (!task_types().contains(task_type))
        throw InvalidValue(QStringLiteral("неизвестный task_type"));
    util::Json body = util::Json::object();
    body["task_type"] = task_type.toStdString();
    body["mode"] = mode.toStdString();
    body["stream"] = stream;
    body["messages"] = messages;
    body["metadata"] = util::Json { { "request_id", request_id.isEmpty() ? new_uuid() : request_id.toStdString() } };
    return body;
}

// Has no repeat loop of its own and leaves the exchange to request(). A reply without "text" gives
// an empty text, not an error.
MessageResult WorkerClient::messages(const QString& task_type, const util::Json& messages, const LlmOptions& options)
{
    const util::Json body = messages_body(task_type, messages, options.mode, false, options.request_id);
    RequestOptions ro;
    ro.stop = options.stop;
    const util::Json reply = request("POST", "/llm/messages", body, ro);
    MessageResult result;
    result.text = optional_string(reply, "text").value_or(QString());
    result.engine = optional_string(reply, "engine");
    result.prompt_version = optional_string(reply, "prompt_version");
    result.stop_reason = optional_string(reply, "stop_reason");
    result.usage = usage_of(reply);
    return result;
}

void WorkerClient::stream_events(
    const QString& task_type, const util::Json& messages, const EventSink& on_event, const LlmOptions& options)
{
    const util::Json body = messages_body(task_type, messages, options.mode, true, options.request_id);
    // Serialised once outside the loop, so each attempt sends the same bytes with the same
    // request_id.
    const std::string payload = util::dumps(body, util::JsonStyle::Tight);
    const std::stop_token& stop = options.stop;
    const std::string path = "/llm/messages";
    // Counts only repeats made after a back-off wait; the single token refresh is tracked by
    // refreshed and uses up none of them.
    int attempt = 0;
    bool refreshed = false;
    for (;;) {
        bool emitted = false;
        // Declared outside the try block because the token_expired branch hands it to
        // refresh_once.
        std::optional<QString> token;
        try {
            check_open();
            if (stop.stop_requested())
                throw Cancelled();
            ensure_token(stop);
            HttpRequest req = prepare("POST", path, {}, &payload, stop, true, &token);
            check_signed_in(token);
            req.deadline = stream_deadline_;
            // A new parser for each attempt, so half an event from a broken transfer cannot run
            // into the next one.
            EventStream events(max_event_bytes_);
            std::string error_body;
            std::size_t text_bytes = 0; // the delta text passed on, which the assembly keeps
            auto pass_on = [&](const StreamEvent& ev) {
                if (ev.event == "ping")
                    return;
                // An error event arrives inside a successful answer, so 502 stands in as the
                // status; without a code in its data the error becomes "internal".
                if (ev.event == "error")
                    throw ApiError::from_body(502, ev.data);
                if (ev.event == "delta") {
                    // Set before the handler runs and even when there is none. From here on a
                    // repeat would deliver the same text twice, so the catch clauses below stop
                    // repeating. A "start" event does not set it, so a consumer may see "start"
                    // more than once.
                    emitted = true;
                    if (auto it = ev.data.find("text"); it != ev.data.end() && it->is_string())
                        text_bytes += it->get_ref<const std::string&>().size();
                    // A cap of 0 switches the check off. The delta that passes the cap is not
                    // handed to the consumer.
                    if (max_stream_text_bytes_ && text_bytes > max_stream_text_bytes_)
                        throw ApiError::too_large(200);
                    held_.note(text_bytes + events.pending_bytes());
                }
                if (!on_event)
                    return;
                // Without the wrapper, an ApiError or TransportError thrown by the handler would
                // be mistaken for a service failure and might be repeated.
                try {
                    on_event(ev);
                } catch (...) {
                    throw ConsumerFailed { std::current_exception() };
                }
            };
            const HttpResponse head = transport_->stream(req, [&](const HttpResponse& h, std::string_view chunk) {
                if (h.status >= 200 && h.status < 300) {
                    events.feed(chunk, pass_on);
                    held_.note(text_bytes + events.pending_bytes());
                    return;
                }
                // Compares with the room left, so no sum can overflow: with a cap of 100 and 90
                // bytes held, a chunk of 11 is refused. The min keeps the subtraction from
                // wrapping below zero.
                if (max_json_bytes_ && chunk.size() > max_json_bytes_ - std::min(error_body.size(), max_json_bytes_))
                    throw ApiError::too_large(h.status);
                error_body.append(chunk);
                held_.note(error_body.size());
            });
            // Judged only after the transfer, when the error body is complete; the throw lands in
            // the ApiError clause below, which decides on a repeat.
            if (head.status < 200 || head.status >= 300) {
                ApiError error = error_of(head, error_body);
                log_api_error(path, head.status, error);
                throw error;
            }
            events.finish(pass_on);
            return;
        } catch (const ConsumerFailed& failed) {
            std::rethrow_exception(failed.error);
        } catch (const TransportError&) {
            // With max_retries_ at 3, three failures are repeated and the fourth ends the call,
            // keeping the last transport failure as the cause.
            if (emitted || attempt >= max_retries_) {
                logs::get_logger("api")->warn("network unavailable: path={}", path);
                throw NetworkUnavailable({}, std::current_exception());
            }
            wait(delay(attempt, std::nullopt), stop);
            ++attempt;
        } catch (const CertificateRejected&) {
            // This clause has to stand before the one for ApiError, its base class, or it would
            // never be reached.
            logs::get_logger("api")->warn("certificate rejected: path={}", path);
            throw;
        } catch (const ApiError& error) {
            // Repeats at once with no back-off. A second token_expired finds refreshed set, is not
            // a retryable code and goes to the caller.
            if (error.code() == u"token_expired" && !refreshed && !emitted) {
                refreshed = true;
                refresh_once(token, stop);
                continue;
            }
            // When waits_in_call turns the wait down, the error goes to the caller with its
            // retry_after intact.
            if (error.retryable() && !emitted && attempt < max_retries_ && waits_in_call(error.retry_after())) {
                wait(delay(attempt, error.retry_after()), stop);
                ++attempt;
                continue;
            }
            throw;
        }
    }
}

// Assembles the result by wrapping the caller's handler. If the stream fails, the partial result
// is lost, though on_event has already seen its events. Text is not doubled by repeats, since
// stream_events makes none after a delta.
MessageResult WorkerClient::messages_stream(
    const QString& task_type, const util::Json& messages, const EventSink& on_event, const LlmOptions& options)
{
    MessageResult result;
    QStringList pieces;
    stream_events(
        task_type, messages,
        [&](const StreamEvent& ev) {
            // Plain assignment, so the "start" of a repeated attempt replaces the values of the
            // failed one.
            if (ev.event == "start") {
                result.engine = optional_string(ev.data, "engine");
                result.prompt_version = optional_string(ev.data, "prompt_version");
            } else if (ev.event == "delta") {
                pieces.append(optional_string(ev.data, "text").value_or(QString()));
            } else if (ev.event == "done") {
                result.stop_reason = optional_string(ev.data, "stop_reason");
                result.usage = usage_of(ev.data);
            }
            if (on_event)
                on_event(ev);
        },
        options);
    result.text = pieces.join(QString());
    return result;
}

std::int64_t WorkerClient::count_tokens(
    const QString& task_type, const util::Json& messages, const QString& mode, std::stop_token stop)
{
    util::Json body = messages_body(task_type, messages, mode, false, QString());
    body.erase("stream");
    RequestOptions ro;
    ro.stop = std::move(stop);
    const util::Json reply = request("POST", "/llm/count_tokens", body, ro);
    // A reply without a numeric count gives 0, which a caller cannot tell from a real zero.
    auto it = reply.find("input_tokens");
    if (it == reply.end() || !it->is_number())
        return 0;
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // Converting a double outside the int64 range is undefined, so the bounds sit just inside
        // 2^63, about 9.223e18. NaN and infinities give 0, and 1234.7 gives 1234.
        return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(v, -9.2e18, 9.2e18)) : 0;
    }
    // An unsigned count above INT64_MAX is lowered to it instead of turning negative; signed
    // values pass unchanged.
    return it->is_number_unsigned() ? static_cast<std::int64_t>(
               std::min<std::uint64_t>(it->get<std::uint64_t>(), static_cast<std::uint64_t>(INT64_MAX)))
                                    : it->get<std::int64_t>();
}

} // namespace verdolina::api
