#pragma once
// Files into prepared documents. One document never fails as a whole: every
// failure becomes its Russian error text. A list of documents is prepared by
// worker processes of the program itself ("--page-worker"), so a file that
// crashes or hangs a decoder costs only that document: the worker is ended
// and replaced, the rest goes on.
#include "pages/page_model.h"
#include "util/error.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::pages {

// (full path on disk, path relative to the case folder)
using Item = std::pair<QString, QString>;
using Progress = std::function<void(int done, int total)>;
using DocumentSink = std::function<void(PreparedDocument&&)>;
// Pages handed over one by one, by item number, in order: every page of an
// item comes before its document, which then carries no pages. When that
// document carries an error, the pages already handed over for it are void.
using PageSink = std::function<void(std::size_t item, PreparedPage&&)>;

// The pool itself failed: a worker that cannot be started.
class PoolError : public verdolina::Error {
public:
    using verdolina::Error::Error;
    const char* type_name() const noexcept override { return "PoolError"; }
};

struct PoolOptions {
    QString program; // the worker executable; empty prepares in the calling thread
    QStringList arguments;
    // A worker that finishes no page of its document for this long is ended
    // and the document gets its error.
    std::chrono::milliseconds document_limit = std::chrono::minutes(10);
};

// This program started with "--page-worker", when a Qt application exists;
// otherwise in-thread preparation.
PoolOptions default_pool();

// Never throws for a failure of the file or of a reader.
PreparedDocument prepare_document(const QString& path, const QString& rel);
// The same without the log line; `failure` gets the failure's type name when
// preparation failed other than as unsupported.
PreparedDocument prepare_document_quiet(const QString& path, const QString& rel, QString& failure);
std::vector<PreparedPage> _embedded_pages(const QString& rel, int start, const std::vector<QByteArray>& pictures);

// One document per item, in item order. With a sink each document is handed
// over as soon as it and all before it are done, and nothing is kept.
std::vector<PreparedDocument> prepare_documents(const std::vector<Item>& items, std::optional<int> workers = std::nullopt,
                                                const Progress& progress = {}, const PoolOptions& pool = default_pool());
void prepare_documents(const std::vector<Item>& items, std::optional<int> workers, const Progress& progress,
                       const DocumentSink& sink, const PoolOptions& pool);
void prepare_documents(const std::vector<Item>& items, std::optional<int> workers, const Progress& progress,
                       const PageSink& pages, const DocumentSink& sink, const PoolOptions& pool);

// The worker's side: jobs from `in`, documents to `out` (a PDF's pages as
// each is made), until `in` ends. Both are put in binary mode on Windows.
using Preparer = std::function<PreparedDocument(const QString& path, const QString& rel, QString& failure)>;
int run_worker(std::FILE* in = stdin, std::FILE* out = stdout, const Preparer& prepare = prepare_document_quiet);

} // namespace verdolina::pages
