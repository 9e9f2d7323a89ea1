#pragma once
// Proposed contract edits as Word tracked changes: each clause's current
// wording is found in the document's visible text (however the model spaced,
// quoted, shortened or anonymised it), wrapped in w:del and followed by a
// w:ins of the proposed wording with a review comment; new clauses are
// appended as inserted paragraphs; then w:trackRevisions is switched on.
// Everything works on the libxml2 tree of the main part through the DOCX
// layer and keeps no state between calls: the (run, token, offset) triples
// of the paragraph model never outlive one apply_changes.
//
// Also here: a plain DOCX from recognised page texts, and read-only views of
// a redlined file (accepted and rejected text, a structural check, counts).
#include "docx/document.h"
#include "util/regex.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace verdolina::docx {

inline const QString AUTHOR = QStringLiteral("Вердолина");
inline const QString INITIALS = QStringLiteral("ВЛ");
inline constexpr int MIN_WILDCARD_LITERAL = 12;
inline constexpr double FUZZY_RATIO = 0.82;

// One proposed edit, or one clause to append (current empty).
struct Change {
    Change() = default;
    Change(QString current_, QString proposed_, std::optional<QString> pattern_ = {},
        std::optional<QString> comment_ = {}, QString label_ = {})
        : current(std::move(current_))
        , proposed(std::move(proposed_))
        , pattern(std::move(pattern_))
        , comment(std::move(comment_))
        , label(std::move(label_))
    {
    }
    friend bool operator==(const Change&, const Change&) = default;

    QString current; // the clause as it stands, personal data restored
    QString proposed; // blank: a pure deletion
    std::optional<QString> pattern; // `current` anonymised, with placeholders
    std::optional<QString> comment; // lines separated by line feeds
    QString label; // the caller's name for the clause; never read here
    std::optional<QString> how; // "exact", "wildcard" or "fuzzy", set on applying
};

// The outcome on one document. The lists point at the caller's own records,
// so the caller tells by identity which of its edits landed.
struct RedlineResult {
    std::optional<std::filesystem::path> path;
    std::vector<Change*> applied;
    std::vector<Change*> not_found;
    std::vector<Change*> inserted;
};

struct RedlineOptions {
    QString author = AUTHOR;
    // Stamped unchanged on every revision; none is now, in UTC.
    std::optional<QDateTime> when;
    std::span<Change> additions;
    std::optional<QString> additions_heading;
};

// Errors of the tree or of matching (util::RegexError on a match limit)
// reach the caller; what was written so far stays in `doc`.
RedlineResult apply_changes(Document& doc, std::span<Change> changes, const RedlineOptions& options = {});

// apply_changes, then the document written to a temporary sibling of
// `out_path` that replaces it (the folders above are made). An `out_path`
// that is the same file as `src` is refused with DocxError before anything
// is written.
RedlineResult save_redline(Document& doc, std::span<Change> changes, const std::filesystem::path& out_path,
    const RedlineOptions& options = {});
RedlineResult redline_docx(const std::filesystem::path& src, std::span<Change> changes,
    const std::filesystem::path& out_path, const RedlineOptions& options = {});

// "выходной файл совпадает с исходным документом".
extern const QString kRedlineSameFile;

// A plain DOCX, one paragraph per line, a page break between pages, Normal
// in Times New Roman 12 pt.
Document document_from_text(const std::vector<std::optional<QString>>& pages);

// Read-only views of a file; they never change it.
QString accepted_text(const std::filesystem::path& path);
QString rejected_text(const std::filesystem::path& path);
// Russian problem texts; empty when the file passed.
QStringList validate_docx(const std::filesystem::path& path);
// "ins", "del", "comments".
std::map<std::string, std::int64_t> revision_counts(const std::filesystem::path& path);

