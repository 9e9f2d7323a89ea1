/*
 * Turns source files into prepared documents, either in this process or in a pool of worker
 * processes. The extension chooses the reader, and failures become a document with an error
 * instead of an exception. In a pool, each worker reads job frames from its input and answers with
 * page frames and one closing frame. The pool thread runs the processes from its own event loop,
 * puts results back into item order and passes them through a locked queue. The calling thread
 * empties that queue into the sinks, so the callbacks run on the caller's thread.
 */
#include "pages/prepare.h"

#include "logs/log.h"
#include "pages/images.h"
#include "pages/pdf.h"
#include "pages/textdocs.h"
#include "platform/thread_object.h"
#include "scanner/fs.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <exception>
#include <memory>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace verdolina::pages {

namespace {

// Extensions are compared in lower case and with their dot, as extension_of returns them.
const QStringList kPictureExt = {".jpg", ".jpeg", ".png", ".webp", ".tif", ".tiff", ".heic", ".bmp"};
// These pictures are encoded with JPEG preferred; the other picture types ask for PNG.
const QStringList kPhotoExt = {".jpg", ".jpeg", ".heic", ".webp"};
const QStringList kTextExt = {".docx", ".odt", ".txt", ".rtf", ".doc"};

QString extension_of(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    qsizetype first = 0;
    // Leading dots belong to the name: ".profile" has no extension, while "scan.old.PDF" gives
    // ".pdf".
    while (first < name.size() && name[first] == u'.')
        ++first;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < first)
        return {};
    return name.mid(dot).toLower();
}

// What a text-document extension is read with: its text and embedded pictures.
std::pair<QString, std::vector<QByteArray>> read_text_document(
    const QString& ext, const QString& path, std::optional<QString>& warning)
{
    if (ext == ".txt")
        return {read_txt(path), {}};
    if (ext == ".rtf")
        return {read_rtf(path, &warning), {}};
    if (ext == ".doc")
        return {read_doc(path), {}};
    if (ext == ".odt")
        return read_odt(path);
    // Everything left is read as DOCX, so a new entry in kTextExt needs its own branch above.
    return read_docx(path);
}

// The short, stable name of a failure for the user's text and the log.
QString failure_name(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("MemoryError");
    return QString::fromLatin1(exception_type_name(e));
}

// Set by the worker loop: a PDF's pages leave the worker as they are made.
struct PageOut {
    std::function<void(PreparedPage&&)> send;
};
// Empty unless run_worker has set it; render_pdf then returns its pages instead of sending them.
std::function<void(PreparedPage&&)>& page_out() { return platform::thread_object<PageOut>().send; }

void log_failure(const QString& path, const QString& failure)
{
    // Only the extension and the failure name are logged, not the path.
    logs::get_logger("pages")->warn("prepare failed: kind={} err={}", extension_of(path).toStdString(),
                                       failure.toStdString());
}

PreparedDocument failed(const QString& path, const QString& rel, const QString& failure)
{
    PreparedDocument doc;
    doc.file = rel;
    doc.path = path;
    doc.kind = QStringLiteral("other");
    doc.error = QStringLiteral("Ошибка подготовки: ") + failure;
    return doc;
}

} // namespace

std::vector<PreparedPage> _embedded_pages(const QString& rel, int start, const std::vector<QByteArray>& pictures)
{
    std::vector<PreparedPage> pages;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        QImage picture;
        try {
            // Takes the first frame alone. A result without frames makes at() throw, which skips
            // the picture like one that does not decode.
            picture = open_frames_data(pictures[i]).at(0);
        } catch (const std::exception&) {
            continue; // a picture that does not decode gives no page, and its number stays unused
        }
        auto [image, fragments] = prepare_image(picture, QStringLiteral("png"));
        PreparedPage page;
        page.file = rel;
        // Numbers follow the picture's position: with start 2 and the second of three pictures
        // unreadable, the pages are 2 and 4.
        page.page = start + int(i);
        page.source = QStringLiteral("ocr");
        page.kind = QStringLiteral("embedded_image");
        page.image = std::move(image);
        page.fragments = std::move(fragments);
        pages.push_back(std::move(page));
    }
    return pages;
}

