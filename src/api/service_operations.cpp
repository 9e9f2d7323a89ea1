// Operations of WorkerClient besides the language model: page recognition,
// court-practice search and upload, the catalogue and the version document.
#include "api/worker_client.h"
#include "logs/log.h"

#include <algorithm>

namespace verdolina::api {

namespace {

// An absent filter and an empty one are told apart nowhere further on: both travel as JSON null,
// and the key stays in the body either way.
util::Json text_or_null(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return nullptr;
    return value->toStdString();
}

// The tag of a catalogue reply: one leading "W/" removed, then the quotes at
// either end; nothing left gives none.
std::optional<QString> normalise_etag(const std::string& header)
{
    // For example W/"abc" becomes abc, the bare form that catalog() puts back in quotes when the
    // caller passes it in again; a header of just two quotes gives none.
    QString tag = QString::fromStdString(header);
    if (tag.startsWith(QStringLiteral("W/")))
        tag = tag.mid(2);
    while (tag.startsWith(u'"'))
        tag = tag.mid(1);
    while (tag.endsWith(u'"'))
        tag.chop(1);
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

} // namespace

util::Json WorkerClient::ocr_page(const QString& page_id, const QByteArray& image, const QString& media_type,
    const std::optional<QString>& text_layer_hint, const QString& quality, std::stop_token stop)
{
    util::Json body = util::Json::object();
    body["page_id"] = page_id.toStdString();
    // JSON text cannot carry raw bytes, so the image goes as Base64, about a third larger.
    body["image"] = image.toBase64().toStdString();
    body["media_type"] = media_type.toStdString();
    // Unlike text_or_null, this sends an empty hint as "" and only an absent one as null. Both
    // branches are util::Json because a string and nullptr have no common type.
    body["text_layer_hint"] = text_layer_hint ? util::Json(text_layer_hint->toStdString()) : util::Json(nullptr);
    body["quality"] = quality.toStdString();
    RequestOptions ro;
    ro.stop = std::move(stop);
    return request("POST", "/ocr/page", body, ro);
}

util::Json WorkerClient::practice_search(const PracticeQuery& query, std::stop_token stop)
{
    util::Json body = util::Json::object();
    body["query"] = query.query.toStdString();
    body["procedure"] = text_or_null(query.procedure);
    body["court_level"] = text_or_null(query.court_level);
    body["date_from"] = text_or_null(query.date_from);
    // A limit out of range is pulled in, not refused: 0 becomes 1 and 200 becomes 50.
    body["limit"] = std::clamp<long long>(query.limit, 1, 50);
    body["include_unverified"] = query.include_unverified;
    // Unlike the filters above, an absent or empty purpose leaves its key out of the body
    // altogether.
    if (query.purpose && !query.purpose->isEmpty())
        body["purpose"] = query.purpose->toStdString();
    RequestOptions ro;
    ro.stop = std::move(stop);
    return request("POST", "/practice/search", body, ro);
}

util::Json WorkerClient::practice_submit(const std::vector<util::Json>& acts, std::stop_token stop)
{
    // Checked before anything is sent: an empty list or 11 acts throws here.
    if (acts.empty() || acts.size() > 10)
        throw InvalidValue(QStringLiteral("За один раз можно отправить от 1 до 10 актов."));
    util::Json body = { { "acts", util::Json(acts) } };
    RequestOptions ro;
    ro.max_retries = 1;
    ro.stop = std::move(stop);
    return request("POST", "/practice/submit", body, ro);
}

// Talks to transport_ directly because 304 and 404 are results here, not errors, and the ETag
// header of the reply is needed. Returns from the first pass unless an expired token calls for a
// second.
CatalogFetch WorkerClient::catalog(const std::optional<QString>& etag, std::stop_token stop)
{
    const std::string path = "/catalog";
    bool refreshed = false;
    for (;;) {
        check_open();
        Headers headers;
        if (etag && !etag->isEmpty()) {
            // A bare tag abc is sent as "abc"; one that already has its quotes or W/ goes
            // unchanged.
            const bool quoted = etag->startsWith(u'"') || etag->startsWith(QStringLiteral("W/"));
            headers.add("If-None-Match", (quoted ? *etag : u'"' + *etag + u'"').toStdString());
        }
        HttpResponse resp;
        try {
            // Prepared anew on each pass, after any refresh; stop is copied, not moved, because
            // refresh_once and a second pass still use it.
            resp = transport_->send(prepare("GET", path, headers, nullptr, stop, true));
        } catch (const TransportError&) {
            logs::get_logger("api")->warn("network unavailable: path={}", path);
            throw NetworkUnavailable({}, std::current_exception());
        }
        // The caller's own tag is handed back, and no document: the copy it already holds is
        // current.
        if (resp.status == 304)
            return CatalogFetch { 304, std::nullopt, etag };
        if (resp.status == 404)
            return CatalogFetch { 404, std::nullopt, std::nullopt };
        if (resp.status >= 200 && resp.status < 300)
            return CatalogFetch { resp.status, json_or_none(resp.body), normalise_etag(resp.headers.get("etag")) };
        ApiError error = error_of(resp, resp.body);
        log_api_error(path, resp.status, error);
        auto refresh_token = tokens_->refresh_token();
        // The refreshed flag bounds the loop: a second token_expired is thrown to the caller, as
        // is the first when there is no refresh token to use.
        if (error.code() == u"token_expired" && !refreshed && refresh_token && !refresh_token->isEmpty()) {
            refreshed = true;
            refresh_once(tokens_->access_token(), stop);
            continue;
        }
        throw error;
    }
}

util::Json WorkerClient::app_version(std::stop_token stop)
{
    RequestOptions ro;
    ro.auth = false;
    ro.stop = std::move(stop);
    return request("GET", "/app/version", std::nullopt, ro);
}

} // namespace verdolina::api
