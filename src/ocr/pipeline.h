#pragma once
// Recognition of page images through the service.
//
//   ocr::OcrPipeline pipe(db, client, {.max_parallel = settings.ocr_parallel,
//                                      .escalate = settings.ocr_escalate,
//                                      .progress = [](int done, int total) { ... }});
//   ocr::OcrPlan plan = pipe.plan(pages);          // what would be sent
//   ocr::OcrRunResult r = pipe.run(pages, consent); // blocking, off the GUI thread
//
// A page needs text when its source is "ocr", its text is none and it has
// pictures. Pages whose pictures all have a cached reply (table ocr_cache,
// keyed by the SHA-256 of exactly the bytes sent) are served from the cache
// without consent or network; the others are sent only under a journalled
// consent (check_consent) covering their number, by a pool of at most
// max_parallel threads of the run's own, the pictures of one page one after
// another. A doubtful result (unclear places, or numbers that differ from
// the PDF text layer) is sent once more at quality "high".
//
// Every page of the need ends in exactly one list of the result: done (text
// written into the page), pending (untried or interrupted: the network was
// lost or the service refused the account; the caller waits and runs
// again), refused (a repeatable service code outlived the client's repeats;
// the other pages go on, and the caller decides how often to try the page
// again) or failed (the service refused that page with a non-repeatable
// code). The lists hold the caller's page objects. run() raises ConsentRequired before anything
// happens, the first fatal ApiError (unauthorized, quota_exceeded) once the
// requests in flight have ended, and any unexpected error likewise after
// joining every request in flight: no thread outlives the run.
#include "ocr/consent.h"
#include "pages/page_model.h"
#include "util/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <utility>
#include <vector>

namespace verdolina::api {
class WorkerClient;
}
namespace verdolina::storage {
class Database;
}

namespace verdolina::ocr {

// Service codes that stop a whole run.
const QSet<QString>& FATAL_CODES();

struct OcrPageResult {
    QString markdown;
    std::optional<QString> engine;
    std::optional<QString> prompt_version;
    QStringList unclear;
    std::vector<util::Json> blocks;
    bool escalated = false;
    bool from_cache = false;
};

// A page the service refused with a repeatable code.
struct OcrRefusal {
    pages::PreparedPage* page = nullptr;
    QString code;
    std::optional<double> retry_after; // the service's suggested wait

    bool operator==(const OcrRefusal&) const = default;
};

struct OcrRunResult {
    std::vector<pages::PreparedPage*> done;
    std::vector<pages::PreparedPage*> pending;
    std::vector<OcrRefusal> refused;
    std::vector<std::pair<pages::PreparedPage*, QString>> failed; // page, service code
    int requests = 0; // recognition requests made, failed ones included
    bool offline = false; // the service was unreachable during the run
};

// Pages finished, pages in total.
using OcrProgress = std::function<void(int done, int total)>;

struct OcrOptions {
    int max_parallel = 8; // raised to 1 when smaller
    bool escalate = true;
    OcrProgress progress; // called on the run's threads, one call at a time
};

// The digit strings of at least `min_digits` digits in the number runs of
// `text` (digits joined across spaces, no-break spaces, ".", ",", "/", "-").
std::set<QString> significant_numbers(const std::optional<QString>& text, int min_digits = 4);
// The numbers of the text layer and of the recognised text differ; false
// when the hint has none.
bool digits_mismatch(const std::optional<QString>& hint, const QString& recognized);
// The texts of neighbouring fragments joined, each seam's repeated lines
// (up to `max_overlap_lines`, compared trimmed) kept once.
QString merge_fragments(const QStringList& texts, int max_overlap_lines = 6);

class OcrPipeline {
public:
    OcrPipeline(storage::Database& db, api::WorkerClient& client, OcrOptions options = {});

    storage::Database& db;
    api::WorkerClient& client;
    int max_parallel;
    bool escalate;
    OcrProgress progress;

    OcrPlan plan(const std::vector<pages::PreparedPage*>& pages) const;
    // `stop` (shutdown) keeps further pages from being sent and cuts the
    // requests in flight, whose run then ends with api::Cancelled.
    OcrRunResult run(const std::vector<pages::PreparedPage*>& pages, const std::optional<OcrConsent>& consent,
        std::stop_token stop = {});

    // The cached reply of a picture, or none.
    std::optional<util::Json> cache_get(const QString& sha) const;
    // Stores `data` without its page_id, replacing an earlier reply.
    void cache_put(const QString& sha, const util::Json& data) const;

    // Internal steps, public for their tests.
    bool _cached_all(const pages::PreparedPage& page) const;
    OcrPageResult _from_cache(const pages::PreparedPage& page) const;
    static void _apply(pages::PreparedPage& page, const OcrPageResult& r);
    static OcrPageResult _combine(const std::vector<util::Json>& datas);
    util::Json _send(const pages::PageImage& img, const std::optional<QString>& hint, const QString& quality,
        OcrRunResult& res, std::stop_token stop = {});
    OcrPageResult _recognize(const pages::PreparedPage& page, OcrRunResult& res, std::stop_token stop = {});

private:
    struct Selection {
        std::vector<pages::PreparedPage*> need;
        std::vector<pages::PreparedPage*> to_send;
    };
    Selection select(const std::vector<pages::PreparedPage*>& pages) const;

    // Guards the result lists, the counters and the progress calls of a run.
    std::mutex mutex_;
};

} // namespace verdolina::ocr