PreparedDocument prepare_document_quiet(const QString& path, const QString& rel, QString& failure)
{
    // Stays empty for success and for an unsupported format; a filled value tells the caller that
    // there is something to log.
    failure.clear();
    const QString ext = extension_of(path);
    PreparedDocument doc;
    doc.file = rel;
    doc.path = path;
    try {
        if (ext == ".pdf") {
            doc.kind = QStringLiteral("pdf");
            // No password is passed, so a protected PDF ends in the general handler below. In a
            // worker the pages leave through page_out and this list stays empty.
            doc.pages = render_pdf(path, rel, std::nullopt, page_out());
        } else if (kPictureExt.contains(ext)) {
            doc.kind = QStringLiteral("image");
            const QString prefer = kPhotoExt.contains(ext) ? QStringLiteral("jpeg") : QStringLiteral("png");
            std::vector<int> unreadable;
            int number = 0;
            // The call fills unreadable before the first round, so the numbering below can rely on
            // it. With page 2 of three unreadable, the two frames get numbers 1 and 3.
            for (const QImage& frame : open_frames(scanner::to_fs(path), &unreadable)) {
                // A page that did not decode keeps its number unused.
                do
                    ++number;
                while (std::find(unreadable.begin(), unreadable.end(), number) != unreadable.end());
                auto [image, fragments] = prepare_image(frame, prefer);
                PreparedPage page;
                page.file = rel;
                page.page = number;
                page.source = QStringLiteral("ocr");
                page.kind = QStringLiteral("image");
                page.image = std::move(image);
                page.fragments = std::move(fragments);
                doc.pages.push_back(std::move(page));
            }
            QStringList notes;
            for (int n : unreadable)
                notes << QStringLiteral("Страница ") + QString::number(n) + QStringLiteral(" не прочитана");
            if (!notes.isEmpty())
                doc.warning = notes.join(QStringLiteral("; "));
        } else if (kTextExt.contains(ext)) {
            doc.kind = QStringLiteral("text");
            auto [text, pictures] = read_text_document(ext, path, doc.warning);
            PreparedPage first;
            first.file = rel;
            first.page = 1;
            first.source = QStringLiteral("direct");
            first.kind = QStringLiteral("text");
            // Setting the text here, with the source "direct", keeps this page out of needs_ocr.
            first.text = clean_text(text);
            doc.pages.push_back(std::move(first));
            // The text itself is page 1, so pictures count from 2.
            for (PreparedPage& p : _embedded_pages(rel, 2, pictures))
                doc.pages.push_back(std::move(p));
        } else {
            doc.kind = QStringLiteral("other");
            doc.unsupported = true;
            doc.error = QStringLiteral("Формат не поддерживается");
        }
    } catch (const UnsupportedDocument& e) {
        // An unsupported document is an expected outcome: it keeps its kind and carries the
        // reader's own message, but no pages.
        doc.pages.clear();
        doc.unsupported = true;
        doc.error = e.message();
    } catch (const std::exception& e) {
        failure = failure_name(e);
        // Starts from a fresh record, so pages and warnings gathered before the failure are
        // dropped.
        return failed(path, rel, failure);
    }
    return doc;
}

PreparedDocument prepare_document(const QString& path, const QString& rel)
{
    QString failure;
    PreparedDocument doc = prepare_document_quiet(path, rel, failure);
    if (!failure.isEmpty())
        log_failure(path, failure);
    return doc;
}

// --- the wire between the program and its workers ---

