/*
 * Turns page pictures into text, from stored replies where it can and through the service where it
 * must. plan() and run() share one selection, which splits the pages needing text into cached and
 * unsent ones. run() checks the consent, fills the cached pages on the calling thread, then lets a
 * pool of threads recognise the rest, each page going through request, merge, optional second pass
 * and cache write. One mutex guards the shared result, while requests run outside it. Errors are
 * sorted by type into the result lists or kept until the threads have joined, then thrown.
 */
#include "ocr/pipeline.h"

#include "api/errors.h"
#include "api/worker_client.h"
#include "logs/log.h"
#include "platform/crypto.h"
#include "storage/database.h"
#include "util/regex.h"
#include "util/text.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace verdolina::ocr {

using pages::PageImage;
using pages::PreparedPage;

namespace {

logs::Logger& log()
{
    // Made at the first call, which may come from several pool threads at once; initialisation of
    // a function static is thread-safe.
    static logs::Logger logger = logs::get_logger("ocr");
    return logger;
}

const util::Regex& number_pattern()
{
    // A digit, then digits, no-break spaces, spaces, ".", ",", "/" and "-",
    // ending in a digit; \d is any Unicode decimal digit.
    static const util::Regex re(QStringLiteral("\\d(?:[\\d") + QChar(0x00A0) + QStringLiteral(" .,/-]*\\d)?"));
    return re;
}

// A reply that is no object, lacks the key or holds another type there gives a null string, so a
// malformed field reads as blank instead of throwing.
QString text_of(const util::Json& reply, const char* key)
{
    if (!reply.is_object())
        return {};
    auto it = reply.find(key);
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The pointer leads into `reply` itself and is good only while that object lives unchanged.
const util::Json* array_of(const util::Json& reply, const char* key)
{
    if (!reply.is_object())
        return nullptr;
    auto it = reply.find(key);
    return it != reply.end() && it->is_array() ? &*it : nullptr;
}

// 24 lowercase hexadecimal digits from 12 secure random bytes.
QString new_page_id()
{
    return QString::fromStdString(platform::to_hex(platform::random_bytes(12)));
}

} // namespace

const QSet<QString>& FATAL_CODES()
{
    static const QSet<QString> codes = { QStringLiteral("unauthorized"), QStringLiteral("quota_exceeded") };
    return codes;
}

// "12 500,00" is one run and gives "1250000"; "12.5" gives "125", which is dropped at the default
// of 4 digits. The result is a set, so repeats and order on the page don't count.
std::set<QString> significant_numbers(const std::optional<QString>& text, int min_digits)
{
    std::set<QString> out;
    if (!text || text->isEmpty())
        return out;
    for (const util::RegexMatch& m : number_pattern().find_all(*text)) {
        QString digits;
        // Walking code points keeps a digit outside the basic plane whole, where UTF-16 units
        // would split it. Digits stay in their own script, so the same number in two scripts
        // compares as different.
        for (char32_t c : m.group().toUcs4())
            if (QChar::category(c) == QChar::Number_DecimalDigit)
                digits += QString::fromUcs4(&c, 1);
        if (util::code_points(digits) >= min_digits)
            out.insert(digits);
    }
    return out;
}

// The sets must match both ways: a number found only in the recognised text is a mismatch too. "1
// 250" equals "1250", but "1250,00" does not, since its digits are "125000".
bool digits_mismatch(const std::optional<QString>& hint, const QString& recognized)
{
    const std::set<QString> h = significant_numbers(hint);
    if (h.empty())
        return false;
    return h != significant_numbers(recognized);
}

// With merged lines A, B, C and new lines B, C, D, the tail is A, B, C. A run of 3 fails at B
// against A; a run of 2 matches B, C, so those two are cut from the new lines and the result is A,
// B, C, D. Without a match the new lines are appended whole.
QString merge_fragments(const QStringList& texts, int max_overlap_lines)
{
    QStringList merged;
    for (const QString& text : texts) {
        QStringList lines = util::splitlines(text);
        if (!merged.isEmpty() && max_overlap_lines > 0) {
            const qsizetype tail_n = std::min<qsizetype>(max_overlap_lines, merged.size());
            QStringList tail;
            for (qsizetype i = merged.size() - tail_n; i < merged.size(); ++i)
                tail << util::strip(merged[i]);
            // The longest repeated run wins.
            for (qsizetype n = std::min<qsizetype>(max_overlap_lines, lines.size()); n >= 1; --n) {
                // The text so far may be shorter than the new fragment; without this test the
                // index into `tail` would go below zero.
                if (n > tail.size())
                    continue;
                bool same = true;
                for (qsizetype k = 0; k < n && same; ++k)
                    same = util::strip(lines[k]) == tail[tail.size() - n + k];
                if (same) {
                    lines.erase(lines.begin(), lines.begin() + n);
                    break;
                }
            }
        }
        merged << lines;
    }
    return util::strip(merged.join(QLatin1Char('\n')));
}

// The floor of 1 matters to run(): with 0 threads the pages to send would end in no list at all.
OcrPipeline::OcrPipeline(storage::Database& db_, api::WorkerClient& client_, OcrOptions options)
    : db(db_)
    , client(client_)
    , max_parallel(std::max(1, options.max_parallel))
    , escalate(options.escalate)
    , progress(std::move(options.progress))
{
}

// None means no row. A stored empty object is still a hit, and _cached_all counts it as cached.
std::optional<util::Json> OcrPipeline::cache_get(const QString& sha) const
{
    const auto row = db.query_one("SELECT json FROM ocr_cache WHERE image_sha256=?", { sha });
    if (!row)
        return std::nullopt;
    return util::parse(row->to_text("json"));
}

void OcrPipeline::cache_put(const QString& sha, const util::Json& data) const
{
    util::Json copy = data.is_object() ? data : util::Json::object();
    // The id belongs to a single request, while the row serves any page with the same picture
    // bytes.
    copy.erase("page_id");
    // An absent or null field gives none; a value that is no string is stored as its JSON text, so
    // the number 3 becomes "3".
    auto opt_field = [&copy](const char* key) -> std::optional<QString> {
        auto it = copy.find(key);
        if (it == copy.end() || it->is_null())
            return std::nullopt;
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : util::dumps_q(*it);
    };
    // The upsert lets the reply of a second pass take the place of an earlier one for the same
    // picture.
    db.run("INSERT INTO ocr_cache(image_sha256, json, engine, prompt_version) VALUES(?,?,?,?) "
           "ON CONFLICT(image_sha256) DO UPDATE SET json=excluded.json, engine=excluded.engine, "
           "prompt_version=excluded.prompt_version",
        { sha, util::dumps_q(copy), opt_field("engine"), opt_field("prompt_version") });
}

bool OcrPipeline::_cached_all(const PreparedPage& page) const
{
    const std::vector<PageImage> images = page.ocr_images();
    // std::all_of is true for an empty range, so without this a page with no pictures would pass
    // as cached.
    if (images.empty())
        return false;
    return std::all_of(
        images.begin(), images.end(), [this](const PageImage& img) { return cache_get(img.sha256).has_value(); });
}

// `to_send` is a subset of `need` in the same order. A page with even one uncached picture goes
// there whole.
OcrPipeline::Selection OcrPipeline::select(const std::vector<PreparedPage*>& pages) const
{
    Selection s;
    for (PreparedPage* p : pages)
        if (p->source == QLatin1String("ocr") && !p->text && !p->ocr_images().empty())
            s.need.push_back(p);
    for (PreparedPage* p : s.need)
        if (!_cached_all(*p))
            s.to_send.push_back(p);
    return s;
}

OcrPlan OcrPipeline::plan(const std::vector<PreparedPage*>& pages) const
{
    const Selection s = select(pages);
    OcrPlan plan;
    QSet<QString> files;
    for (const PreparedPage* p : s.to_send) {
        files.insert(p->file);
        // Each picture of the page counts. _recognize takes cached ones from the table and a
        // second pass sends the whole set again, so the number of requests can differ.
        plan.images_count += static_cast<int>(p->ocr_images().size());
    }
    plan.pages_count = static_cast<int>(s.to_send.size());
    plan.files_count = static_cast<int>(files.size());
    // With 10 pages in need and 4 to send, 6 come from the cache.
    plan.cached_count = static_cast<int>(s.need.size() - s.to_send.size());
    plan.pages = s.to_send;
    return plan;
}

OcrPageResult OcrPipeline::_from_cache(const PreparedPage& page) const
{
    std::vector<util::Json> replies;
    for (const PageImage& img : page.ocr_images()) {
        // A missing or empty reply becomes {}, which keeps one entry per picture and means this
        // path never turns to the network.
        std::optional<util::Json> c = cache_get(img.sha256);
        replies.push_back(c && !c->empty() ? std::move(*c) : util::Json::object());
    }
    OcrPageResult r = _combine(replies);
    r.from_cache = true;
    return r;
}

// Even blank markdown gives the page a text, so select() passes it over from then on.
void OcrPipeline::_apply(PreparedPage& page, const OcrPageResult& r)
{
    page.text = r.markdown;
    page.ocr_engine = r.engine;
    page.unclear_count = static_cast<int>(r.unclear.size());
}

OcrPageResult OcrPipeline::_combine(const std::vector<util::Json>& datas)
{
    OcrPageResult r;
    // A lone reply keeps its markdown exactly as sent, while merge_fragments would trim the ends.
    if (datas.size() == 1) {
        r.markdown = text_of(datas.front(), "markdown");
    } else {
        QStringList texts;
        for (const util::Json& d : datas)
            texts << text_of(d, "markdown");
        r.markdown = merge_fragments(texts);
    }
    for (const util::Json& d : datas) {
        // Entries that are no strings are kept as JSON text, so their number, which drives the
        // second pass and unclear_count, stays right.
        if (const util::Json* unclear = array_of(d, "unclear"))
            for (const util::Json& u : *unclear)
                r.unclear << (u.is_string() ? QString::fromStdString(u.get<std::string>()) : util::dumps_q(u));
        if (const util::Json* blocks = array_of(d, "blocks"))
            for (const util::Json& b : *blocks)
                r.blocks.push_back(b);
        if (const QString e = text_of(d, "engine"); !e.isEmpty())
            r.engine = e; // the last one counts
        if (const QString v = text_of(d, "prompt_version"); !v.isEmpty() && !r.prompt_version)
            r.prompt_version = v; // the first one counts
    }
    return r;
}

util::Json OcrPipeline::_send(const PageImage& img, const std::optional<QString>& hint, const QString& quality,
    OcrRunResult& res, std::stop_token stop)
{
    const QString page_id = new_page_id();
    {
        // Held for the counter alone; holding it through the request would make the pool send one
        // picture at a time.
        std::lock_guard lock(mutex_);
        ++res.requests; // counted before sending: a failed request counts too
    }
    return client.ocr_page(page_id, img.data, img.media_type, hint, quality, std::move(stop));
}

OcrPageResult OcrPipeline::_recognize(const PreparedPage& page, OcrRunResult& res, std::stop_token stop)
{
    const std::vector<PageImage> images = page.ocr_images();
    const std::optional<QString>& page_hint = page.text_layer_hint;
    // Fragments go without the hint: it describes the whole page.
    const std::optional<QString> hint = images.size() == 1 ? page_hint : std::nullopt;

    std::vector<util::Json> replies;
    for (const PageImage& img : images) {
        std::optional<util::Json> cached = cache_get(img.sha256);
        replies.push_back(cached ? std::move(*cached) : _send(img, hint, QStringLiteral("standard"), res, stop));
    }
    OcrPageResult r = _combine(replies);

    // Fragments were sent without the hint, but their merged text can still be checked against it,
    // as both now describe the whole page. The second answer is taken as it comes; there is no
    // third pass.
    if (escalate && (!r.unclear.isEmpty() || digits_mismatch(page_hint, r.markdown))) {
        log()->info("ocr escalate: unclear={}", r.unclear.size());
        // The cache loop below pairs images[i] with replies[i], so the first replies must go. A
        // page of 3 pictures with 1 cached costs 2 requests, and a second pass adds 3, making 5.
        replies.clear();
        for (const PageImage& img : images)
            replies.push_back(_send(img, hint, QStringLiteral("high"), res, stop));
        r = _combine(replies);
        r.escalated = true;
    }
    // Written only now, so a page half answered leaves nothing behind.
    for (std::size_t i = 0; i < images.size(); ++i)
        cache_put(images[i].sha256, replies[i]);
    return r;
}

OcrRunResult OcrPipeline::run(
    const std::vector<PreparedPage*>& pages, const std::optional<OcrConsent>& consent, std::stop_token stop)
{
    const Selection s = select(pages);
    // The selection is made anew, so the consent is measured against what would be sent now, not
    // against the count in an older plan. It stands before the cached pages are filled, so a
    // refusal leaves them untouched.
    check_consent(db, consent, static_cast<int>(s.to_send.size()));

    OcrRunResult res;
    const int total = static_cast<int>(s.need.size());
    int counter = 0;
    // Once threads run, the caller must hold mutex_. Pages put aside after a halt don't tick, so
    // the count may end below the total.
    auto tick = [&] {
        ++counter;
        if (progress)
            progress(counter, total);
    };

    for (PreparedPage* p : s.need) {
        if (std::find(s.to_send.begin(), s.to_send.end(), p) != s.to_send.end())
            continue;
        _apply(*p, _from_cache(*p));
        res.done.push_back(p);
        tick();
    }
    if (s.to_send.empty())
        return res;

    // The run's own pool: each thread takes the next page in list order, so
    // at most max_parallel pages (and requests) are under way at once.
    std::size_t next = 0;
    // `next`, `halted`, `fatal`, `unexpected` and `res` are shared by the threads and touched
    // under mutex_ until the join.
    bool halted = false;
    std::vector<std::exception_ptr> fatal;
    std::exception_ptr unexpected;

    auto worker = [&] {
        for (;;) {
            PreparedPage* page = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (next >= s.to_send.size())
                    return;
                page = s.to_send[next++];
                // A halted run still walks the list to its end, so that the remaining pages all
                // land in pending.
                if (halted || stop.stop_requested()) {
                    res.pending.push_back(page); // never sent, never counted
                    continue;
                }
            }
            std::exception_ptr error;
            std::optional<OcrPageResult> r;
            // An exception leaving a thread's function would end the process, so it is caught here
            // and sorted under the lock.
            try {
                r = _recognize(*page, res, stop);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            try {
                if (r) {
                    _apply(*page, *r);
                    res.done.push_back(page);
                } else {
                    try {
                        std::rethrow_exception(error);
                    } catch (const api::NetworkUnavailable&) {
                        res.offline = true;
                        halted = true;
                        res.pending.push_back(page);
                    } catch (const api::ApiError& e) {
                        // The code is looked at before retryable(), so an account refusal halts
                        // the run even if it is marked repeatable.
                        if (FATAL_CODES().contains(e.code())) {
                            fatal.push_back(error);
                            halted = true;
                            res.pending.push_back(page);
                        } else if (e.retryable()) {
                            // Repeats of the client did not help; the page
                            // may fare better in a later run, the others go on.
                            res.refused.push_back({ page, e.code(), e.retry_after() });
                        } else {
                            res.failed.emplace_back(page, e.code());
                        }
                    } catch (...) {
                        // The first such error is kept. The page enters no list, since run() will
                        // throw instead of returning them.
                        if (!unexpected)
                            unexpected = error;
                        halted = true;
                    }
                }
                tick();
            } catch (...) {
                // The progress callback failed.
                if (!unexpected)
                    unexpected = std::current_exception();
                halted = true;
            }
        }
    };

    {
        // 3 pages with max_parallel 8 start 3 threads.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(max_parallel), s.to_send.size());
        // The inner block makes the joins happen while the locals captured by reference are still
        // alive, also when starting a later thread throws.
        std::vector<std::jthread> threads;
        threads.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            threads.emplace_back(worker);
    } // joined here: no request outlives the run

    // An unexpected error goes before a fatal one. Pages already done keep their text and cached
    // replies, so a later run needn't send them again.
    if (unexpected)
        std::rethrow_exception(unexpected);
    if (!fatal.empty())
        std::rethrow_exception(fatal.front());
    return res;
}

} // namespace verdolina::ocr
