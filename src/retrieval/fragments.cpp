/*
 * Cuts a document's text into fragments that stay within one page, and turns text into normalised
 * search terms. chunk_document() drives the cutting: split_pages() divides the text at its page
 * marks, chunk_text() packs the paragraphs of one page up to the size limit, and _hard_split()
 * breaks a paragraph that exceeds it. On the search side terms() lowers the text, drops stop words
 * and passes what remains through lemma(), whose memo is the one state that changes between calls.
 * Index and query have to use the same terms(), or their words would not meet.
 */
#include "retrieval/fragments.h"

#include "anon/morph.h"
#include "anon/morph_lru.h"
#include "util/regex.h"
#include "util/text.h"

#include <QSet>
#include <limits>

namespace verdolina::retrieval {

namespace {

// A mark counts only when it starts a line and nothing but space follows it, so "[стр. 5]" quoted
// inside a sentence does not open a page.
const util::Regex& page_re()
{
    static const util::Regex re(
        QStringLiteral("^\\[стр\\. (\\d+)\\]") + util::SPACE_CLASS + QStringLiteral("*$"), util::Regex::MultiLine);
    return re;
}

// A hyphen is no part of a word: "купли-продажи" gives two terms. The letter ё lies outside the
// а-я range in Unicode and has to be named.
const util::Regex& word_re()
{
    static const util::Regex re(QStringLiteral("[0-9a-zа-яё]+"), util::Regex::CaseInsensitive);
    return re;
}

// The lookbehind leaves the punctuation mark with the sentence it ends; only the space after it is
// consumed by the split.
const util::Regex& sentence_gap_re()
{
    static const util::Regex re(QStringLiteral("(?<=[.!?;])") + util::SPACE_CLASS + QStringLiteral("+"));
    return re;
}

const util::Regex& line_gap_re()
{
    static const util::Regex re(QStringLiteral("\\n") + util::SPACE_CLASS + QStringLiteral("*\\n|\\n"));
    return re;
}

const util::Regex& cyrillic_re()
{
    static const util::Regex re(QStringLiteral("[а-яё]"));
    return re;
}

// Spelled with е throughout ("еще", "ее"), because terms_with() replaces ё before it looks a word
// up. A new entry must be lower-case and without ё, or it would not match there.
const QSet<QString>& stopwords()
{
    static const QSet<QString> words = [] {
        static const char* const list[] = { "а", "без", "более", "больше", "будет", "будто", "бы", "был", "была",
            "были", "было", "быть", "в", "вам", "вас", "вдруг", "ведь", "весь", "во", "вот", "впрочем", "все", "всегда",
            "всего", "всех", "всю", "вы", "г", "где", "да", "даже", "два", "для", "до", "другой", "его", "ее", "ей",
            "ему", "если", "есть", "еще", "ж", "же", "за", "зачем", "здесь", "и", "из", "или", "им", "иногда", "их",
            "к", "как", "какая", "какой", "когда", "конечно", "который", "кто", "куда", "ли", "либо", "лучше", "между",
            "меня", "мне", "много", "может", "можно", "мой", "моя", "мы", "на", "над", "надо", "наконец", "нас", "не",
            "него", "нее", "ней", "нельзя", "нет", "ни", "нибудь", "никогда", "ним", "них", "ничего", "но", "ну", "о",
            "об", "один", "он", "она", "они", "опять", "от", "п", "перед", "по", "под", "после", "потом", "потому",
            "почти", "при", "про", "раз", "разве", "с", "сам", "свою", "себе", "себя", "сейчас", "со", "совсем", "ст",
            "так", "также", "такой", "там", "тебя", "тем", "теперь", "то", "тогда", "того", "тоже", "только", "том",
            "тот", "три", "тут", "ты", "у", "уж", "уже", "хорошо", "хоть", "ч", "чего", "чем", "через", "что", "чтоб",
            "чтобы", "чуть", "эти", "это", "этого", "этой", "этом", "этот", "эту", "я" };
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QString::fromUtf8(w));
        return s;
    }();
    return words;
}

QString yo_to_ye(QString s)
{
    return s.replace(u'ё', u'е');
}

bool is_blank(const QString& s)
{
    return util::strip(s).isEmpty();
}

bool all_digits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// The page number of a mark, each digit read by its value; nothing for a
// number outside 1..2^31-1, which then is no mark at all.
std::optional<int> page_number(const QString& digits)
{
    std::int64_t n = 0;
    for (char32_t c : digits.toUcs4()) {
        // The limit is tested after every digit, so n stays far below the 64-bit range however
        // long the run of digits is.
        n = n * 10 + QChar::digitValue(c);
        if (n > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (n < 1)
        return std::nullopt;
    return static_cast<int>(n);
}

anon::LruMemo<QString, QString>& lemma_memo()
{
    static anon::LruMemo<QString, QString> memo(200000);
    return memo;
}

} // namespace

int Fragment::tokens() const
{
    // ceil(n / 3.5) in exact integer arithmetic.
    const qsizetype n = util::code_points(text);
    // 3.5 is 7/2, so the quotient is 2n/7, and adding 6 rounds it up: 8 code points give 22 / 7 =
    // 3, and a full 2400 give 4806 / 7 = 686.
    return static_cast<int>((2 * n + 6) / 7);
}

QString Fragment::label() const
{
    if (page && *page != 0)
        return u'«' + name + QStringLiteral("», стр. ") + QString::number(*page);
    return u'«' + name + u'»';
}

bool is_stopword(const QString& word)
{
    return stopwords().contains(word);
}

namespace detail {

QString lemma_uncached(const QString& word, const std::function<const anon::MorphAnalyzer&()>& analyzer)
{
    // Numbers and Latin words return before the analyser is asked for, so they do not depend on
    // its dictionary.
    if (all_digits(word) || !cyrillic_re().contains(word))
        return word;
    try {
        const auto parses = analyzer().parse(word);
        if (parses.empty())
            return word;
        // The first parse is taken as the word's form. A normal form may bring ё back, which would
        // miss both the stop list and terms spelled with е.
        return yo_to_ye(parses.front().normal_form);
    } catch (const std::exception&) {
        // A missing dictionary leaves the search working on the words as written.
        return word;
    }
}

// Terms come out in text order with repeats kept, since build_index() counts them for term
// frequency.
QStringList terms_with(const QString& text, const std::function<QString(const QString&)>& lemmatize)
{
    QStringList out;
    const QString low = yo_to_ye(util::lower(text));
    for (const auto& m : word_re().find_all(low)) {
        const QString word = m.group(0);
        if (is_stopword(word))
            continue;
        // A single letter is dropped but a single digit stays, so "статья 5" keeps its number.
        if (util::code_points(word) < 2 && !all_digits(word))
            continue;
        QString norm = lemmatize(word);
        // Checked again because an inflected form can be absent from the list while its normal
        // form is on it: "которого" passes the first test, "который" does not pass this one.
        if (is_stopword(norm))
            continue;
        out.append(std::move(norm));
    }
    return out;
}

} // namespace detail

QString lemma(const QString& word)
{
    return lemma_memo().get(word, [](const QString& w) { return detail::lemma_uncached(w, anon::morph); });
}

QStringList terms(const QString& text)
{
    return detail::terms_with(text, lemma);
}

// A page runs from the end of its mark to the start of the next accepted one. Text before the
// first mark is kept without a page number, and blank pages yield nothing. A mark whose number
// page_number() refuses does not split and stays in the surrounding text.
std::vector<PageText> split_pages(const QString& text, std::optional<std::int64_t> pages)
{
    struct Mark {
        qsizetype start, end;
        int page;
    };
    std::vector<Mark> marks;
    for (const auto& m : page_re().find_all(text))
        if (auto n = page_number(m.group(1)))
            marks.push_back({ m.start(), m.end(), *n });

    std::vector<PageText> out;
    if (marks.empty()) {
        if (is_blank(text))
            return out;
        // Without marks the page is known only when the document has exactly one.
        out.push_back({ pages == 1 ? std::optional<int>(1) : std::nullopt, text });
        return out;
    }
    const QString before = text.left(marks.front().start);
    if (!is_blank(before))
        out.push_back({ std::nullopt, before });
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const qsizetype end = i + 1 < marks.size() ? marks[i + 1].start : text.size();
        QString body = text.mid(marks[i].end, end - marks[i].end);
        if (!is_blank(body))
            out.push_back({ marks[i].page, std::move(body) });
    }
    return out;
}

// Sentences are joined by one space while they fit. With size 10, sentences of 5, 5 and 3 code
// points give two parts: 5 + 1 + 5 exceeds 10, then 5 + 1 + 3 = 9 fits. `size` must be positive,
// as the cutting loop shortens the sentence by that much on each pass.
QStringList _hard_split(const QString& para, int size)
{
    QStringList parts;
    QString cur;
    for (QString sent : sentence_gap_re().split(para)) {
        while (util::code_points(sent) > size) {
            // What was gathered earlier goes out before the cut pieces, which keeps the parts in
            // text order.
            if (!cur.isEmpty()) {
                parts.append(cur);
                cur.clear();
            }
            parts.append(util::left_code_points(sent, size));
            // The cut is placed by code point, not by QChar, so a surrogate pair is not torn
            // apart. The remainder goes on as an ordinary sentence and may be joined by the next.
            sent = sent.mid(util::index_of_code_point(sent, size));
        }
        if (!cur.isEmpty() && util::code_points(cur) + 1 + util::code_points(sent) > size) {
            parts.append(cur);
            cur = sent;
        } else {
            cur = cur.isEmpty() ? sent : cur + u' ' + sent;
        }
    }
    if (!cur.isEmpty())
        parts.append(cur);
    return parts;
}

QStringList chunk_text(const QString& text, int size)
{
    QStringList pieces;
    for (const QString& raw : line_gap_re().split(text)) {
        const QString para = util::strip(raw);
        if (para.isEmpty())
            continue;
        if (util::code_points(para) > size)
            pieces.append(_hard_split(para, size));
        else
            pieces.append(para);
    }
    QStringList chunks, cur;
    qsizetype n = 0;
    for (const QString& piece : pieces) {
        const qsizetype len = util::code_points(piece);
        // n includes a newline after each piece, the last one too. A chunk of several pieces
        // therefore holds at most size - 1 code points, while a lone piece may fill `size`.
        if (!cur.isEmpty() && n + len + 1 > size) {
            chunks.append(cur.join(u'\n'));
            cur.clear();
            n = 0;
        }
        cur.append(piece);
        n += len + 1;
    }
    if (!cur.isEmpty())
        chunks.append(cur.join(u'\n'));
    return chunks;
}

std::vector<Fragment> chunk_document(
    std::int64_t document_id, const QString& name, const QString& text, std::optional<std::int64_t> pages, int size)
{
    std::vector<Fragment> out;
    for (const auto& pt : split_pages(text, pages))
        for (const QString& chunk : chunk_text(pt.text, size))
            out.push_back({ document_id, name, pt.page, chunk, static_cast<int>(out.size()), 0.0 });
    return out;
}

} // namespace verdolina::retrieval