namespace {

// Length-prefixed frames; one page per frame, so no frame holds a whole
// scan. The cap is far above one page (a page and four fragments of 5 MiB).
constexpr quint32 kMaxFrame = 256u * 1024 * 1024;

// The first byte of each payload. Jobs go to the worker; pages and the closing frame come back.
enum : quint8 { kJob = 'J', kPage = 'P', kDone = 'D' };

QDataStream& operator<<(QDataStream& s, const PageImage& i)
{
    // The reading operator must take the same fields in the same order; widths are fixed to 32
    // bits on the wire.
    return s << i.data << i.media_type << qint32(i.width) << qint32(i.height) << i.sha256;
}
QDataStream& operator>>(QDataStream& s, PageImage& i)
{
    qint32 w = 0, h = 0;
    s >> i.data >> i.media_type >> w >> h >> i.sha256;
    i.width = w;
    i.height = h;
    return s;
}

template <class T>
void put_opt(QDataStream& s, const std::optional<T>& v)
{
    // A flag comes first, so an absent value and an empty one stay different at the other end.
    s << bool(v);
    if (v)
        s << *v;
}
template <class T>
void get_opt(QDataStream& s, std::optional<T>& v)
{
    bool has = false;
    s >> has;
    v.reset();
    if (has) {
        T value;
        s >> value;
        v = std::move(value);
    }
}

QDataStream& operator<<(QDataStream& s, const PreparedPage& p)
{
    s << p.file << qint32(p.page) << p.source << p.kind;
    put_opt(s, p.text);
    put_opt(s, p.text_layer_hint);
    s << p.text_layer_broken;
    put_opt(s, p.image);
    s << quint32(p.fragments.size());
    for (const PageImage& f : p.fragments)
        s << f;
    put_opt(s, p.ocr_engine);
    return s << qint32(p.unclear_count);
}
QDataStream& operator>>(QDataStream& s, PreparedPage& p)
{
    qint32 page = 0, unclear = 0;
    quint32 count = 0;
    s >> p.file >> page >> p.source >> p.kind;
    get_opt(s, p.text);
    get_opt(s, p.text_layer_hint);
    s >> p.text_layer_broken;
    get_opt(s, p.image);
    s >> count;
    p.fragments.clear();
    // The loop ends on a damaged stream or after 16 fragments, whatever the received count says;
    // split pages here have far fewer.
    for (quint32 i = 0; i < count && i < 16 && s.status() == QDataStream::Ok; ++i) {
        PageImage f;
        s >> f;
        p.fragments.push_back(std::move(f));
    }
    get_opt(s, p.ocr_engine);
    s >> unclear;
    p.page = page;
    p.unclear_count = unclear;
    return s;
}

QByteArray frame(quint8 type, const std::function<void(QDataStream&)>& body)
{
    QByteArray payload;
    {
        // The inner block ends the stream before the payload is measured and copied.
        QDataStream s(&payload, QIODevice::WriteOnly);
        // Both ends set the same version, as the byte layout of Qt types depends on it.
        s.setVersion(QDataStream::Qt_6_4);
        s << type;
        body(s);
    }
    QByteArray out;
    const quint32 n = quint32(payload.size());
    // The length goes lowest byte first and does not count its own four bytes: 300 becomes 2C 01
    // 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((n >> shift) & 0xFF));
    return out + payload;
}

// The next complete frame's payload from the front of `buf`, or none.
std::optional<QByteArray> take_frame(QByteArray& buf)
{
    if (buf.size() < 4)
        return std::nullopt;
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(quint8(buf[i])) << (8 * i);
    // Checked before waiting for the rest, or a bad length would make the pool buffer up to 4 GiB.
    if (n > kMaxFrame)
        throw PoolError(QStringLiteral("worker frame too large"));
    // The buffer is left as it is until the frame is whole: with 10 bytes and a length of 8, only
    // 6 have come.
    if (buf.size() - 4 < qsizetype(n))
        return std::nullopt;
    QByteArray payload = buf.mid(4, n);
    buf.remove(0, 4 + qsizetype(n));
    return payload;
}

bool write_all(std::FILE* out, const QByteArray& bytes)
{
    // Flushing sends each frame now; otherwise a finished page could sit in the buffer while the
    // pool's time limit runs.
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) == std::size_t(bytes.size())
        && std::fflush(out) == 0;
}

} // namespace