// The pieces, open to the tests and to the benchmarks.
namespace redline {

// The 29 white-space code points that every test of the writer uses.
bool is_ws(char32_t c);

// One character of a paragraph: the run, the token element inside it and
// the offset in the token's text; a null run is a sentinel.
struct CharEntry {
    xmlNode* run = nullptr;
    xmlNode* tok = nullptr;
    int k = 0;
    bool sentinel() const { return run == nullptr; }
};

struct Para {
    explicit Para(xmlNode* p);
    void rebuild();
    xmlNode* p;
    std::vector<CharEntry> chars;
    QString text;
};

std::vector<xmlNode*> paragraphs(xmlNode* root);
bool in_track(const xmlNode* n);
xmlNode* owner_p(const xmlNode* n);
std::vector<std::pair<xmlNode*, QString>> run_tokens(xmlNode* r);

struct Normalized {
    QString text;
    std::vector<int> map;
};
Normalized normalize(const QString& s);
QString norm(const QString& s);

struct Pos {
    int para = 0;
    int ch = 0;
    friend bool operator==(Pos, Pos) = default;
};

struct Hay {
    std::vector<Para>* paras = nullptr;
    QString text;
    std::vector<Pos> pos;
    std::vector<bool> wstart;
    std::vector<bool> wend;
    // Not part of the text: where each paragraph starts in it, and the
    // number of sentinels before each position, so a span is checked in O(1).
    std::vector<int> starts;
    std::vector<int> sentinels_before;
};
Hay build_hay(std::vector<Para>& paras);
bool crosses_sentinel(const Hay& hay, qsizetype s, qsizetype e);
qsizetype flat_to_hay(const QString& text, qsizetype i);

struct Wild {
    std::optional<util::Regex> core; // none: the expression is empty
    std::optional<int> lead;
    std::optional<int> trail;
    bool to_para_end = false;
    // The length of the real values an outer placeholder gap stands for
    // (0: not known). A widening shorter than that, with the paragraph going
    // on, would leave part of those values in the contract.
    int lead_values = 0;
    int trail_values = 0;
};

struct Found {
    qsizetype start = 0;
    qsizetype end = 0;
    QString how;
};

std::optional<Found> find(const Hay& hay, const Change& change);
std::optional<Wild> wildcard(const Change& change);
std::optional<std::pair<qsizetype, qsizetype>> extend(const Hay& hay, qsizetype s, qsizetype e, const Wild& w);
// Whether the widened span [s, e) of the match [ms, me) takes in the whole
// of the values its outer gaps stand for.
bool covers_values(const Hay& hay, qsizetype ms, qsizetype me, qsizetype s, qsizetype e, const Wild& w);
// The fuzzy stage counts its work (positions of the similarity measure
// visited); past `work` it stops comparing and the paragraphs compared so far
// decide, so a huge wording against huge paragraphs stays bounded.
inline constexpr std::int64_t kFuzzyWork = 60'000'000;
std::optional<Found> fuzzy(const Hay& hay, const Change& change, std::int64_t work = kFuzzyWork);

// Ratcliff/Obershelp over code points, no junk.
double ratio(const std::u32string& a, const std::u32string& b);
// The same within a work budget, which it lowers; an exhausted budget
// gives a ratio of the blocks found so far.
double ratio(const std::u32string& a, const std::u32string& b, std::int64_t& budget);
double quick_ratio(const std::u32string& a, const std::u32string& b);

class Ids {
public:
    explicit Ids(const xmlNode* root);
    QString next();
    std::int64_t n = 0;
};

struct Ctx {
    Ctx(Document& doc, QString author, QString when, QDateTime moment);
    // A new detached w:ins or w:del with w:id, w:author and w:date.
    xmlNode* track(const char* tag);
    Document* doc;
    QString author;
    QString when;
    QDateTime moment;
    Ids ids;
};

xmlNode* split_run(xmlNode* run, xmlNode* tok, int offset);
std::vector<xmlNode*> isolate(Para& para, int start, int end);
void to_deleted(xmlNode* run);
xmlNode* make_run(xmlDoc* doc, const QString& text, const xmlNode* rpr);
void mark_paragraph(xmlNode* p, Ctx& ctx, const char* kind);
void add_comment(Ctx& ctx, xmlNode* first, xmlNode* last, const QString& text);
void apply(Ctx& ctx, const Hay& hay, qsizetype s, qsizetype e, const Change& change);
void enable_tracking(Document& doc);
// Paragraph lines of the body as after accepting ("accept") or rejecting.
QStringList texts(xmlNode* root, const QString& mode);

} // namespace redline

} // namespace verdolina::docx