int run_worker(std::FILE* in, std::FILE* out, const Preparer& prepare)
{
#ifdef _WIN32
    // Frames are bytes; text mode would rewrite line feeds and stop at ^Z.
    _setmode(_fileno(in), _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
    for (;;) {
        unsigned char len[4];
        if (std::fread(len, 1, 4, in) != 4)
            return 0; // the program closed the pipe: no more work
        const quint32 n = quint32(len[0]) | quint32(len[1]) << 8 | quint32(len[2]) << 16 | quint32(len[3]) << 24;
        // A broken frame or a failed write ends the worker with 2, and the pool replaces it if
        // work is left.
        if (n > kMaxFrame)
            return 2;
        QByteArray payload(qsizetype(n), Qt::Uninitialized);
        if (std::fread(payload.data(), 1, n, in) != n)
            return 2;
        QDataStream s(payload);
        s.setVersion(QDataStream::Qt_6_4);
        quint8 type = 0;
        quint64 seq = 0;
        QString path, rel;
        s >> type >> seq >> path >> rel;
        if (type != kJob || s.status() != QDataStream::Ok)
            return 2;

        QString failure;
        bool sent = true;
        // Sends each page under its job's number while the document is still being made. After one
        // failed write the rest are skipped, and the loop ends below.
        page_out() = [&](PreparedPage&& p) { sent = sent && write_all(out, frame(kPage, [&](QDataStream& f) { f << seq << p; })); };
        const PreparedDocument doc = prepare(path, rel, failure);
        // The callback refers to locals of this round and must not outlive them.
        page_out() = nullptr;
        if (!sent)
            return 2;
        // Documents that do not use page_out still hold their pages here; a PDF's have already
        // gone.
        for (const PreparedPage& p : doc.pages)
            if (!write_all(out, frame(kPage, [&](QDataStream& f) { f << seq << p; })))
                return 2;
        // Closes the job. Path and file name are left out because the pool knows them from the
        // item; the field order must match on_output.
        const bool ok = write_all(out, frame(kDone, [&](QDataStream& f) {
            f << seq << doc.kind;
            put_opt(f, doc.error);
            put_opt(f, doc.warning);
            f << doc.unsupported << failure;
        }));
        if (!ok)
            return 2;
    }
}

PoolOptions default_pool()
{
    PoolOptions pool;
    // Without an application object the program stays empty, which makes prepare_documents work in
    // this process.
    if (QCoreApplication::instance()) {
        pool.program = QCoreApplication::applicationFilePath();
        pool.arguments = {QStringLiteral("--page-worker")};
    }
    return pool;
}

namespace {

// What the pool thread hands to the calling thread: documents in item order.
struct Handoff {
    // A page of `item`, or (with `document` set) the item's document.
    struct Event {
        std::size_t item = 0;
        std::optional<PreparedPage> page;
        std::optional<PreparedDocument> document;
    };
    // Guards ready, finished and error. The stop flag is atomic instead, and streaming is set
    // before the thread starts.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Event> ready;
    bool finished = false;
    std::exception_ptr error;
    std::atomic<bool> stop{false};
    bool streaming = false; // pages go out before their documents

    void push(Event e)
    {
        {
            std::lock_guard g(lock);
            ready.push_back(std::move(e));
        }
        // Notified after the lock is released, so the woken thread can take it at once.
        changed.notify_one();
    }
};

// Lives on the pool's own thread, whose event loop drives the worker
// processes; the caller's thread only waits for documents.
class Pool {
public:
    Pool(const std::vector<Item>& items, int size, const PoolOptions& options, Handoff& handoff)
        : items_(items)
        , options_(options)
        , handoff_(handoff)
        , slots_(items.size())
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            queue_.push_back(i);
        // The size stays fixed from here on, because the signal handlers hold references to the
        // elements.
        workers_.resize(std::size_t(size));
    }

    ~Pool()
    {
        // After a stop the workers are killed; otherwise their input is closed and they get time
        // to end.
        for (Worker& w : workers_)
            end(w, handoff_.stop);
    }

    void run()
    {
        for (Worker& w : workers_)
            start(w);
        QTimer watch;
        watch.setInterval(50);
        // The timer lets this thread notice both a passed deadline and a stop asked for by the
        // caller's thread.
        QObject::connect(&watch, &QTimer::timeout, [this] { check_limits(); });
        watch.start();
        // A quit before exec has no effect, so the loop is not entered when everything is settled
        // or has failed.
        if (next_ < items_.size() && !failure_)
            loop_.exec();
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    struct Worker {
        std::unique_ptr<QProcess> process;
        // Output received so far that does not yet make a whole frame.
        QByteArray buffer;
        // Index of the item in hand, also sent as the job number; empty when the worker is idle.
        std::optional<std::size_t> job;
        // Pages received for the job but not yet passed on.
        std::vector<PreparedPage> pages;
        std::chrono::steady_clock::time_point deadline;
        bool timed_out = false;
    };

    template <class F>
    void guarded(F&& f)
    {
        // Exceptions must not pass through Qt's event loop. The first is kept for run() to
        // rethrow, and later handlers do nothing.
        if (failure_)
            return;
        try {
            f();
        } catch (...) {
            failure_ = std::current_exception();
            loop_.quit();
        }
    }

    void start(Worker& w)
    {
        w = Worker{};
        w.process = std::make_unique<QProcess>();
        QProcess* p = w.process.get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(p, &QProcess::readyReadStandardOutput, [this, &w] { guarded([&] { on_output(w); }); });
        QObject::connect(p, &QProcess::finished, [this, &w, p] {
            // A signal from a process this worker no longer uses is ignored.
            if (w.process.get() == p)
                guarded([&] { on_exit(w); });
        });
        p->start(options_.program, options_.arguments);
        if (!p->waitForStarted(30000))
            throw PoolError(QStringLiteral("page worker did not start"));
        assign(w);
    }

    void assign(Worker& w)
    {
        if (queue_.empty()) {
            w.process->closeWriteChannel(); // the worker ends when its input does
            return;
        }
        const std::size_t i = queue_.front();
        queue_.pop_front();
        w.job = i;
        w.pages.clear();
        w.timed_out = false;
        // The limit restarts with each page received, so a long scan that keeps moving is not cut
        // off.
        w.deadline = std::chrono::steady_clock::now() + options_.document_limit;
        w.process->write(frame(kJob, [&](QDataStream& s) { s << quint64(i) << items_[i].first << items_[i].second; }));
    }

    void on_output(Worker& w)
    {
        // A read may hold part of a frame or several, so bytes are collected and every whole frame
        // is taken.
        w.buffer += w.process->readAllStandardOutput();
        for (;;) {
            std::optional<QByteArray> payload;
            try {
                payload = take_frame(w.buffer);
            } catch (const PoolError&) {
                give_up(w, QStringLiteral("WorkerReplyTooLarge"));
                return;
            }
            if (!payload)
                return;
            QDataStream s(*payload);
            s.setVersion(QDataStream::Qt_6_4);
            quint8 type = 0;
            quint64 seq = 0;
            s >> type >> seq;
            // An answer without a job, or for another one, means the two sides are out of step,
            // and the worker is given up.
            if (!w.job || seq != *w.job) {
                give_up(w, QStringLiteral("WorkerProtocolError"));
                return;
            }
            if (type == kPage) {
                PreparedPage page;
                s >> page;
                // A page is done: the limit counts from here.
                w.deadline = std::chrono::steady_clock::now() + options_.document_limit;
                // Only the item whose turn it is may stream directly; pages of later items wait
                // here until settle reaches them.
                if (handoff_.streaming && *w.job == next_)
                    handoff_.push({*w.job, std::move(page), std::nullopt});
                else
                    w.pages.push_back(std::move(page));
            } else if (type == kDone) {
                PreparedDocument doc;
                const Item& item = items_[*w.job];
                doc.file = item.second;
                doc.path = item.first;
                QString failure;
                s >> doc.kind;
                get_opt(s, doc.error);
                get_opt(s, doc.warning);
                s >> doc.unsupported >> failure;
                doc.pages = std::move(w.pages);
                w.pages.clear();
                // A document with an error has no pages, also when some left
                // the worker before the failure.
                if (doc.error)
                    doc.pages.clear();
                if (s.status() != QDataStream::Ok) {
                    give_up(w, QStringLiteral("WorkerProtocolError"));
                    return;
                }
                // Logged on this side, since run_worker only sends the failure name back.
                if (!failure.isEmpty())
                    log_failure(item.first, failure);
                // The job is cleared after settling and before assign, which gives the worker its
                // next item or closes its input.
                settle(*w.job, std::move(doc));
                w.job.reset();
                assign(w);
            } else {
                give_up(w, QStringLiteral("WorkerProtocolError"));
                return;
            }
        }
    }

    // The document in hand fails with `why`; the worker is ended and replaced.
    void give_up(Worker& w, const QString& why)
    {
        if (w.job) {
            const Item& item = items_[*w.job];
            log_failure(item.first, why);
            settle(*w.job, failed(item.first, item.second, why));
        }
        end(w, true);
        // With nothing queued no replacement is started, and this worker stays without a process.
        if (!queue_.empty())
            start(w);
    }

    void on_exit(Worker& w)
    {
        // An exit without a job is the normal end after the input was closed.
        if (w.job)
            give_up(w, w.timed_out ? QStringLiteral("WorkerTimeout") : QStringLiteral("WorkerCrashed"));
    }

    void check_limits()
    {
        if (handoff_.stop) {
            loop_.quit();
            return;
        }
        guarded([&] {
            const auto now = std::chrono::steady_clock::now();
            for (Worker& w : workers_)
                if (w.job && w.process && now >= w.deadline) {
                    w.timed_out = true;
                    give_up(w, QStringLiteral("WorkerTimeout"));
                }
        });
    }

    void end(Worker& w, bool kill)
    {
        if (!w.process)
            return;
        QProcess* p = w.process.get();
        // Cut off before the kill, so that our own ending of the process is not reported back as a
        // crash.
        QObject::disconnect(p, nullptr, nullptr, nullptr);
        if (kill) {
            p->kill();
        } else {
            p->closeWriteChannel();
            if (!p->waitForFinished(5000))
                p->kill();
        }
        p->waitForFinished(5000);
        // The process may be in the middle of emitting a signal to us; it is
        // destroyed with the pool.
        retired_.push_back(std::move(w.process));
        w.job.reset();
    }

    void settle(std::size_t i, PreparedDocument doc)
    {
        // Results may come in any order but leave in item order. If item 1 ends first it waits in
        // its slot; when item 0 settles, both go out, 0 and then 1.
        slots_[i] = std::move(doc);
        while (next_ < slots_.size() && slots_[next_]) {
            PreparedDocument ready = std::move(*slots_[next_]);
            slots_[next_].reset();
            if (handoff_.streaming)
                for (PreparedPage& p : std::exchange(ready.pages, {}))
                    handoff_.push({next_, std::move(p), std::nullopt});
            // The document follows its pages, so its event tells the receiver that the item is
            // complete.
            handoff_.push({next_, std::nullopt, std::move(ready)});
            ++next_;
            // The new head may be under way: what it has made so far goes out now.
            if (handoff_.streaming)
                for (Worker& w : workers_)
                    if (w.job && *w.job == next_)
                        for (PreparedPage& p : std::exchange(w.pages, {}))
                            handoff_.push({next_, std::move(p), std::nullopt});
        }
        if (next_ == slots_.size())
            loop_.quit();
    }

    // Items, options and handoff belong to the caller, who waits for the thread before they go
    // away.
    const std::vector<Item>& items_;
    const PoolOptions& options_;
    Handoff& handoff_;
    std::vector<std::optional<PreparedDocument>> slots_;
    std::deque<std::size_t> queue_;
    std::vector<Worker> workers_;
    std::vector<std::unique_ptr<QProcess>> retired_;
    // The first item whose document has not gone out; all before it have been pushed.
    std::size_t next_ = 0;
    QEventLoop loop_;
    std::exception_ptr failure_;
};

class PoolThread : public QThread {
public:
    PoolThread(const std::vector<Item>& items, int size, const PoolOptions& options, Handoff& handoff)
        : items_(items)
        , size_(size)
        , options_(options)
        , handoff_(handoff)
    {
    }

protected:
    void run() override
    {
        std::exception_ptr error;
        try {
            // The pool is made and destroyed within this statement, so its processes, timer and
            // loop live on this thread and the workers are ended before finished is set.
            Pool(items_, size_, options_, handoff_).run();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard g(handoff_.lock);
            handoff_.error = error;
            handoff_.finished = true;
        }
        handoff_.changed.notify_one();
    }

private:
    const std::vector<Item>& items_;
    int size_;
    const PoolOptions& options_;
    Handoff& handoff_;
};

int default_workers()
{
    const int cpus = QThread::idealThreadCount();
    // Leaves one processor free but gives at least one worker: 8 processors give 7, and an unknown
    // count is taken as 2 and gives 1.
    return std::max(1, (cpus > 0 ? cpus : 2) - 1);
}

} // namespace

void prepare_documents(const std::vector<Item>& items, std::optional<int> workers, const Progress& progress,
                       const PageSink& page_sink, const DocumentSink& sink, const PoolOptions& pool)
{
    const int total = int(items.size());
    if (total == 0)
        return;
    const int wanted = workers.value_or(default_workers());
    auto hand_over = [&](std::size_t item, PreparedDocument&& doc) {
        // Pages go out before their document, which then arrives with an empty list, the same
        // order as with the pool.
        if (page_sink)
            for (PreparedPage& p : std::exchange(doc.pages, {}))
                page_sink(item, std::move(p));
        sink(std::move(doc));
    };
    if (pool.program.isEmpty()) {
        for (int i = 0; i < total; ++i) {
            hand_over(std::size_t(i), prepare_document(items[std::size_t(i)].first, items[std::size_t(i)].second));
            if (progress)
                progress(i + 1, total);
        }
        return;
    }
    // Untrusted decoding never runs in this process, even for one document.
    // The workers are driven by an event loop of their own thread; this
    // thread takes pages and documents in order and reports between them.
    Handoff handoff;
    handoff.streaming = bool(page_sink);
    // No more workers than documents: 3 items with 7 wanted start 3, and a wanted 0 still starts
    // 1.
    PoolThread thread(items, std::clamp(wanted, 1, total), pool, handoff);
    thread.start();
    int done = 0;
    try {
        for (;;) {
            std::unique_lock g(handoff.lock);
            handoff.changed.wait(g, [&] { return !handoff.ready.empty() || handoff.finished; });
            // The queue is tested first, so events pushed before the thread finished are still
            // delivered.
            if (handoff.ready.empty())
                break;
            Handoff::Event e = std::move(handoff.ready.front());
            handoff.ready.pop_front();
            // The sinks run without the lock, so a slow one does not hold up the pool thread.
            g.unlock();
            if (e.page) {
                page_sink(e.item, std::move(*e.page));
                continue;
            }
            sink(std::move(*e.document));
            if (progress)
                progress(++done, total);
        }
    } catch (...) {
        // A sink or progress callback threw. The thread still uses locals of this call, so it must
        // be stopped and waited for before the exception leaves.
        handoff.stop = true;
        thread.wait();
        throw;
    }
    thread.wait();
    // Reported last: documents handed over before the pool failed have already reached the sink.
    if (handoff.error)
        std::rethrow_exception(handoff.error);
}

void prepare_documents(const std::vector<Item>& items, std::optional<int> workers, const Progress& progress,
                       const DocumentSink& sink, const PoolOptions& pool)
{
    // An empty page sink turns streaming off, and the pages stay inside their documents.
    prepare_documents(items, workers, progress, PageSink{}, sink, pool);
}

std::vector<PreparedDocument> prepare_documents(const std::vector<Item>& items, std::optional<int> workers,
                                                const Progress& progress, const PoolOptions& pool)
{
    std::vector<PreparedDocument> out;
    out.reserve(items.size());
    prepare_documents(items, workers, progress, [&](PreparedDocument&& d) { out.push_back(std::move(d)); }, pool);
    return out;
}

} // namespace verdolina::pages
