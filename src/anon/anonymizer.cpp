#include "anon/anonymizer.h"
#include "anon/detect_common.h"

#include "anon/morph.h"
#include "anon/names.h"
#include "util/regex.h"
#include "util/text.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace verdolina::anon {

namespace {

const QString kManualSource = QStringLiteral("manual");

// A word character for the "never inside a word" edges of a search: a letter
// or a digit. An underscore is a form's blank, and a value written on it
// («__Петров Иван__») is met again there.
const QString kNotAfterWord = QStringLiteral("(?<![\\p{L}\\p{N}])");
const QString kNotBeforeWord = QStringLiteral("(?![\\p{L}\\p{N}])");

Span make_span(const QString& text, qsizetype s, qsizetype e, const QString& category, const QString& source)
{
    return Span { s, e, category, text.mid(s, e - s), source };
}

QString trimmed_lower(const QString& s)
{
    return util::lower(util::strip(s));
}

// `items` in the order of `before`, stably. What is in that order already, as
// the choice of spans leaves them, is not moved: a sort by merging would copy
// every item of a long text through a buffer as large as all of them.
template<class T, class Before> void stable_sort_unless_sorted(std::vector<T>& items, Before before)
{
    if (!std::is_sorted(items.begin(), items.end(), before))
        std::stable_sort(items.begin(), items.end(), before);
}

// The indices of the spans that are the first to stand where they stand as
// what they are (start, end, category), ascending. The spans are sorted by
// place, not hashed: a long text has hundreds of thousands of them, and a
// table of them all is read at random.
std::vector<std::size_t> first_of_each_place(const std::vector<Span>& spans)
{
    std::vector<std::size_t> order(spans.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const auto place = [&spans](std::size_t k) { return std::make_pair(spans[k].start, spans[k].end); };
    stable_sort_unless_sorted(order, [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    std::vector<std::size_t> out;
    out.reserve(spans.size());
    for (std::size_t g = 0; g < order.size();) {
        // One place: its spans in their order, each kept unless an earlier
        // one has its category.
        std::size_t h = g + 1;
        while (h < order.size() && place(order[h]) == place(order[g]))
            ++h;
        for (std::size_t i = g; i < h; ++i) {
            bool repeated = false;
            for (std::size_t j = g; j < i && !repeated; ++j)
                repeated = spans[order[j]].category == spans[order[i]].category;
            if (!repeated)
                out.push_back(order[i]);
        }
        g = h;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a span overlaps the chosen ones or those added since, which
// overlap nothing: the chosen by start with the farthest end up to each,
// the added in a map, so that each test is a lookup, not a pass over all.
class ChosenPlaces {
public:
    explicit ChosenPlaces(const std::vector<Span>& chosen)
    {
        for (const Span& c : chosen)
            reach_.emplace_back(c.start, c.end);
        std::sort(reach_.begin(), reach_.end());
        for (std::size_t k = 1; k < reach_.size(); ++k)
            reach_[k].second = std::max(reach_[k].second, reach_[k - 1].second);
    }
    bool overlaps(const Span& s) const
    {
        const auto below = std::lower_bound(reach_.begin(), reach_.end(), std::make_pair(s.end, qsizetype { -1 }));
        if (below != reach_.begin() && (below - 1)->second > s.start)
            return true;
        const auto next = added_.lower_bound(s.end);
        return next != added_.begin() && std::prev(next)->second > s.start;
    }
    void add(const Span& s) { added_.emplace(s.start, s.end); }

private:
    std::vector<std::pair<qsizetype, qsizetype>> reach_; // (start, farthest end up to it)
    std::map<qsizetype, qsizetype> added_; // start -> end
};

// The placeholder's mark of a reading's grammatical case; none for the
// nominative and for any case the table lacks.
QString case_mark(const QString& grammatical_case)
{
    const auto& marks = CASE_TO_RU();
    const auto it = marks.find(grammatical_case);
    return it == marks.end() ? QString() : it->second.value_or(QString());
}

// A mention that reads as a short given name alone («Саша», «Сашей»): the
// full given names it stands for; empty for any other.
QStringList full_names_for(const QString& value)
{
    // One word of at most eight letters («Наташей»): the other mentions are
    // turned away before they are read.
    if (value.size() > 8 || value.contains(u' ') || value.contains(u'.'))
        return {};
    static const std::map<QString, QStringList> table = [] {
        std::map<QString, QStringList> t;
        const std::pair<const char*, const char*> pairs[] = { { "Саша", "Александр Александра" },
            { "Шура", "Александр Александра" }, { "Женя", "Евгений Евгения" }, { "Дима", "Дмитрий" },
            { "Миша", "Михаил" }, { "Коля", "Николай" }, { "Серёжа", "Сергей" }, { "Сережа", "Сергей" },
            { "Лёша", "Алексей" }, { "Леша", "Алексей" }, { "Вова", "Владимир" }, { "Володя", "Владимир" },
            { "Петя", "Пётр Петр" }, { "Ваня", "Иван" }, { "Паша", "Павел" }, { "Костя", "Константин" },
            { "Толя", "Анатолий" }, { "Юра", "Юрий" }, { "Витя", "Виктор" }, { "Гена", "Геннадий" },
            { "Лена", "Елена" }, { "Таня", "Татьяна" }, { "Наташа", "Наталья Наталия" }, { "Маша", "Мария" },
            { "Оля", "Ольга" }, { "Катя", "Екатерина" }, { "Света", "Светлана" }, { "Аня", "Анна" }, { "Ира", "Ирина" },
            { "Люда", "Людмила" }, { "Галя", "Галина" }, { "Надя", "Надежда" }, { "Даша", "Дарья" },
            { "Настя", "Анастасия" }, { "Юля", "Юлия" }, { "Ксюша", "Ксения" } };
        for (const auto& [short_name, full] : pairs)
            t[QString::fromUtf8(short_name)] = QString::fromUtf8(full).split(u' ');
        return t;
    }();
    const auto shared = readings_of(value);
    const std::vector<PersonName>& rs = *shared;
    if (rs.empty() || !rs[0].name || rs[0].surname || rs[0].patronymic || rs[0].name_initial || rs[0].patr_initial)
        return {};
    const auto it = table.find(*rs[0].name);
    return it == table.end() ? QStringList() : it->second;
}

// --- addresses laid out in columns ------------------------------------------

// A line's piece that belongs to one column: [start, end) in the text.
struct Piece {
    qsizetype start;
    qsizetype end;
};

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == u'\r';
}

using detect::is_bar;

// What the line [a, …) is to a table, read over its first kLongest
// characters: a rule of dashes crossed with pluses or bars
// («---+------+-----», «+----+----+»), a row with a bar, or neither.
enum class TableLine { None, Row, Rule };

TableLine table_line(const QString& text, qsizetype a)
{
    constexpr qsizetype kLongest = 400;
    int dashes = 0, crosses = 0, others = 0;
    for (qsizetype k = a; k < text.size() && k - a < kLongest && text.at(k) != u'\n' && text.at(k) != u'\r'; ++k) {
        const QChar c = text.at(k);
        if (c == u'-' || c == u'=' || c == QChar(0x2500))
            ++dashes;
        else if (c == u'+' || is_bar(c) || c == QChar(0x253C))
            ++crosses;
        else if (!blank(c))
            ++others;
    }
    if (others == 0 && dashes >= 3 && crosses > 0)
        return TableLine::Rule;
    return crosses > 0 ? TableLine::Row : TableLine::None;
}

// The start of the line above the one that starts at `a`, or -1.
qsizetype line_above(const QString& text, qsizetype a)
{
    constexpr qsizetype kLongest = 400;
    if (a == 0)
        return -1;
    qsizetype k = a - 1;
    while (k > 0 && a - k < kLongest && text.at(k - 1) != u'\n')
        --k;
    return k;
}

// Whether `at` stands in a table's header: its first row, a rule under it,
// no row above it but a top rule («| Владелец | Голов |» over
// «---+------+-----»). Its cells are captions, no values; a row of data
// ruled off in a grid has rows above it.
bool in_table_header(const QString& text, qsizetype at)
{
    constexpr qsizetype kLongest = 400;
    qsizetype a = at;
    while (a > 0 && at - a < kLongest && text.at(a - 1) != u'\n')
        --a;
    if (table_line(text, a) != TableLine::Row)
        return false;
    qsizetype b = at;
    while (b < text.size() && b - a < kLongest && text.at(b) != u'\n')
        ++b;
    if (b >= text.size() || text.at(b) != u'\n' || table_line(text, b + 1) != TableLine::Rule)
        return false;
    qsizetype up = line_above(text, a);
    if (up >= 0 && table_line(text, up) == TableLine::Rule)
        up = line_above(text, up);
    return up < 0 || table_line(text, up) == TableLine::None;
}

// The piece [start, end) without the blanks around it.
Piece trimmed(const QString& text, qsizetype start, qsizetype end)
{
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return { start, end };
}

// The lines of a text, [start, end) each, without their line breaks.
std::vector<Piece> lines_of(const QString& text)
{
    std::vector<Piece> out;
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        out.push_back({ at, end });
        at = end + 1;
    }
    return out;
}

// The cells of a table's line opening with a bar: the pieces between its
// bars; none for another line. In a table drawn without its outer bars
// (`bordered` false: «41 | Евдокимова О. П. | …») every piece the bars part
// is a cell, the first and the last too, so a row that goes on under the
// one above («   |  | корп. 6, кв. 41 |») opens with its empty cell.
std::vector<Piece> cells_of(const QString& text, const Piece& line, bool bordered = true)
{
    std::vector<Piece> out;
    qsizetype i = line.start;
    while (i < line.end && blank(text.at(i)))
        ++i;
    if (!bordered) {
        qsizetype from = line.start;
        for (qsizetype j = line.start; j < line.end && out.size() < 64; ++j)
            if (is_bar(text.at(j))) {
                out.push_back(trimmed(text, from, j));
                from = j + 1;
            }
        if (out.empty())
            return out;
        out.push_back(trimmed(text, from, line.end));
        return out;
    }
    if (i >= line.end || !is_bar(text.at(i)))
        return out;
    for (qsizetype from = i + 1, j = i + 1; j < line.end && out.size() < 64; ++j)
        if (is_bar(text.at(j))) {
            out.push_back(trimmed(text, from, j));
            from = j + 1;
        }
    return out;
}

// Whether a line opens with a bar, after its blanks.
bool opens_with_bar(const QString& text, const Piece& line)
{
    qsizetype i = line.start;
    while (i < line.end && blank(text.at(i)))
        ++i;
    return i < line.end && is_bar(text.at(i));
}

// A line parted into two columns by a run of four blanks or more after its
// first words: the column where its right part begins (from the line's
// start), or -1; `left` and `right` its two parts. A line of its right part
// alone, indented so far, has an empty left part.
qsizetype split_line(const QString& text, const Piece& line, Piece& left, Piece& right)
{
    qsizetype i = line.start;
    while (i < line.end && blank(text.at(i)))
        ++i;
    if (i >= line.end)
        return -1;
    if (i - line.start >= 8) {
        left = { i, i };
        right = trimmed(text, i, line.end);
        return i - line.start;
    }
    for (qsizetype j = i; j < line.end; ++j) {
        if (!blank(text.at(j)))
            continue;
        qsizetype k = j;
        while (k < line.end && blank(text.at(k)))
            ++k;
        if (k - j >= 4 && k < line.end) {
            left = trimmed(text, i, j);
            right = trimmed(text, k, line.end);
            return k - line.start;
        }
        j = k;
    }
    left = trimmed(text, i, line.end);
    right = { line.end, line.end };
    return -1;
}

// A column's pieces joined by line breaks, and where each piece stands in
// that joined text; a piece that may not go on from the one above (an empty
// one, or a table row of its own) is parted from it by a blank line.
struct Column {
    QString text;
    std::vector<std::pair<qsizetype, Piece>> at; // (offset in `text`, piece)

    void add(const QString& source, const Piece& piece, bool goes_on)
    {
        if (!text.isEmpty())
            text += goes_on ? QStringLiteral("\n") : QStringLiteral("\n\n");
        at.emplace_back(text.size(), piece);
        text += QStringView(source).mid(piece.start, piece.end - piece.start);
    }
};

// Whether [end, start) of `text` holds a line break and, on the next line,
// the rest of a form's label wrapped in its own column: words in small
// letters with no colon, then the wide blanks before the value's column
// («Место жительства и (или)      614068, г. Пермь, ул. Данщина,⏎регистрации
// д. 5, кв. 47»). The label so wrapped is plainly unfinished on the first
// line (it ends on a conjunction or a preposition) or its rest opens with a
// conjunction, and the value goes on with its street or house, or after a
// lead alone closed by a comma, not with a settlement of another address. The value wrapped so goes on over the
// label's words as one; another label under the first («Место работы⏎
// должность») parts two values.
bool wrapped_label_between(const QString& text, qsizetype first, qsizetype end, qsizetype start)
{
    constexpr qsizetype kLongestLabel = 60;
    static const util::Regex goes_on_word(QStringLiteral(R"((?:^|\s)\(?(?:и|или|и/или|по|в|на|для|о|об)\)?$)"));
    static const util::Regex opens_with_conjunction(QStringLiteral(R"(^(?:и|или)\s)"));
    static const util::Regex house_or_street(QStringLiteral(
        R"(^(?:(?:ул|пр|пер|бул|наб|пл|мкр|корп|стр|кв|оф|пом|лит|уч|зд|вл)\.|д\.\s?\d|(?:дом|корпус|квартира|б-р|ш\.)\s))"));
    qsizetype line = first;
    while (line > 0 && first - line < kLongestLabel * 2 && text.at(line - 1) != u'\n')
        --line;
    const Piece left = trimmed(text, line, first);
    qsizetype i = end;
    while (i < start && blank(text.at(i)))
        ++i;
    if (i >= start || text.at(i) != u'\n')
        return false;
    ++i;
    while (i < start && blank(text.at(i)))
        ++i;
    if (i >= start || !text.at(i).isLower())
        return false;
    const qsizetype words = i;
    while (i < start && i - words <= kLongestLabel
        && (text.at(i).isLetter() || text.at(i) == u' ' || text.at(i) == u'(' || text.at(i) == u')'
            || text.at(i) == u'-' || text.at(i) == u','))
        ++i;
    qsizetype gap = i;
    while (gap > words && text.at(gap - 1) == u' ')
        --gap;
    static const util::Regex street_or_house(QStringLiteral(
        R"((?<!\w)(?:(?:ул|пр|пер|бул|наб|пл|мкр|корп|стр|кв|оф|пом|уч|зд|вл)\.|д\.\s?\d|улиц|пр-кт|проспект|дом\s))"));
    const bool lead_alone = end > first && text.at(end - 1) == u','
        && !street_or_house.contains(text.mid(first, end - first));
    if (i != start || i - gap < 4 || !(lead_alone || house_or_street.match_at(text.mid(start, 16), 0)))
        return false;
    return goes_on_word.contains(text.mid(left.start, left.end - left.start))
        || opens_with_conjunction.match_at(text.mid(words, gap - words) + u' ', 0);
}

// Whether a table's first cell is the rest of a row's label wrapped under
// it: words in small letters or a note in brackets, no figures.
bool wrapped_label_rest(const QString& text, const Piece& cell)
{
    constexpr qsizetype kLongest = 40;
    if (cell.end - cell.start > kLongest || !(text.at(cell.start).isLower() || text.at(cell.start) == u'('))
        return false;
    for (qsizetype k = cell.start; k < cell.end; ++k) {
        const QChar c = text.at(k);
        if (!(c.isLetter() || c == u' ' || c == u'(' || c == u')' || c == u'-' || c == u','))
            return false;
    }
    return true;
}

// Whether a piece is the country's name alone: «Российская Федерация»,
// «Россия», «РФ».
bool country_alone(QStringView piece)
{
    return piece == u"Российская Федерация" || piece == u"РОССИЙСКАЯ ФЕДЕРАЦИЯ" || piece == u"Россия" || piece == u"РОССИЯ"
        || piece == u"РФ";
}

// Whether a number found over a column's line break stands right after
// its own label on the same line («паспорт 57⏎23 № 142234», «тел. +7
// (914)⏎595-55-28», «СНИЛС 631-422-261⏎27»): a number read over the break
// after another number's sign («лицензия № 2841⏎620014, г. …») is none.
bool labelled_wrapped_number(QStringView before, const QString& category)
{
    static const util::Regex passport(
        QStringLiteral(R"((?:паспорт[а-я]{0,2}+|серия)[:.]?[ \x{a0}]{1,3}+(?:серия[ \x{a0}]{1,3}+)?$)"),
        util::Regex::CaseInsensitive);
    static const util::Regex snils(QStringLiteral(R"(СНИЛС[:.]?[ \x{a0}]{1,3}+$)"));
    static const util::Regex phone(
        QStringLiteral(R"((?<![а-яё])(?:тел\.?|телефон[а-я]{0,2}+|моб\.?)[:.]?[ \x{a0}]{1,3}+$)"),
        util::Regex::CaseInsensitive);
    const qsizetype line = before.lastIndexOf(u'\n') + 1;
    const QString tail = before.mid(std::max(line, before.size() - 24)).toString();
    const util::Regex& label = category == PASSPORT ? passport : category == SNILS ? snils : phone;
    return label.contains(tail);
}

// The addresses of a column that run over a line into the next piece, each
// piece of them an address of its own, as the text places them; pieces
// parted by a wrapped label's words only (`labels`) make one.
void column_addresses(
    const QString& source, const Column& column, std::vector<Span>& out, bool labels = false, bool offices = false)
{
    if (column.at.size() < 2)
        return;
    // The piece of the column that holds its offset `at`.
    const auto piece_at = [&column](qsizetype at) {
        auto it = std::upper_bound(column.at.begin(), column.at.end(), at,
            [](qsizetype a, const std::pair<qsizetype, Piece>& p) { return a < p.first; });
        return it == column.at.begin() ? column.at.end() : --it;
    };
    // The stretches of the text a span read in the column covers, one in
    // each piece it runs over, trimmed.
    const auto pieces_of = [&](const Span& sp) {
        std::vector<Piece> pieces;
        auto it = piece_at(sp.start);
        if (it == column.at.end())
            it = column.at.begin();
        for (; it != column.at.end() && it->first < sp.end; ++it) {
            const auto& [offset, piece] = *it;
            const qsizetype s = std::max(sp.start, offset);
            const qsizetype e = std::min(sp.end, offset + (piece.end - piece.start));
            if (s < e)
                pieces.push_back(trimmed(source, piece.start + (s - offset), piece.start + (e - offset)));
        }
        return pieces;
    };
    // A birth date alone in a cell under the person's full name in the row
    // going on above it («| Лукина Вера Петровна |⏎| | 12.05.1961 |»): the
    // person's; a year with «г.р.» so placed is read by its detector in the column.
    static const util::Regex date_under_name(QStringLiteral(
        R"((?<=[а-яё]ич|[а-яё]вна|[а-яё]чна|[ \x{a0}]оглы|[ \x{a0}]кызы)\n(\d{2}\.\d{2}\.(?:19|20)\d{2})(?=\n|$))"));
    static const util::Regex full_name_before(QStringLiteral(
        R"((?:^|\n)[А-ЯЁ][а-яё]{1,30}+(?:-[А-ЯЁ][а-яё]{1,30}+)?[ \x{a0}][А-ЯЁ][а-яё]{1,30}+[ \x{a0}][А-ЯЁ][а-яё]{1,30}+)"
        R"((?:[ \x{a0}](?:оглы|кызы))?$)"));
    // Or after the rest of that name wrapped into its cell of the row below
    // («| Лопес-Гарсия Мария |⏎| | Хавьеровна, 09.11.2021 |»).
    static const util::Regex rest_of_name(QStringLiteral(
        R"(^[А-ЯЁ][а-яё]{1,30}+(?:[ \x{a0}](?:оглы|кызы))?[ \x{a0}]{0,8}+,[ \x{a0}]{0,8}+$)"));
    const auto in_piece_under = [&](qsizetype s, qsizetype e) {
        const auto it = piece_at(s);
        if (it == column.at.end() || it->first < 2 || column.text.at(it->first - 1) != u'\n'
            || column.text.at(it->first - 2) == u'\n' || e > it->first + (it->second.end - it->second.start))
            return false;
        if (it->first != s && !rest_of_name.match_at(column.text.mid(it->first, s - it->first), 0))
            return false;
        const qsizetype at = it->second.start + (s - it->first);
        out.push_back(make_span(source, at, at + (e - s), BIRTHDATE, QStringLiteral("regex:30")));
        return true;
    };
    if (column.text.contains(u'.'))
        for (const auto& m : date_under_name.find_all(column.text)) {
            const qsizetype from = std::max<qsizetype>(0, m.start() - 100);
            if (full_name_before.contains(column.text.mid(from, m.start() - from)))
                in_piece_under(m.start(1), m.end(1));
        }
    // A word broken by a hyphen at a piece's end goes on in the piece below
    // («ул. Железнодорож-⏎ная, д. 9»): the column is read with it joined.
    const std::optional<JoinedText> joined = join_broken_words(column.text);
    std::vector<Span> read = find_regex_spans(joined ? joined->text : column.text);
    if (joined)
        for (Span& sp : read) {
            const qsizetype s = joined->at[static_cast<std::size_t>(sp.start)];
            const qsizetype e = sp.end > sp.start ? joined->at[static_cast<std::size_t>(sp.end - 1)] + 1 : s;
            sp = make_span(column.text, s, e, sp.category, sp.source);
        }
    // A passport's office and date read down the column over its lines
    // («выдан Отделом УФМС России по Сверд-⏎ловской обл. … 03.03.2013»),
    // each piece of them its own, as the text places them: the date right
    // after such an office too, and in a two-column block of text
    // (`offices`) an office alone under its label's line.
    // So is, in a table's column too, a paper's, a card's or a phone's
    // number wrapped down the column («паспорт 57⏎23 № 142234», «тел. +7
    // (914)⏎595-55-28»).
    // The addresses read in the column by their starts, each with the
    // furthest end up to it: a number inside one is the address's. A long
    // column is not read through for each number.
    std::vector<std::pair<qsizetype, qsizetype>> address_reach;
    for (const Span& a : read)
        if (a.category == ADDRESS)
            address_reach.emplace_back(a.start, a.end);
    std::sort(address_reach.begin(), address_reach.end());
    for (std::size_t i = 1; i < address_reach.size(); ++i)
        address_reach[i].second = std::max(address_reach[i].second, address_reach[i - 1].second);
    const auto in_address = [&address_reach](const Span& sp) {
        const auto it = std::lower_bound(address_reach.begin(), address_reach.end(), sp.end,
            [](const std::pair<qsizetype, qsizetype>& a, qsizetype end) { return a.first < end; });
        return it != address_reach.begin() && std::prev(it)->second > sp.start;
    };
    qsizetype office_end = -1;
    for (const Span& sp : read) {
        const bool number = sp.category == PASSPORT || sp.category == SNILS || sp.category == PHONE;
        const bool office = sp.category == MANUAL && sp.source == u"regex:12";
        if (!(number || office))
            continue;
        // In a table's column the office is a passport's whose word stands
        // just above it («паспорт 92 18 471025, выдан⏎МВД по …»), not another
        // paper's read as one («| 99 12 345678 |⏎| | выдано ГИБДД 7701 |»).
        constexpr qsizetype kPassportReach = 48;
        if (office && !offices
            && !QStringView(column.text)
                    .mid(std::max<qsizetype>(0, sp.start - kPassportReach),
                        std::min<qsizetype>(sp.start, kPassportReach))
                    .contains(u"паспорт", Qt::CaseInsensitive))
            continue;
        const bool over_lines = column.text.mid(sp.start, sp.end - sp.start).contains(u'\n');
        // A table's column has the number's label for its heading («СНИЛС»
        // over «112-233-445⏎95» in its cell).
        const auto labelled = [&] {
            if (offices)
                return labelled_wrapped_number(QStringView(column.text).left(sp.start), sp.category);
            const Piece& head = column.at.front().second;
            return column.at.front().first == 0 && sp.start > head.end - head.start
                && labelled_wrapped_number(source.mid(head.start, head.end - head.start) + u' ', sp.category);
        };
        if (number && (!over_lines || !labelled() || in_address(sp)))
            continue;
        const bool after_office = office_end >= 0 && sp.start >= office_end && sp.start - office_end <= 4
            && std::all_of(column.text.begin() + office_end, column.text.begin() + sp.start,
                [](QChar c) { return c == u' ' || c == u',' || c == u'\n'; });
        // An office under its label's line: beside the other column the
        // label reads nothing after it in the text.
        const bool under_label = offices && !number && sp.start > 0 && column.text.at(sp.start - 1) == u'\n';
        if (!over_lines && !after_office && !under_label)
            continue;
        if (!number)
            office_end = sp.end;
        for (Piece p : pieces_of(sp)) {
            // An office's word cut short keeps its dot («по Костр.⏎обл.»).
            if (!number && p.end < source.size() && source.at(p.end) == u'.' && source.at(p.end - 1).isLetter())
                ++p.end;
            // A year's word alone below its date is the next piece's
            // («19.08.2002⏎г. Воронеж, …»).
            const QStringView word = QStringView(source).mid(p.start, p.end - p.start);
            // An office's one word alone in a table's cell names its place
            // wherever that occurs («выдан МВД по Республике⏎Татарстан»).
            const bool place_word = !number && !offices
                && std::none_of(word.begin(), word.end(), [](QChar c) { return blank(c) || c.isDigit(); });
            if (p.end - p.start < 2 || word.compare(u"г.", Qt::CaseInsensitive) == 0
                || word.compare(u"года", Qt::CaseInsensitive) == 0 || place_word)
                continue;
            // The date closing a table's cell after the office's end is a
            // value of its own («г. Новосибирска 11.04.2003»).
            constexpr qsizetype kDate = 10;
            const qsizetype date = p.end - kDate;
            if (!number && !offices && date - p.start >= 3 && blank(source.at(date - 1)) && source.at(date).isDigit()
                && source.at(date + 2) == u'.' && source.at(date + 5) == u'.' && source.at(p.end - 1).isDigit()) {
                const Piece head = trimmed(source, p.start, date);
                out.push_back(make_span(source, head.start, head.end, sp.category, sp.source));
                out.push_back(make_span(source, date, p.end, sp.category, sp.source));
                continue;
            }
            out.push_back(make_span(source, p.start, p.end, sp.category, sp.source));
        }
    }
    // A firm's name wrapped down its table's cell («| ООО «Инвестиционная
    // |⏎| | компания «Сокол» |»): each piece of it is the firm's. A bank
    // so wrapped stays in clear, as it does whole («АО «Тинькофф⏎Банк»»).
    if (!offices)
        for (const Span& sp : read) {
            if (sp.category != ORG || !column.text.mid(sp.start, sp.end - sp.start).contains(u'\n')
                || acts_as_public_body(column.text, sp.start, sp.end))
                continue;
            for (const Piece& p : pieces_of(sp))
                if (p.end - p.start >= 2)
                    out.push_back(make_span(source, p.start, p.end, ORG, sp.source));
        }
    // A district or a region in the genitive alone in the piece under an
    // address whose piece ends on a comma goes on with it («СНТ «Луч», уч.
    // 5,⏎Кстовского р-на»): the pattern reads no such part after a house.
    static const util::Regex district_under(QStringLiteral(
        R"(^,?\n([А-ЯЁ][а-яё]{2,30}+(?<=ого|его|ой)[ \x{a0}]{1,2}+(?:р-на|района|округа|обл\.|области|края))(?=\n|$))"));
    for (const Span& sp : read) {
        if (sp.category != ADDRESS || sp.end + 8 > column.text.size())
            continue;
        const QStringView after = QStringView(column.text).mid(sp.end, 2);
        if (after != u",\n" && !(after.startsWith(u'\n') && column.text.at(sp.end - 1) == u','))
            continue;
        if (const auto m = district_under.match_at(column.text.mid(sp.end, 64), 0)) {
            const auto it = piece_at(sp.end + m->start(1));
            if (it == column.at.end() || it->first != sp.end + m->start(1))
                continue;
            const qsizetype at = it->second.start;
            out.push_back(make_span(source, at, at + (m->end(1) - m->start(1)), ADDRESS, QStringLiteral("regex:addr")));
        }
    }
    for (const Span& sp : read) {
        // In a two-column block a date whose label opens the column's next
        // line («…, 11.06.2000 года⏎рождения») is read down it, as is a
        // division's code whose label the line cut («код⏎подразделения 630-002»).
        const bool division = sp.category == DIVISION;
        if ((sp.category == BIRTHDATE || division) && !column.text.mid(sp.start, sp.end - sp.start).contains(u'\n')) {
            if (const auto it = piece_at(sp.start); (offices || division) && it != column.at.end()
                && sp.end <= it->first + (it->second.end - it->second.start)) {
                const qsizetype at = it->second.start + (sp.start - it->first);
                out.push_back(make_span(source, at, at + (sp.end - sp.start), sp.category, sp.source));
            }
            if (!division)
                in_piece_under(sp.start, sp.end);
            continue;
        }
        if (sp.category != ADDRESS || !column.text.mid(sp.start, sp.end - sp.start).contains(u'\n'))
            continue;
        // Only the pieces the address runs over, found by their offsets: a
        // long column is not read from its top for each address.
        auto it = std::upper_bound(column.at.begin(), column.at.end(), sp.start,
            [](qsizetype at, const std::pair<qsizetype, Piece>& p) { return at < p.first; });
        if (it != column.at.begin())
            --it;
        // The country alone in a piece, no comma after it, is a field of its
        // own (a form's «Гражданство   Российская Федерация» over «Место
        // жительства   г. …»): the address begins below it, and the pieces
        // above it (a place of birth) are none of it.
        for (auto c = it; c != column.at.end() && c->first < sp.end; ++c) {
            const Piece p = trimmed(source, c->second.start, c->second.end);
            if (c->first + (c->second.end - c->second.start) < sp.end
                && country_alone(QStringView(source).mid(p.start, p.end - p.start)))
                it = std::next(c);
        }
        for (; it != column.at.end() && it->first < sp.end; ++it) {
            const auto& [offset, piece] = *it;
            const qsizetype s = std::max(sp.start, offset);
            const qsizetype e = std::min(sp.end, offset + (piece.end - piece.start));
            if (s >= e)
                continue;
            const Piece p = trimmed(source, piece.start + (s - offset), piece.start + (e - offset));
            // A street's type cut at the row's end, its name in the row
            // below («г. Томск, Академгородок, ул.⏎| | Мира, д. 5»), is kept:
            // the places before it in its cell join it later.
            const bool cut_type = p.end - p.start >= 2 && s == sp.start && e < sp.end
                && (source.at(p.end - 1) == u'.' || QStringView(source).mid(p.start, p.end - p.start) == u"б-р")
                && source.at(p.start).isLower();
            // So is the house's number alone below its unit («ул. Советская, д.⏎| | 56 |»).
            const bool number_below = s > sp.start && p.end > p.start && source.at(p.start).isDigit();
            if (p.end - p.start < 4 && !cut_type && !number_below)
                continue;
            if (labels && !out.empty() && out.back().category == ADDRESS && out.back().end < p.start
                && wrapped_label_between(source, out.back().start, out.back().end, p.start))
                out.back() = make_span(source, out.back().start, p.end, ADDRESS, sp.source);
            else
                out.push_back(make_span(source, p.start, p.end, ADDRESS, sp.source));
        }
    }
}

// A mobile's or a town's number wrapped after its code or any of its
// groups, the rest in the piece below («8-925-⏎318-60-47», «+7 915⏎610 52
// 07», «8-917-204-⏎11-38»): whether `first` and `rest` so hold a whole
// number's eleven digits, each made of a phone's marks alone.
bool wrapped_phone(QStringView first, QStringView rest)
{
    constexpr qsizetype kLongest = 16; // a phone's piece in its cell
    const auto digits = [](QStringView piece) {
        int n = 0;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const QChar c = piece.at(i);
            if (c.isDigit())
                ++n;
            else if (!(c == u' ' || c == u'-' || c == u'–' || c == u'(' || c == u')' || (c == u'+' && i == 0)))
                return -1;
        }
        return n;
    };
    if (first.size() > kLongest || rest.size() > kLongest || rest.isEmpty() || !rest.at(0).isDigit()
        || !(first.startsWith(u'8') || first.startsWith(u"+7")))
        return false;
    const int a = digits(first), b = digits(rest);
    return a >= 1 && b >= 4 && a + b == 11;
}

// A local number alone in a cell of a column headed by the phone's word
// («Телефон» over «| 45-12-90 |»): a phone, which no label before it names;
// and a phone wrapped in its cell, each piece a phone of its own.
void column_phones(const QString& source, const Column& column, std::vector<Span>& out)
{
    // Its kind or «номер» may come first or in brackets after it: «Мобильный
    // телефон», «Номер телефона», «Телефон (моб.)».
    static const util::Regex heading(
        QStringLiteral(
            R"(^(?:(?:контактный|мобильный|моб\.|сотовый|домашний|дом\.|рабочий|раб\.|номер)[ \x{a0}])?)"
            R"((?:тел\.?|телефон[а-я]{0,3}+)(?:[ \x{a0}]?/[ \x{a0}]?факс|[ \x{a0}]?\((?:моб|дом|раб|сот)[а-я]{0,6}+\.?\))?)"
            R"([:.]?$)"),
        util::Regex::CaseInsensitive);
    static const util::Regex local(QStringLiteral(R"(^\d{2,3}+[\-–]\d{2}[\-–]\d{2}$)"));
    if (column.at.size() < 2)
        return;
    const Piece& head = column.at.front().second;
    if (head.end - head.start > 24 || !heading.contains(source.mid(head.start, head.end - head.start)))
        return;
    const auto text_of = [&](std::size_t k) {
        const Piece& p = column.at[k].second;
        return QStringView(source).mid(p.start, p.end - p.start);
    };
    for (std::size_t k = 1; k < column.at.size(); ++k) {
        const Piece& p = column.at[k].second;
        if (k + 1 < column.at.size() && wrapped_phone(text_of(k), text_of(k + 1))) {
            const Piece& q = column.at[k + 1].second;
            out.push_back(make_span(source, p.start, p.end, PHONE, QStringLiteral("regex:24")));
            out.push_back(make_span(source, q.start, q.end, PHONE, QStringLiteral("regex:24")));
            ++k;
        } else if (p.end - p.start <= 10 && local.contains(source.mid(p.start, p.end - p.start)))
            out.push_back(make_span(source, p.start, p.end, PHONE, QStringLiteral("regex:24")));
    }
}

// A paper's number alone in a cell of a column set by blanks under the
// paper's heading («Свидетельство⏎№» over «АБВ-12-003456», «Разряд,⏎книжка
// №» over «1 юн., 0412», «ОСАГО» over «PL/011/5520…»), and a plate of
// another country under a plate's heading («ТС, г/н» over «ABC 123»): no
// label beside them names them. A register's, a licence's or a case's
// column keeps its numbers, and so does a patent's, which may be an
// invention's.
void column_papers(const QString& source, const Column& column, std::vector<Span>& out)
{
    constexpr qsizetype kLongestHeading = 80;
    constexpr qsizetype kLongestCell = 24;
    if (column.at.size() < 2)
        return;
    // The heading's end is sought within a heading's length, not down the column.
    const qsizetype cut = QStringView(column.text).left(kLongestHeading + 2).indexOf(u"\n\n");
    if (cut <= 0 || cut > kLongestHeading)
        return;
    static const util::Regex paper_heading(QStringLiteral(
        R"((?<![а-яё])(?:свидетельств|удостоверени|полис|книжк|диплом|сертификат|осаго|green card|грин-?карт|виз[аы]))"));
    static const util::Regex register_heading(QStringLiteral(
        R"((?<![а-яё])(?:лиценз|дел[оа]|договор|запис|акт[аы]?(?![а-яё])|приказ|сч[её]т|заказ|протокол|реестр))"));
    static const util::Regex plate_heading(QStringLiteral(
        R"((?<![а-яё])(?:г/н|госномер|гос\.[ \x{a0}]?номер|грз|рег\.[ \x{a0}]?знак|регистрационный знак))"));
    // A heading holds no digit: a row read first where the heading was set
    // apart by a rule («12 | … | паспорт …, патент») heads nothing.
    const QString head = column.text.left(cut).toLower();
    if (std::any_of(head.begin(), head.end(), [](QChar c) { return c.isDigit(); }))
        return;
    const bool papers = paper_heading.contains(head) && !register_heading.contains(head);
    if (!papers && !plate_heading.contains(head))
        return;
    // A series of capitals, then digits in groups parted by a hyphen, a
    // slash or a blank.
    static const util::Regex paper_number(
        QStringLiteral(R"(^(?:[A-ZА-ЯЁ]{1,4}+[ \-/]?)?\d{2,}+(?:[ \-/]\d{2,}+){0,3}+$)"));
    // Latin capitals and three or four digits, parted (a model's «XC60» is
    // not), or the digits first; a make's letters before its model's number
    // are no plate.
    static const util::Regex foreign_plate(QStringLiteral(
        R"(^(?!(?:BMW|KIA|VAZ|GAZ|UAZ|ZAZ|MAN|DAF|BYD|GAC|FAW|JAC|MG)[ \-])(?:[A-Z]{1,3}[ \-]\d{3,4}(?:[ \-][A-Z]{1,3})?|\d{3,4}[ \-][A-Z]{2,3}(?:-\d)?)$)"));
    for (std::size_t k = 1; k < column.at.size(); ++k) {
        if (column.at[k].first <= cut)
            continue;
        Piece p = column.at[k].second;
        if (p.end - p.start > kLongestCell * 2)
            continue;
        // The number may close its cell after another value and a comma
        // («1 юн., 0412»).
        if (papers)
            if (const qsizetype comma = QStringView(source).mid(p.start, p.end - p.start).lastIndexOf(u", "); comma > 0)
                p = trimmed(source, p.start + comma + 1, p.end);
        if (p.end - p.start > kLongestCell)
            continue;
        const QString cell = source.mid(p.start, p.end - p.start);
        // A year alone is the paper's year of issue («Диплом, год» over «2015»).
        const bool year = cell.size() == 4 && (cell.startsWith(u"19") || cell.startsWith(u"20"));
        if (papers) {
            if (!year && std::count_if(cell.begin(), cell.end(), [](QChar c) { return c.isDigit(); }) >= 4
                && paper_number.match_at(cell, 0))
                out.push_back(make_span(source, p.start, p.end, MANUAL, QStringLiteral("regex:23")));
        } else if (foreign_plate.match_at(cell, 0)) {
            out.push_back(make_span(source, p.start, p.end, PLATE, QStringLiteral("regex:43")));
        }
    }
}

// A phone after its label at a piece's end in a two-column block, wrapped
// into the piece below in its column («тел. 8-903-      тел. 8-916-⏎
// 771-22-90        552-07-18»): its two pieces, as the text places them.
void column_labelled_phones(const QString& source, const Column& column, std::vector<Span>& out)
{
    static const util::Regex labelled(
        QStringLiteral(R"((?<![\w\-])(?:тел\.?|телефон)[:.]?[ \x{a0}]{1,2}+(\+?\d[\d \x{a0}()\-–]{0,15}+)$)"),
        util::Regex::CaseInsensitive);
    for (std::size_t k = 0; k + 1 < column.at.size(); ++k) {
        const Piece& p = column.at[k].second;
        const Piece& q = column.at[k + 1].second;
        const QChar last = p.end > p.start ? source.at(p.end - 1) : QChar();
        if (p.end - p.start < 6 || !(last.isDigit() || last == u'-' || last == u')'))
            continue;
        const qsizetype from = std::max(p.start, p.end - 32);
        const auto m = labelled.search(source.mid(from, p.end - from));
        if (!m)
            continue;
        const qsizetype code = from + m->start(1);
        if (!wrapped_phone(
                QStringView(source).mid(code, p.end - code), QStringView(source).mid(q.start, q.end - q.start)))
            continue;
        out.push_back(make_span(source, code, p.end, PHONE, QStringLiteral("regex:24")));
        out.push_back(make_span(source, q.start, q.end, PHONE, QStringLiteral("regex:24")));
        ++k;
    }
}

// A postcode alone in the cell beside the one a piece [start, end) of an
// address fills in a table's row, before it or after it («| 630090 | г.
// Томск, ул.⏎| | Мира, д. 5 |»): the address's postcode, written apart.
void add_postcode_beside(const QString& text, qsizetype start, qsizetype end, std::vector<Span>& out)
{
    constexpr qsizetype kWidest = 24; // blanks around a postcode in its cell
    const auto lone_postcode = [&](qsizetype from, qsizetype to) {
        const Piece p = trimmed(text, from, to);
        if (p.end - p.start == 6 && std::all_of(text.begin() + p.start, text.begin() + p.end, [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            out.push_back(make_span(text, p.start, p.end, ADDRESS, QStringLiteral("regex:addr")));
    };
    // The piece may open its cell after other words of the address, or
    // stand at its end («| г. Томск, Академгородок, ул. |»).
    qsizetype bar = start;
    while (bar > 0 && start - bar < kWidest * 4 && !is_bar(text.at(bar - 1)) && text.at(bar - 1) != u'\n')
        --bar;
    if (bar > 0 && is_bar(text.at(bar - 1))) {
        qsizetype open = bar - 1;
        while (open > 0 && bar - open < kWidest && !is_bar(text.at(open - 1)) && text.at(open - 1) != u'\n')
            --open;
        if (open > 0 && is_bar(text.at(open - 1)))
            lone_postcode(open, bar - 1);
    }
    qsizetype next = end;
    while (next < text.size() && next - end < kWidest * 4 && !is_bar(text.at(next)) && text.at(next) != u'\n')
        ++next;
    if (next < text.size() && is_bar(text.at(next))) {
        qsizetype close = next + 1;
        while (close < text.size() && close - next < kWidest && !is_bar(text.at(close)) && text.at(close) != u'\n')
            ++close;
        if (close < text.size() && is_bar(text.at(close)))
            lone_postcode(next + 1, close);
    }
}

// A postcode alone in the cell beside a piece [start, end) of an address in
// a table set by blanks: the piece's neighbours on its line, each parted
// from it by two blanks or more («646800   Омская обл., г. Тара,»).
void add_postcode_beside_blanks(const QString& text, qsizetype start, qsizetype end, std::vector<Span>& out)
{
    constexpr qsizetype kWidest = 64; // blanks between two cells
    const auto lone_postcode = [&](qsizetype from, qsizetype to) {
        if (to - from == 6 && std::all_of(text.begin() + from, text.begin() + to, [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            out.push_back(make_span(text, from, to, ADDRESS, QStringLiteral("regex:addr")));
    };
    // The piece may stand after other words of its cell («г. Омск, Старый Кировск, ул.»).
    qsizetype cell = start;
    while (cell > 1 && start - cell < kWidest * 4 && text.at(cell - 1) != u'\n'
        && !(blank(text.at(cell - 1)) && blank(text.at(cell - 2))))
        --cell;
    qsizetype gap = cell;
    while (gap > 0 && cell - gap < kWidest && blank(text.at(gap - 1)))
        --gap;
    if (cell - gap >= 2 && gap >= 6) {
        const qsizetype from = gap - 6;
        if (from == 0 || text.at(from - 1) == u'\n' || (from >= 2 && blank(text.at(from - 1)) && blank(text.at(from - 2))))
            lone_postcode(from, gap);
    }
    qsizetype next = end;
    while (next < text.size() && next - end < kWidest && blank(text.at(next)))
        ++next;
    if (next - end >= 2 && next + 6 <= text.size()
        && (next + 6 == text.size() || text.at(next + 6) == u'\n'
            || (next + 7 < text.size() && blank(text.at(next + 6)) && blank(text.at(next + 7)))))
        lone_postcode(next, next + 6);
}

// The pieces of a line parted by runs of two blanks or more, or by a tab,
// as a text layer sets a table's cells apart.
std::vector<Piece> blank_cells(const QString& text, const Piece& line)
{
    constexpr std::size_t kCells = 64;
    std::vector<Piece> out;
    for (qsizetype i = line.start; i < line.end && out.size() < kCells;) {
        while (i < line.end && blank(text.at(i)))
            ++i;
        if (i >= line.end)
            break;
        qsizetype e = i;
        while (e < line.end
            && !(blank(text.at(e)) && (text.at(e) == u'\t' || e + 1 >= line.end || blank(text.at(e + 1)))))
            ++e;
        out.push_back(trimmed(text, i, e));
        i = e;
    }
    return out;
}

// A table set by blanks, from its line `first` on: its first line's cells
// name the columns by where they begin, and each line under it whose pieces
// all begin where columns do is a row; one with its first column empty goes
// on the row above (an address wrapped in its cell). An address of `spans`
// read from a piece's start over the blanks into the next column ends with
// the piece. The line after the table, or `first` when no row goes on
// another; `read_to` is set to the line after the rows read, so that none
// is read again as a table's first (but the last, when none went on).
std::size_t blank_table_addresses(const QString& text, const std::vector<Piece>& lines, std::size_t first,
    std::vector<Span>& spans, std::vector<Span>& found, std::size_t& read_to)
{
    // Whether a piece opens with a postcode or a town's kind, and whether
    // the end of a column's text holds a house's or a flat's number.
    constexpr qsizetype kHouseReach = 48;
    static const util::Regex town_first(QStringLiteral(R"(^(?:\d{6}+,|(?:г\.|гор\.|город)[ \x{a0}]?[А-ЯЁ]))"));
    static const util::Regex house_number(QStringLiteral(R"((?<![\w.])(?:д\.|дом|кв\.)[ \x{a0}]?\d)"));
    const auto opens_with_town = [](const QString& source, const Piece& p) {
        return p.end - p.start >= 4
            && town_first.match_at(source.mid(p.start, std::min<qsizetype>(p.end - p.start, 12)), 0);
    };
    const auto holds_house = [](const QString& tail) { return house_number.contains(tail); };
    // A cell may begin a few characters off its column, as a short word
    // is set in the middle of its cell («Вид» over « кошка»): the nearest.
    constexpr qsizetype kSlack = 4;
    std::vector<Piece> heads = blank_cells(text, lines[first]);
    // A form's heading may name only its values' columns, indented past the
    // labels' column («            ОН              ОНА» over «Фамилия   Иванов
    // Петрова»): the labels' column is taken as heading at the line's start.
    constexpr qsizetype kLabelsIndent = 16;
    if (heads.size() == 2 && heads.front().start - lines[first].start >= kLabelsIndent)
        heads.insert(heads.begin(), Piece { lines[first].start, lines[first].start });
    if (heads.size() < 3)
        return first;
    // A cell set a little further in, under its heading's words («Телефон»
    // over «     8-925-») or past the last heading's short word («Тел.»), is
    // that heading's column too; one opening with a bar is a cell of a
    // table drawn within this one's rows.
    const auto column_of = [&](const Piece& line, const Piece& piece) {
        int best = -1;
        qsizetype nearest = kSlack + 1;
        const qsizetype at = piece.start - line.start;
        for (std::size_t c = 0; c < heads.size(); ++c) {
            const qsizetype head = heads[c].start - lines[first].start;
            if (const qsizetype off = std::abs(at - head); off < nearest) {
                nearest = off;
                best = static_cast<int>(c);
            }
        }
        if (best >= 0 || is_bar(text.at(piece.start)))
            return best;
        for (std::size_t c = 0; c < heads.size(); ++c)
            if (const qsizetype head = heads[c].start - lines[first].start; at > head && at - head <= 2 * kSlack
                && (c + 1 == heads.size() || at < head + (heads[c].end - heads[c].start)))
                return static_cast<int>(c);
        return best;
    };
    std::vector<Column> columns(heads.size());
    std::vector<std::size_t> last(heads.size(), first); // the line of each column's last piece
    for (std::size_t c = 0; c < heads.size(); ++c)
        columns[c].add(text, heads[c], false);
    bool wrapped = false;
    std::size_t j = first + 1;
    for (; j < lines.size(); ++j) {
        const std::vector<Piece> pieces = blank_cells(text, lines[j]);
        std::vector<int> of(pieces.size());
        bool fits = !pieces.empty();
        for (std::size_t k = 0; k < pieces.size() && fits; ++k) {
            of[k] = column_of(lines[j], pieces[k]);
            fits = of[k] >= 0 && (k == 0 || of[k] > of[k - 1]);
        }
        if (!fits)
            break;
        const bool goes_on = of.front() != 0;
        wrapped = wrapped || goes_on;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto c = static_cast<std::size_t>(of[k]);
            // A cell whose piece above ends on a comma goes on under it
            // though the row's first cell holds the rest of its own («01.09.2016 —⏎
            // 30.06.2019» beside «г. Курск, ул. Мира,⏎д. 5»).
            // One whose piece above holds a house already and that opens
            // with a town or a postcode is an address of its own (the row
            // above ended on a comma of its own).
            const bool open_above = c > 0 && last[c] + 1 == j && !columns[c].text.isEmpty()
                && columns[c].text.back() == u','
                && !(opens_with_town(text, pieces[k]) && holds_house(columns[c].text.right(kHouseReach)));
            const bool on = last[c] + 1 == j && (goes_on || open_above);
            wrapped = wrapped || on;
            columns[c].add(text, pieces[k], on);
            last[c] = j;
        }
    }
    read_to = j;
    for (const Column& column : columns) {
        column_phones(text, column, found);
        column_papers(text, column, found);
    }
    // A table none of whose rows goes on may be its heading and one row,
    // the next line set a character further off («Адрес» over «д. 117,⏎
    // кв. 68»): its last row may head the table read again from there.
    if (!wrapped) {
        read_to = std::max(first + 1, j - 1);
        return first;
    }
    const std::size_t before = found.size();
    for (const Column& column : columns)
        column_addresses(text, column, found);
    for (std::size_t k = before, end = found.size(); k < end; ++k)
        add_postcode_beside_blanks(text, found[k].start, found[k].end, found);
    const qsizetype from = lines[first].start;
    const qsizetype to = lines[j - 1].end;
    // One read from a left column's piece over the blanks into a piece read
    // down its column («Викторовна      р-н, п. Заречный, …» under «…,
    // Белёвский»), keeps only what it finds left of the blanks.
    std::vector<std::size_t> dropped;
    for (std::size_t k = before, end = found.size(); k < end; ++k) {
        const qsizetype line = found[k].start > 0 ? text.lastIndexOf(u'\n', found[k].start - 1) + 1 : 0;
        for (std::size_t n = 0; n < spans.size(); ++n) {
            Span& sp = spans[n];
            if (sp.category != ADDRESS || sp.start < std::max(from, line) || sp.start >= found[k].start
                || sp.end <= found[k].start)
                continue;
            const qsizetype gap = QStringView(text).mid(sp.start, found[k].start - sp.start).indexOf(u"  ");
            if (gap < 0)
                continue;
            const std::vector<Span> left = find_regex_spans(text.mid(sp.start, gap));
            const auto address = std::find_if(
                left.begin(), left.end(), [](const Span& a) { return a.category == ADDRESS; });
            if (address == left.end())
                dropped.push_back(n);
            else
                sp = make_span(text, sp.start + address->start, sp.start + address->end, ADDRESS, sp.source);
        }
    }
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(*it));
    for (std::size_t k = before, end = found.size(); k < end; ++k)
        for (Span& sp : spans) {
            if (sp.category != ADDRESS || sp.start < from || sp.start >= to || sp.end <= found[k].end)
                continue;
            const bool on_line = !QStringView(text).mid(found[k].end, sp.end - found[k].end).contains(u'\n');
            // One begun inside the piece and read on down its column, from
            // after the piece's first words («р-н, пос. Горки,⏎   ул. …»),
            // leaves the column's pieces to hold it.
            if ((sp.start == found[k].start && on_line) || (sp.start >= found[k].start && sp.start < found[k].end && !on_line))
                sp = make_span(text, sp.start, found[k].end, ADDRESS, sp.source);
        }
    return j;
}

// Values written on a form's blanks, glued to them or to their labels
// («СНИЛС_____243-537-883 71__», «Дата рождения___ 05.10.2004 ___»), or
// after a leader of dots (`leaders`: «СНИЛС ........ 243-537-883 71»): the
// detectors' edges take an underscore for a word's character, and their
// label gaps read no dots. The lines whose blank or leader runs up to a
// letter or a digit are read again with that fill as blanks, each run of
// such lines as one, so that a field's label on the line above still leads
// it («серия__ 45 06__» over «выдан__ ГУ МВД …__»); a value found there next
// to the fill, none of it inside, is added.
void add_values_on_blanks(const QString& text, const std::vector<Piece>& lines, std::vector<Span>& spans, bool leaders)
{
    constexpr qsizetype kLongestLine = 400;
    constexpr std::size_t kBlockLines = 12;
    const auto dot = [&text](qsizetype at) { return at >= 0 && at < text.size() && text.at(at) == u'.'; };
    // A character of the fill: an underscore, or a leader's dot (three in a
    // row at least) or ellipsis.
    const auto fill = [&](qsizetype at) {
        if (at < 0 || at >= text.size())
            return false;
        if (!leaders)
            return text.at(at) == u'_';
        return text.at(at) == QChar(0x2026)
            || (dot(at) && ((dot(at - 1) && (dot(at - 2) || dot(at + 1))) || (dot(at + 1) && dot(at + 2))));
    };
    const auto glued = [&](const Piece& line) {
        if (line.end - line.start < 6 || line.end - line.start > kLongestLine)
            return false;
        for (qsizetype i = line.start + 1; i + 1 < line.end; ++i) {
            if (!fill(i) || !fill(i - 1) || fill(i + 1))
                continue;
            const qsizetype next = text.at(i + 1) == u' ' && i + 2 < line.end ? i + 2 : i + 1;
            if (text.at(next).isLetterOrNumber())
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!glued(lines[i]))
            continue;
        std::size_t j = i + 1;
        while (j < lines.size() && j - i < kBlockLines && glued(lines[j]))
            ++j;
        const qsizetype from = lines[i].start, to = lines[j - 1].end;
        QString copy = text.mid(from, to - from);
        for (qsizetype k = 0; k < copy.size(); ++k)
            if (fill(from + k))
                copy[k] = u' ';
        for (const Span& sp : find_regex_spans(copy)) {
            const qsizetype s = from + sp.start, e = from + sp.end;
            if (e <= s)
                continue;
            bool inside = false;
            for (qsizetype k = s; k < e && !inside; ++k)
                inside = fill(k);
            if (inside)
                continue;
            // Only the numbers and dates a label leads: the places and the
            // papers' numbers on blanks have their own readers, which keep a
            // birthplace's parts and a blank paper's number in clear.
            const bool led = sp.category == SNILS || sp.category == BIRTHDATE || sp.category == PASSPORT
                || sp.category == PHONE || sp.category == INN || (sp.category == MANUAL && sp.source == u"regex:12");
            if (led && (fill(s - 1) || fill(s - 2) || fill(e) || fill(e + 1)))
                spans.push_back(make_span(text, s, e, sp.category, sp.source));
        }
        i = j - 1;
    }
}

// Numbers after a form's leader of dots, read as on a form's blanks; only a
// text with such a leader pays.
void add_values_after_leaders(const QString& text, std::vector<Span>& spans)
{
    if (!text.contains(QStringView(u"...")) && !text.contains(QChar(0x2026)))
        return;
    add_values_on_blanks(text, lines_of(text), spans, true);
}

// An address wrapped over two lines of a form's blanks, each line's value
// inside its blank («___Тульская обл., Ясногорский р-н,___⏎___г. Тула,
// ул. Садовая, д. 5___»): the two values are read as one column, each piece
// an address of its own, as column_addresses gives them.
void add_blank_line_addresses(const QString& text, std::vector<Span>& spans)
{
    // The pair sought by its underscore (util::find_text): Qt's search for
    // two characters reads every one of a text without them.
    if (!util::holds_text(text, u"__"))
        return;
    const std::vector<Piece> lines = lines_of(text);
    // A line's one value inside its blank; none where it holds another.
    const auto value_of = [&text](const Piece& line) -> std::optional<Piece> {
        qsizetype first = line.start;
        while (first < line.end && blank(text.at(first)))
            ++first;
        if (line.end - first < 4 || text.at(first) != u'_')
            return std::nullopt;
        const std::vector<detect::BlankValue> values = detect::blank_values(text, line.start, line.end, 2);
        if (values.size() != 1 || values.front().end <= values.front().start)
            return std::nullopt;
        return Piece { values.front().start, values.front().end };
    };
    add_values_on_blanks(text, lines, spans, false);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::optional<Piece> first = value_of(lines[i]);
        if (!first || text.at(first->end - 1) != u',')
            continue;
        const std::optional<Piece> second = value_of(lines[i + 1]);
        if (!second)
            continue;
        Column column;
        column.add(text, *first, false);
        column.add(text, *second, true);
        const std::size_t before = spans.size();
        column_addresses(text, column, spans);
        // The comma that closes the first line's part is none of it.
        for (std::size_t k = before; k < spans.size(); ++k)
            if (const Span& sp = spans[k]; sp.end - sp.start > 1 && text.at(sp.end - 1) == u',')
                spans[k] = make_span(text, sp.start, sp.end - 1, ADDRESS, sp.source);
        ++i;
    }
}

// A paper's, a card's or a phone's number wrapped down a right column set
// by blanks, its next line holding that column's words alone («…
// паспорт 57⏎                    23 № 142234», «тел. +7 (914)⏎       595-55-28»):
// the indent after the break parts the number for the patterns, which read
// it over a bare break. A line's last piece ending on a digit, «№», a
// bracket or a dash, over a line indented to where that piece begins and
// opening with a digit, a bracket, «+» or «№», is read as the two pieces
// joined by a break; each part of a number found over it is masked.
void add_numbers_wrapped_in_indent(const QString& text, const std::vector<Piece>& lines, std::vector<Span>& spans)
{
    constexpr qsizetype kPiece = 120, kSlack = 3, kIndent = 8;
    constexpr int kJunctions = 32;
    int junctions = 0;
    for (std::size_t k = 0; k + 1 < lines.size() && junctions < kJunctions; ++k) {
        const Piece& line = lines[k];
        const Piece& next = lines[k + 1];
        // A text with CRLF breaks: its lines end before the «\r».
        const qsizetype line_end = line.end > line.start && text.at(line.end - 1) == u'\r' ? line.end - 1 : line.end;
        if (line_end - line.start < 2 || next.end - next.start < kIndent + 2)
            continue;
        const QChar last = text.at(line_end - 1);
        if (!(last.isDigit() || last == u'№' || last == u')' || last == u'-'))
            continue;
        qsizetype indent = next.start;
        while (indent < next.end && indent - next.start <= kPiece && blank(text.at(indent)))
            ++indent;
        if (indent - next.start < kIndent || indent >= next.end)
            continue;
        const QChar first = text.at(indent);
        if (!(first.isDigit() || first == u'(' || first == u'+' || first == u'№'))
            continue;
        // The piece of the line above: from the indent's column, the blanks
        // before it parting it from the line's left words or its margin.
        const qsizetype from = line.start + (indent - next.start);
        qsizetype start = -1;
        for (qsizetype at = std::max(line.start, from - kSlack); at <= from + kSlack && at < line_end; ++at)
            if (!blank(text.at(at)) && at - line.start >= 2 && blank(text.at(at - 1)) && blank(text.at(at - 2))) {
                start = at;
                break;
            }
        if (start < 0 || line_end - start > kPiece)
            continue;
        ++junctions;
        const Piece below = trimmed(text, indent, std::min(next.end, indent + kPiece));
        const QString joined
            = text.mid(start, line_end - start) + u'\n' + text.mid(below.start, below.end - below.start);
        const qsizetype cut = line_end - start; // the break's place in `joined`
        for (const Span& sp : find_regex_spans(joined)) {
            if (!(sp.category == PASSPORT || sp.category == SNILS || sp.category == PHONE) || sp.start >= cut
                || sp.end <= cut + 1 || !labelled_wrapped_number(QStringView(joined).left(sp.start), sp.category))
                continue;
            const Piece a = trimmed(text, start + sp.start, line_end);
            const Piece b = trimmed(text, below.start, below.start + (sp.end - cut - 1));
            for (const Piece& p : { a, b })
                if (p.end - p.start >= 2)
                    spans.push_back(make_span(text, p.start, p.end, sp.category, sp.source));
        }
    }
}

// The ends of the addresses among [first, last), in order: a cell's end is
// sought among them by halves, not over every span of a long text.
std::vector<qsizetype> address_ends(std::vector<Span>::const_iterator first, std::vector<Span>::const_iterator last)
{
    std::vector<qsizetype> out;
    for (; first != last; ++first)
        if (first->category == ADDRESS)
            out.push_back(first->end);
    std::sort(out.begin(), out.end());
    return out;
}

// A postcode alone in a table's cell under an address that closes the
// cell above in the same row, as a post's list sets it («… Г БОР УЛ ЛЕНИНА
// Д 97 КВ 15⏎606440»): the address's. The addresses are those detected
// (`detected_ends`) and those read in the table's columns (`read_ends`).
void add_postcodes_below(const QString& text, const Column& column, const std::vector<qsizetype>& detected_ends,
    const std::vector<qsizetype>& read_ends, std::vector<Span>& found)
{
    constexpr qsizetype kPostcode = 6;
    qsizetype added_end = -1; // the end of the postcode found in the cell above, which a cell below may follow
    for (std::size_t k = 1; k < column.at.size(); ++k) {
        const auto& [offset, piece] = column.at[k];
        if (piece.end - piece.start != kPostcode || offset < 2 || column.text.at(offset - 2) == u'\n'
            || !std::all_of(
                text.begin() + piece.start, text.begin() + piece.end, [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        const qsizetype above = column.at[k - 1].second.end;
        if (above == added_end || std::binary_search(detected_ends.begin(), detected_ends.end(), above)
            || std::binary_search(read_ends.begin(), read_ends.end(), above)) {
            found.push_back(make_span(text, piece.start, piece.end, ADDRESS, QStringLiteral("regex:addr")));
            added_end = piece.end;
        }
    }
}

// Addresses in the columns of a table or of a two-column block of text
// (the parties' requisites side by side): an address whose second half is in
// the same column of the next line («| … | ул. Юлиуса⏎| | Фучика, д. 133 |»,
// «620130, Екатеринбург,      Адрес: …⏎ул. Белинского, 2     г. Арамиль, …»)
// is read in its column, and an address read across the columns (the end of
// the right one's line, then the next line's left one) ends with its line.
void add_column_addresses(const QString& text, std::vector<Span>& spans)
{
    // Each bar sought by the library's vector search: a text with none
    // pays a fraction of a test per character.
    const bool bars = text.contains(u'|') || text.contains(QChar(0x2502)) || text.contains(QChar(0x2503))
        || text.contains(QChar(0x2551));
    if (!bars && !has_four_blanks(text))
        return;
    const std::vector<Piece> lines = lines_of(text);
    add_numbers_wrapped_in_indent(text, lines, spans);
    const std::vector<qsizetype> detected_ends = address_ends(spans.cbegin(), spans.cend());
    std::vector<Span> found;
    // Where the two-column blocks lie: (first line's start, last line's end, column).
    std::vector<std::tuple<qsizetype, qsizetype, qsizetype>> blocks;
    std::size_t blank_rows_read = 0; // the lines before it are read as a blank table's rows
    // Whether a column's piece ends on a comma, a unit's or a place's kind
    // or a preposition, no value ending so.
    const auto unfinished = [&text](const Piece& p) {
        if (p.end - p.start < 4)
            return false;
        if (text.at(p.end - 1) == u',')
            return true;
        qsizetype w = p.end;
        while (w > p.start && p.end - w < 6 && !blank(text.at(w - 1)))
            --w;
        static const QStringList kinds { QStringLiteral("г."), QStringLiteral("гор."), QStringLiteral("обл."),
            QStringLiteral("ул."), QStringLiteral("д."), QStringLiteral("р-н"), QStringLiteral("по"),
            QStringLiteral("в") };
        const QStringView last = QStringView(text).mid(w, p.end - w);
        return w > p.start && std::any_of(kinds.begin(), kinds.end(), [&last](const QString& k) { return last == k; });
    };
    // A rule drawn between a table's rows: «+----+----+», «───┼───».
    const auto rule = [&text](const Piece& line) {
        const auto box = [](QChar c) { return c.unicode() >= 0x2500 && c.unicode() <= 0x257F && !is_bar(c); };
        const QStringView v = QStringView(text).mid(line.start, line.end - line.start).trimmed();
        return v.size() >= 3 && (v.front() == u'+' || box(v.front()))
            && std::all_of(v.begin(), v.end(),
                [&box](QChar c) { return c == u'-' || c == u'+' || c == u'=' || c == u' ' || box(c); });
    };
    // A form's heading that leaves its labels' column blank opens with the
    // bar after it («          │ ОН │ ОНА» over «Фамилия │ Иванов │ Петрова»):
    // its table has no outer bars.
    const auto heads_open_table = [&](std::size_t i) {
        constexpr qsizetype kLabelsIndent = 8;
        qsizetype at = lines[i].start;
        while (at < lines[i].end && blank(text.at(at)))
            ++at;
        std::size_t below = i + 1;
        if (below + 1 < lines.size() && rule(lines[below]))
            ++below;
        return at - lines[i].start >= kLabelsIndent && below < lines.size() && !opens_with_bar(text, lines[below])
            && cells_of(text, lines[below], false).size() >= 2;
    };
    for (std::size_t i = 0; i < lines.size();) {
        // A table: its lines with as many cells each.
        const bool bordered = opens_with_bar(text, lines[i]) && !heads_open_table(i);
        if (const std::vector<Piece> first = cells_of(text, lines[i], bordered); first.size() >= 2) {
            // A row that goes on from the one above (its first cell empty)
            // may leave out its last empty cells: «   |  | корп. 6, кв. 41».
            const auto of_table = [&](const std::vector<Piece>& cells) {
                return cells.size() == first.size()
                    || (cells.size() >= 2 && cells.size() < first.size() && cells[0].end == cells[0].start);
            };
            // A rule between rows goes on the table where a row follows it:
            // the rows below keep the heading's columns.
            std::size_t j = i + 1;
            while (j < lines.size()
                && (of_table(cells_of(text, lines[j], bordered))
                    || (j + 1 < lines.size() && rule(lines[j]) && of_table(cells_of(text, lines[j + 1], bordered)))))
                ++j;
            if (j - i >= 2) {
                std::vector<Column> columns(first.size());
                for (std::size_t k = i; k < j; ++k) {
                    if (rule(lines[k]))
                        continue;
                    std::vector<Piece> cells = cells_of(text, lines[k], bordered);
                    cells.resize(first.size(), Piece { lines[k].end, lines[k].end });
                    // A cell goes on from the one above only when the row
                    // does: its first cell, the row's label, is empty or
                    // holds the rest of the label above wrapped under it
                    // («Документ, удостоверяющий⏎личность», «Адрес⏎(регистрации)»).
                    const bool row_goes_on = k > i && !rule(lines[k - 1])
                        && (cells[0].end == cells[0].start || wrapped_label_rest(text, cells[0]));
                    for (std::size_t c = 0; c < cells.size(); ++c)
                        columns[c].add(text, cells[c], row_goes_on && cells[c].end > cells[c].start);
                }
                const std::size_t before = found.size();
                for (const Column& column : columns)
                    column_addresses(text, column, found);
                // The pieces after an address's first stand beside empty
                // cells: only the first finds its postcode.
                for (std::size_t k = before, end = found.size(); k < end; ++k)
                    add_postcode_beside(text, found[k].start, found[k].end, found);
                // The addresses read before this table end above its rows.
                const std::vector<qsizetype> read_ends
                    = address_ends(found.cbegin() + static_cast<std::ptrdiff_t>(before), found.cend());
                for (const Column& column : columns) {
                    add_postcodes_below(text, column, detected_ends, read_ends, found);
                    column_phones(text, column, found);
                    column_papers(text, column, found);
                }
            }
            i = j;
            continue;
        }
        if (i >= blank_rows_read)
            if (const std::size_t after = blank_table_addresses(text, lines, i, spans, found, blank_rows_read);
                after > i) {
                i = after;
                continue;
            }
        // Two columns parted by blanks, their right parts beginning at about
        // one place; at least two lines hold both.
        Piece left {}, right {};
        const qsizetype col = split_line(text, lines[i], left, right);
        if (col < 0) {
            ++i;
            continue;
        }
        Column lefts, rights;
        int both = 0;
        // A right part left unfinished, its value going on beside the
        // next line's left words («…, Рязанская обл., гор.⏎Госпошлина: 300
        // руб.     Рязань, ул. …»), makes a block of a single such line.
        bool cut_above = false;
        Piece above {};
        std::size_t j = i;
        for (; j < lines.size(); ++j) {
            Piece l {}, r {};
            qsizetype c = split_line(text, lines[j], l, r);
            // Inside the block a left part may come nearer the right one,
            // two blanks before the right one's column at least («ул. Белинско-
            // ская обл., …»), or run into that column and push the right
            // one a few places on («…, свидетельство  выдан …»).
            if (c < 0 && j > i && lines[j].start < lines[j].end && !blank(text.at(lines[j].start)))
                for (qsizetype at = lines[j].start + col; at <= lines[j].start + col + 3; ++at)
                    if (at + 1 < lines[j].end && blank(text.at(at - 1)) && blank(text.at(at - 2))
                        && !blank(text.at(at))) {
                        l = trimmed(text, lines[j].start, at);
                        r = trimmed(text, at, lines[j].end);
                        c = at - lines[j].start;
                        break;
                    }
            const bool alone = c < 0 && l.end > l.start && l.end - lines[j].start < col - 1;
            if (!alone && (c < 0 || std::abs(c - col) > 3))
                break;
            both += l.end > l.start && r.end > r.start;
            cut_above = cut_above || (l.end > l.start && r.end > r.start && unfinished(above));
            above = r;
            lefts.add(text, l, l.end > l.start);
            rights.add(text, r, r.end > r.start);
        }
        if ((both >= 2 || cut_above) && j - i >= 2) {
            const std::size_t before = found.size();
            column_addresses(text, lefts, found, false, true);
            column_addresses(text, rights, found, true, true);
            column_labelled_phones(text, lefts, found);
            column_labelled_phones(text, rights, found);
            if (found.size() > before)
                blocks.emplace_back(lines[i].start, lines[j - 1].end, col);
        }
        i = std::max(j, i + 1);
    }
    if (found.empty())
        return;
    // An address read across the columns of a block ends with its first
    // line; so does a passport's office («… выдан УМВД России по гор.⏎
    // Госпошлина: 300 руб.     Тамбова 21.02.2002»), whose pieces the
    // column's reading gives.
    for (Span& sp : spans) {
        const bool office = sp.category == MANUAL && sp.source == u"regex:12";
        if ((sp.category != ADDRESS && !office) || blocks.empty())
            continue;
        // The break is sought inside the span alone.
        const qsizetype inside = QStringView(text).mid(sp.start, sp.end - sp.start).indexOf(u'\n');
        if (inside < 0) {
            // One read on its line over the blanks into the right column
            // («д. 24, кв. 118          ул. Кунавина») ends with the left one.
            for (const auto& [from, to, col] : blocks) {
                if (sp.start < from || sp.end > to)
                    continue;
                const qsizetype at = text.lastIndexOf(u'\n', sp.start) + 1 + col;
                // A date of issue's span may open with the blanks before it:
                // only words left of the column are kept.
                if (sp.start < at - 2 && at < sp.end && blank(text.at(at - 1)) && blank(text.at(at - 2)))
                    if (const Piece p = trimmed(text, sp.start, at); p.end > p.start)
                        sp = make_span(text, p.start, p.end, sp.category, sp.source);
                break;
            }
            continue;
        }
        const qsizetype br = sp.start + inside;
        for (const auto& [from, to, col] : blocks) {
            if (sp.start < from || sp.end > to)
                continue;
            // It begins in the right column and goes on in the next line's left one.
            const qsizetype line_start = text.lastIndexOf(u'\n', sp.start) + 1;
            qsizetype next = br + 1;
            while (next < sp.end && blank(text.at(next)))
                ++next;
            if (sp.start - line_start >= col - 3 && next - (br + 1) < col - 3) {
                // The part read on the next line's left column is an address
                // of its own there, where the column held no wrap to read
                // («адрес: Курск,      адрес: 290824, …⏎ул. Победы, д. 7   …»).
                const qsizetype rest_end = std::min(sp.end, br + 1 + col - 2);
                const Piece p = trimmed(text, sp.start, br);
                if (p.end == p.start)
                    break;
                sp = make_span(text, p.start, p.end, sp.category, sp.source);
                const Piece rest = trimmed(text, next, rest_end);
                if (!office && rest.start < rest.end
                    && !QStringView(text).mid(rest.start, rest.end - rest.start).contains(u'\n'))
                    for (const Span& a : find_regex_spans(text.mid(rest.start, rest.end - rest.start)))
                        if (a.category == ADDRESS)
                            found.push_back(make_span(text, rest.start + a.start, rest.start + a.end, ADDRESS, a.source));
            }
            break;
        }
    }
    // A garden partnership the firms' reader took for a firm is the place
    // of an address read down its column set by blanks («Лаишевский р-н, СНТ
    // «Луч»,⏎ул. Садовая, уч. 5»): the firm is dropped inside it. A table
    // drawn with bars has its cells' heads read after the choice.
    static const util::Regex partnership(QStringLiteral(R"(^(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|СНП|ОНТ)\h)"));
    std::vector<std::pair<qsizetype, qsizetype>> places;
    // A row's bars stand within its width, read back no further.
    constexpr qsizetype kRowReach = 300;
    for (const Span& f : found)
        if (f.category == ADDRESS && f.value.contains(u'«')) {
            const qsizetype line
                = std::max(detect::find_back_within(text, u'\n', f.start - 1, kRowReach) + 1, f.start - kRowReach);
            if (!std::any_of(text.begin() + std::max<qsizetype>(0, line), text.begin() + f.start, is_bar))
                places.emplace_back(f.start, f.end);
        }
    if (!places.empty())
        std::erase_if(spans, [&](const Span& sp) {
            return sp.category == ORG && sp.source == u"regex:org" && partnership.match_at(sp.value, 0)
                && std::any_of(places.begin(), places.end(),
                    [&sp](const auto& p) { return p.first <= sp.start && sp.end <= p.second; });
        });
    spans.insert(spans.end(), found.begin(), found.end());
}

// A text cut into lines of one width whatever its words, as a matrix
// printer's export writes a register («…, ПАСПОРТ 04 03 № 716522 ВЫ⏎ДАН
// ЛЕНИНСКИМ РУВД Г. КРАСНОЯРСКА …»): most of its longer lines are of one
// length, a few of them cut inside a word. It is read again with those
// cuts taken out (a blank put back where the cut dropped one: a line a
// character short, or a digit beside a letter), and a value that holds a
// cut is added whole over it, as is one a cut label leads a few
// characters before (the paper's number after «ПА⏎СПОРТ», the office after
// «ВЫ⏎ДАН»).
void add_fixed_width_values(const QString& text, std::vector<Span>& spans)
{
    constexpr int kCutWords = 3;
    // Most texts end here, after one count of their lines' lengths.
    const qsizetype width = fixed_width(text);
    if (width == 0)
        return;
    const std::vector<Piece> lines = lines_of(text);
    // A text justified to one width breaks its lines between words too; a
    // cut one also opens a line with a mark the line above lost its word to
    // («…, Д. 151⏎, КВ. 39»), or with the last capital of a word and a blank
    // («КОЛЕСНИЧЕНК⏎О ВАЛЕНТИНА»).
    int cut_words = 0, cut_marks = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const Piece& l = lines[k];
        const Piece& next = lines[k + 1];
        if (l.end - l.start != width || next.end - next.start < 2)
            continue;
        const QChar last = text.at(l.end - 1), first = text.at(next.start);
        cut_words += last.isLetter() && first.isLetter();
        cut_marks += util::one_of(first, u",.;:)")
            || (last.isUpper() && first.isUpper() && text.at(next.start + 1) == u' ');
    }
    if (cut_words < kCutWords || cut_marks < 1)
        return;
    constexpr qsizetype kLabelReach = 16; // from a cut to the value its cut label leads
    QString joined;
    std::vector<qsizetype> at; // the original offset of each joined character, and the text's end
    std::vector<qsizetype> cuts; // the line breaks taken out
    joined.reserve(text.size());
    at.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Piece& l = lines[k];
        for (qsizetype i = l.start; i < l.end; ++i) {
            joined += text.at(i);
            at.push_back(i);
        }
        if (l.end >= text.size())
            break;
        const qsizetype length = l.end - l.start;
        const bool cut = k + 1 < lines.size() && lines[k + 1].end > lines[k + 1].start && length > 0
            && (length == width || length == width - 1);
        if (cut)
            cuts.push_back(l.end);
        if (cut && length == width
            && text.at(l.end - 1).isDigit() == text.at(lines[k + 1].start).isDigit())
            continue;
        joined += cut ? u' ' : u'\n';
        at.push_back(l.end);
    }
    at.push_back(text.size());
    for (const Span& sp : find_regex_spans(joined)) {
        if (sp.end <= sp.start)
            continue;
        const qsizetype s = at[static_cast<std::size_t>(sp.start)];
        const qsizetype e = at[static_cast<std::size_t>(sp.end - 1)] + 1;
        const auto next_cut = std::lower_bound(cuts.begin(), cuts.end(), s - kLabelReach);
        if (next_cut != cuts.end() && *next_cut < e)
            spans.push_back(make_span(text, s, e, sp.category, sp.source));
    }
}

// A village's or a settlement's name by its ending in capitals («ЗНАМЕНСКОЕ»,
// «МАЛАХОВО», «ПЕРВОМАЙСКИЙ»), which a surname after an initial never has
// but for «-СКИЙ»: that one only where `adjective` allows it.
bool settlement_ending(const QString& name, bool adjective)
{
    static const QStringList endings { QStringLiteral("ОЕ"), QStringLiteral("ОВО"), QStringLiteral("ЕВО"),
        QStringLiteral("ЁВО"), QStringLiteral("ИНО"), QStringLiteral("ЫНО"), QStringLiteral("ЬЕ") };
    if (name.size() < 5)
        return false;
    for (const QString& e : endings)
        if (name.endsWith(e))
            return true;
    return adjective && (name.endsWith(u"СКИЙ") || name.endsWith(u"ЦКИЙ") || name.endsWith(u"НЫЙ"));
}

// Common words in capitals before a letter with its dot that is no
// initial: a statute's part or clause before its number or quoted letter
// («ПРЕДУСМОТРЕННОГО Ч. 2 СТ. 159», «П. «А» Ч. 2»), or a settlement's
// kind before its name («УРОЖЕНЦА Г. ТУЛЫ», «ПРОЖИВАЮЩЕГО Д. ИВАНОВКА»).
// The words and the letter are no surname with an initial.
bool letter_after_common_capitals(const QString& text, const Span& sp)
{
    constexpr qsizetype kLongestWord = 30;
    const QString& v = sp.value;
    if (v.size() < 5 || !v.endsWith(u'.') || v.at(v.size() - 3) != u' ')
        return false;
    const QChar letter = v.at(v.size() - 2);
    const bool part = letter == u'Ч' || letter == u'П';
    const bool settlement = util::one_of(letter, u"ГСДПХ");
    if (!part && !settlement)
        return false;
    qsizetype p = sp.end;
    while (p < text.size() && p - sp.end < 3 && (text.at(p) == u' ' || text.at(p) == u'\u00a0'))
        ++p;
    if (p == sp.end || p >= text.size())
        return false;
    bool follows = part && (text.at(p).isDigit() || text.at(p) == u'«');
    if (!follows && settlement && text.at(p).isUpper()) {
        qsizetype e = p;
        while (e < text.size() && e - p < kLongestWord && (text.at(e).isUpper() || text.at(e) == u'-'))
            ++e;
        const QString name = text.mid(p, e - p);
        follows = e - p >= 3 && (e == text.size() || !text.at(e).isLetter())
            && (is_place_word(name.left(1) + util::lower(name.mid(1))) || settlement_ending(name, false));
        // Or a town of two words: «ИЗ Г. НИЖНЕГО НОВГОРОДА».
        if (!follows && e - p >= 4 && e + 1 < text.size() && text.at(e) == u' ' && text.at(e + 1).isUpper()) {
            qsizetype f = e + 1;
            while (f < text.size() && f - e <= kLongestWord && (text.at(f).isUpper() || text.at(f) == u'-'))
                ++f;
            follows = f - e > 3 && (f == text.size() || !text.at(f).isLetter())
                && town_of_two_words(name, text.mid(e + 1, f - e - 1));
        }
    }
    if (!follows)
        return false;
    const QString words = v.left(v.size() - 3);
    // A preposition in capitals the dictionary does not hold so: «ИЗ Г. ТУЛЫ».
    static const QSet<QString> prepositions { QStringLiteral("ИЗ"), QStringLiteral("ДО"), QStringLiteral("ОТ"),
        QStringLiteral("ПО"), QStringLiteral("ВО"), QStringLiteral("СО"), QStringLiteral("НА"), QStringLiteral("ЗА") };
    return names_detail::all_upper(words) && (prepositions.contains(words) || common_words(words));
}

// A region in the genitive after [at, …): an adjective and its unit word
// («КИРГИЗСКОЙ ССР», «ТУЛЬСКОЙ ОБЛ.», «ЗАРАЙСКОГО Р-НА»), in capitals.
bool region_after(const QString& text, qsizetype at)
{
    constexpr qsizetype kWord = 24;
    const auto word = [&text](qsizetype& i) {
        while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
            ++i;
        const qsizetype from = i;
        while (i < text.size() && i - from < kWord && (text.at(i).isUpper() || text.at(i) == u'-'))
            ++i;
        return i < text.size() && text.at(i).isLetter() ? QString() : text.mid(from, i - from);
    };
    qsizetype i = at;
    const QString adjective = word(i);
    if (adjective.size() < 5 || !(adjective.endsWith(u"ОЙ") || adjective.endsWith(u"ОГО")))
        return false;
    static const QSet<QString> units { QStringLiteral("ССР"), QStringLiteral("АССР"), QStringLiteral("ОБЛ"),
        QStringLiteral("ОБЛАСТИ"), QStringLiteral("КРАЯ"), QStringLiteral("РЕСПУБЛИКИ"), QStringLiteral("РАЙОНА"),
        QStringLiteral("Р-НА") };
    return units.contains(word(i));
}

// A town named after someone, in capitals after «Г.» and a preposition of
// a place («В Г. КИРОВЕ», «ИЗ Г. ЧЕХОВА», «ПО Г. ЖУКОВСКОМУ»), a postcode
// («610000, Г. КИРОВ») or a birthplace's label («МЕСТО РОЖДЕНИЯ: Г. КИРОВ»).
// No initial and surname stand there; after «С», «ОТ», «НА» or «ЗА» they may
// («ДОВЕРЕННОСТЬ НА Г. КИРОВА»), and so they do after a role («СВИДЕТЕЛЬ Г. КИРОВ»).
// Nor do they before a region in the genitive («Г. ФРУНЗЕ КИРГИЗСКОЙ ССР»,
// «С. МАЛАХОВО ТУЛЬСКОЙ ОБЛ.»), nor does a village's name after its letter
// and a preposition of a place («В П. ПЕРВОМАЙСКИЙ», «ИЗ С. ЗНАМЕНСКОЕ»).
bool town_after_place_preposition(const QString& text, const Span& sp)
{
    const QString& v = sp.value;
    if (v.size() < 7 || v.at(1) != u'.' || v.at(2) != u' ' || !util::one_of(v.at(0), u"ГПСДХ")
        || !names_detail::all_upper(v.mid(3)))
        return false;
    const QString name = v.mid(3);
    const bool lettered = std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() || c == u'-'; });
    if (lettered && region_after(text, sp.end))
        return true;
    const bool town_letter = v.at(0) == u'Г';
    // A village's name in the neuter («С. ЗНАМЕНСКОЕ») is no surname wherever it stands.
    if (!town_letter && lettered && name.size() >= 6 && name.endsWith(u"ОЕ"))
        return true;
    const auto town = [&name, lettered, town_letter] {
        return name.size() >= 4 && lettered
            && (town_letter ? is_place_word(name.left(1) + util::lower(name.mid(1))) : settlement_ending(name, true));
    };
    const QStringView before = QStringView(text).mid(std::max<qsizetype>(0, sp.start - 12),
        std::min<qsizetype>(sp.start, 12));
    if (const QStringView b = before.trimmed(); town_letter && ((b.endsWith(u',') && b.size() >= 7
            && std::all_of(b.end() - 7, b.end() - 1, [](QChar c) { return c.isDigit(); }))
        || b.endsWith(u"РОЖДЕНИЯ:")))
        return town();
    qsizetype i = sp.start;
    while (i > 0 && sp.start - i < 3 && (text.at(i - 1) == u' ' || text.at(i - 1) == u'\u00a0'))
        --i;
    const qsizetype end = i;
    while (i > 0 && end - i < 5 && text.at(i - 1).isLetter())
        --i;
    if (i == end || end == sp.start || (i > 0 && text.at(i - 1).isLetterOrNumber()))
        return false;
    static const QSet<QString> prepositions { QStringLiteral("В"), QStringLiteral("ВО"), QStringLiteral("ИЗ"),
        QStringLiteral("ПО"), QStringLiteral("ДО"), QStringLiteral("БЛИЗ") };
    const QString preposition = text.mid(i, end - i);
    // A town's plural name in the locative the dictionary may lack («В Г. ЛИСКАХ»).
    const bool in_plural_town = town_letter && lettered && (preposition == u"В" || preposition == u"ВО")
        && name.size() >= 6 && (name.endsWith(u"АХ") || name.endsWith(u"ЯХ"));
    return prepositions.contains(preposition) && (town_letter || preposition != u"ПО") && (in_plural_town || town());
}

} // namespace

// --- double surnames --------------------------------------------------------

namespace {

// A double surname whose second part is a foreign one opened by its particle
// («Осокина-Дель Валье Ана Мартиновна», «Петровой-Де Са А.Ж.»): the name is
// found from the word after the particle; the first part, its hyphen and
// the particle before it are the person's too. A span that ends right there
// (another value) keeps them. Whether any was widened.
bool widen_double_surnames(const QString& text, std::vector<Span>& chosen)
{
    bool widened = false;
    const QString particle = QStringLiteral("(?:Дель|Дел|Де|Ди|Да|Дос|Ду|Ла|Ле|Эль|Ван|Фон|Дер)");
    static const util::Regex first_part(
        QStringLiteral(R"((?<![\w\-])[А-ЯЁ][а-яё]{1,30}+-)") + particle + QStringLiteral(R"([ \x{a0}]$)"));
    // Or the name found from the particle: «Петрова-[Де Са Жанна]».
    static const util::Regex first_part_only(QStringLiteral(R"((?<![\w\-])[А-ЯЁ][а-яё]{1,30}+-$)"));
    static const util::Regex opens_with_particle(u'^' + particle + QStringLiteral(R"([ \x{a0}][А-ЯЁ])"));
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        Span& sp = chosen[k];
        if (sp.category != PERSON || sp.start < 4 || !text.at(sp.start).isUpper())
            continue;
        // A hyphen right before the name, or before a particle of two to four letters and its blank.
        const QChar prev = text.at(sp.start - 1);
        bool hyphen = prev == u'-';
        if (prev == u' ' || prev == QChar(0x00A0))
            for (qsizetype len = 2; len <= 4 && !hyphen; ++len)
                hyphen = sp.start - 2 - len >= 0 && text.at(sp.start - 2 - len) == u'-';
        if (!hyphen)
            continue;
        const qsizetype from = std::max<qsizetype>(0, sp.start - 40);
        const QString before = text.mid(from, sp.start - from);
        const auto m = text.at(sp.start - 1) == u'-' ? (opens_with_particle.contains(sp.value) ? first_part_only.search(before) : std::nullopt)
                                                     : first_part.search(before);
        if (!m)
            continue;
        const qsizetype start = from + m->start();
        const bool taken = std::any_of(chosen.begin(), chosen.end(),
            [&](const Span& other) { return &other != &sp && other.start < sp.start && other.end > start; });
        if (!taken) {
            sp = make_span(text, start, sp.end, PERSON, sp.source);
            widened = true;
        }
    }
    return widened;
}

} // namespace

// --- records ---------------------------------------------------------------

util::Json Replacement::to_dict() const
{
    util::Json j = util::Json::object();
    j["start"] = start;
    j["end"] = end;
    j["out_start"] = out_start;
    j["out_end"] = out_end;
    j["original"] = util::u8(original);
    j["placeholder"] = util::u8(placeholder);
    j["key"] = util::u8(key);
    j["category"] = util::u8(category);
    j["source"] = util::u8(source);
    return j;
}

util::Json AnonResult::preview() const
{
    util::Json out = util::Json::array();
    for (const Replacement& r : replacements)
        out.push_back(r.to_dict());
    return out;
}

// --- set-up ----------------------------------------------------------------

std::vector<NerSpan> default_ner(const QString& text)
{
    return extract(text);
}

Anonymizer::Anonymizer(AnonStore& store, Options options)
    : store_(&store)
    , hide_case_numbers_(options.hide_case_numbers)
    , ner_(std::move(options.ner))
{
    for (const QString& word : options.stoplist)
        if (!util::strip(word).isEmpty())
            stoplist_.push_back(word);
    for (const QString& value : options.allowlist)
        if (!util::strip(value).isEmpty())
            allow_.insert(trimmed_lower(value));
    if (!ner_)
        ner_ = default_ner;
}

// --- analysis --------------------------------------------------------------

namespace {

// Whether a pet's word stands in the 60 characters before `at`, in the same
// sentence and line (or the line above, where the name opens its line), or
// an animal's breed or coat in the 60 after `end`, on its line or the next
// of a form («Кличка: Джек, порода: такса», «Кличка:
// Рекс⏎Порода: лабрадор»).
bool pet_word_near(const QString& text, qsizetype at, qsizetype end)
{
    const QString after = util::lower(text.mid(end, 60));
    if (after.contains(u"порода") || after.contains(u"породы") || after.contains(u"окрас"))
        return true;
    qsizetype from = at;
    // The line wrapped right before the name goes on above it.
    while (from > 0 && (text.at(from - 1) == u' ' || text.at(from - 1) == u'\t'))
        --from;
    if (from > 0 && text.at(from - 1) == u'\n')
        from -= from > 1 && text.at(from - 2) == u'\r' ? 2 : 1;
    // The dot of an initial ends no sentence: «Собака владельца Гапонова
    // И.Т. по кличке Буран».
    const auto initial_dot = [&text](qsizetype dot) {
        return dot >= 1 && text.at(dot) == u'.' && text.at(dot - 1).isUpper()
            && (dot == 1 || !text.at(dot - 2).isLetter());
    };
    while (from > 0 && at - from < 60 && (!util::one_of(text.at(from - 1), u".!?\n") || initial_dot(from - 1)))
        --from;
    for (qsizetype i = from; i < at;) {
        if (!text.at(i).isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < at && text.at(j).isLetter())
            ++j;
        if (is_pet_word(util::lower(text.mid(i, j - i))))
            return true;
        i = j;
    }
    return false;
}

// The names the text gives its animals after «кличка» or «по имени», a
// form's label, a dash or a cell's bar perhaps between («Кличка: Джек»,
// «кличка – Бакс», «| Кличка животного | Дина |», a line wrapped before the
// name), a pet's word before them in the sentence or its
// breed after them (a person's nickname is a person), in lower case, each
// once and at most a few.
std::vector<QString> pet_names(const QString& text)
{
    static const util::Regex given(
        QStringLiteral("(?<![\\wА-Яа-яЁё])(?:[Кк]личк(?:а|и|е|у|ой)(?:[ \\t\\x{a0}]+(?:животного|собаки|кошки|кота|"
                       "питомца|пса|щенка|лошади))?|по[ \\t\\x{a0}]+имени)[ \\t\\x{a0}]*+(?:\\r?\\n[ \\t\\x{a0}]*+)?"
                       "(?:[:|–—-][ \\t\\x{a0}]*+)?[«\"“„]?"
                       "([А-ЯЁ][а-яё]{2,20})(?![\\wА-Яа-яЁё])"),
        util::Regex::StartLimit);
    std::vector<QString> out;
    // Tried only where «кличк» («Кличк») or «по» before «имени» stands.
    std::vector<qsizetype> starts;
    for (const qsizetype at : detect::places_of_any(text, { u"личк" }))
        if (at > 0 && (text.at(at - 1) == u'к' || text.at(at - 1) == u'К'))
            starts.push_back(at - 1);
    for (const qsizetype at : detect::places_of_any(text, { u"имени" })) {
        qsizetype k = at;
        while (k > 0 && (text.at(k - 1) == u' ' || text.at(k - 1) == u'\t' || text.at(k - 1) == QChar(0x00A0)))
            --k;
        if (k < at && k >= 2 && QStringView(text).mid(k - 2, 2) == u"по")
            starts.push_back(k - 2);
    }
    if (starts.empty())
        return out;
    std::sort(starts.begin(), starts.end());
    for (const util::RegexMatch& m : detect::matches_at(text, given, starts)) {
        const QString name = util::lower(m.group(1));
        if (out.size() < 8 && std::find(out.begin(), out.end(), name) == out.end()
            && pet_word_near(text, m.start(1), m.end()))
            out.push_back(name);
    }
    return out;
}

// A company's name alone that the dictionary itself knows as one («Яндекс»,
// «Газпром», «Аэрофлот»): a name known to all, which no small firm of a
// party bears without its legal form.
bool dictionary_company(const QString& value)
{
    if (value.size() < 3 || !std::all_of(value.begin(), value.end(), [](QChar c) { return c.isLetter() || c == u'-'; }))
        return false;
    static const int orgn = Grammemes::id_of("Orgn");
    const std::vector<Parse> readings = morph().parse(util::lower(value));
    return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const Parse& p) {
        return p.tag.has(orgn) && !p.predicted;
    });
}

// The Latin spelling of a person's name in brackets in the cell under it,
// in a column set by blanks: the bracket opens at the name's own column on
// the next line («5   Ван дер Мерве Питер      ул. …⏎    (VAN DER MERWE
// PIETER),   вид …»).
std::optional<OffsetPair> latin_duplicate_below(const QString& text, qsizetype start, qsizetype end)
{
    constexpr qsizetype kLine = 240;
    // The column's gap after the name, the bracket first on the next line.
    if (end + 2 > text.size() || text.at(end) != u' ' || text.at(end + 1) != u' ')
        return std::nullopt;
    const qsizetype eol = detect::find_within(text, u'\n', end, kLine);
    if (eol < 0)
        return std::nullopt;
    qsizetype below = eol + 1;
    while (below < text.size() && below - eol <= kLine && text.at(below) == u' ')
        ++below;
    if (below >= text.size() || text.at(below) != u'(' || below == eol + 1)
        return std::nullopt;
    // At the name's own column.
    qsizetype line = start;
    while (line > 0 && start - line < kLine && text.at(line - 1) != u'\n')
        --line;
    if ((line > 0 && text.at(line - 1) != u'\n') || below - (eol + 1) != start - line)
        return std::nullopt;
    return latin_duplicate(text, eol + 1);
}

// The characters of a play in its cast list, the column headed «Роль» or
// «Персонаж» («Чацкий Александр Андреич | Бойко Максим»), are no persons,
// and neither are their names met again alone in any case («роль
// Чацкого»); the actors beside them are.
void erase_cast_characters(const QString& text, std::vector<Span>& spans)
{
    constexpr qsizetype kLongestHeading = 20;
    // Most texts have no such heading: the rows are read only where one stands.
    if (detect::places_of_any(text, { u"Роль", u"РОЛЬ", u"Персонаж", u"ПЕРСОНАЖ", u"Действующ", u"ДЕЙСТВУЮЩ" })
            .empty())
        return;
    static const QSet<QString> headings { QStringLiteral("роль"), QStringLiteral("роли"),
        QStringLiteral("персонаж"), QStringLiteral("персонажи"), QStringLiteral("действующее лицо"),
        QStringLiteral("действующие лица") };
    std::vector<OffsetPair> cells;
    detect::for_each_cell_under(
        text,
        [&](const detect::TableRow& row) {
            std::vector<std::size_t> heads;
            for (std::size_t k = 0; k < row.cells.size(); ++k) {
                const auto [a, b] = row.cells[k];
                if (b - a <= kLongestHeading && headings.contains(util::lower(text.mid(a, b - a).trimmed())))
                    heads.push_back(k);
            }
            return heads;
        },
        [&cells](qsizetype a, qsizetype b) { cells.emplace_back(a, b); });
    if (cells.empty())
        return;
    // Each character's capitalised words, stems in their order: an
    // adjective's or a noun's ending cut («Чацк», «Софь», «Фамусов»).
    // A comma or a line's break ends one («Фамусов, управляющий»).
    std::vector<QStringList> characters;
    for (const auto& [a, b] : cells) {
        QStringList stems;
        for (qsizetype i = a; i < b;) {
            qsizetype j = i;
            while (j < b && text.at(j).isLetter())
                ++j;
            if (j == i && util::one_of(text.at(i), u",\n") && !stems.isEmpty()) {
                characters.push_back(stems);
                stems.clear();
            } else if (j - i >= 4 && text.at(i).isUpper() && stems.size() < 3) {
                QString w = util::lower(text.mid(i, j - i));
                if (w.endsWith(u"ий") || w.endsWith(u"ый") || w.endsWith(u"ой"))
                    w.chop(2);
                else if (util::one_of(w.back(), u"аяьйо"))
                    w.chop(1);
                stems.push_back(w);
            }
            i = j > i ? j : i + 1;
        }
        if (!stems.isEmpty())
            characters.push_back(stems);
    }
    const auto in_cell = [&cells](const Span& sp) {
        const auto it = std::upper_bound(
            cells.begin(), cells.end(), OffsetPair { sp.start, std::numeric_limits<qsizetype>::max() });
        return it != cells.begin() && sp.end <= std::prev(it)->second;
    };
    // A word is a stem with a case ending after it, no surname's suffix
    // («Иванов» is no «Иван»).
    static const QSet<QString> endings = [] {
        QSet<QString> e;
        for (const QString& w : QStringLiteral("а я у ю ом ем ой ей ою ею е и ы ого его ому ему ым им ую").split(u' '))
            e.insert(w);
        return e;
    }();
    const auto of_stem = [](const QString& w, const QString& stem) {
        return w.startsWith(stem) && (w.size() == stem.size() || endings.contains(w.mid(stem.size())));
    };
    // The value names a character again from his first word on («Чацкого»,
    // «Марьи Антоновны», «Софьи»), or, after his surname, by his given name
    // and patronymic («Ивана Петровича»), never by that given name alone.
    const auto character_again = [&characters, &of_stem](const QString& value) {
        const QStringList words = util::lower(value).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 3)
            return false;
        return std::any_of(characters.begin(), characters.end(), [&](const QStringList& stems) {
            for (qsizetype from = 0; from <= 1; ++from) {
                if (from == 1 && (words.size() < 2 || stems.size() < 3))
                    break;
                if (from + words.size() > stems.size())
                    continue;
                bool all = true;
                for (qsizetype k = 0; k < words.size() && all; ++k)
                    all = of_stem(words.at(k), stems.at(from + k));
                if (all)
                    return true;
            }
            return false;
        });
    };
    std::sort(cells.begin(), cells.end());
    std::erase_if(spans, [&](const Span& sp) {
        return sp.category == PERSON && (in_cell(sp) || character_again(sp.value));
    });
}

// The one-word persons right after «на» whose word names a street of an
// address found in the text («ул. Радищева», «улица Радищева»).
void erase_streets_named_again(const QString& text, std::vector<Span>& spans)
{
    const auto after_na = [&text](const Span& sp) {
        if (sp.category != PERSON || sp.start < 3 || sp.value.size() < 4)
            return false;
        const qsizetype p = sp.start - 1;
        if (!util::one_of(text.at(p), u" \n\u00a0") || text.at(p - 1) != u'а' || text.at(p - 2) != u'н'
            || (p >= 3 && text.at(p - 3).isLetter()))
            return false;
        return std::all_of(sp.value.begin(), sp.value.end(), [](QChar c) { return c.isLetter(); });
    };
    if (std::none_of(spans.begin(), spans.end(), after_na))
        return;
    QSet<QString> streets;
    for (const Span& sp : spans)
        if (sp.category == ADDRESS)
            for (const QStringView kind : { QStringView(u"ул. "), QStringView(u"улица ") })
                for (qsizetype at = sp.value.indexOf(kind); at >= 0; at = sp.value.indexOf(kind, at + 1)) {
                    qsizetype b = at + kind.size(), e = b;
                    while (e < sp.value.size() && e - b < 30 && sp.value.at(e).isLetter())
                        ++e;
                    if (e > b && sp.value.at(b).isUpper())
                        streets.insert(sp.value.mid(b, e - b));
                }
    if (!streets.isEmpty())
        std::erase_if(spans, [&](const Span& sp) { return after_na(sp) && streets.contains(sp.value); });
}

// Whether a person's span is one word, a pet's name in any case («Дина»,
// «Дину», «Диной»), not a longer name that begins so («Динара»).
bool names_a_pet(const QString& value, const std::vector<QString>& pets)
{
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    static const QSet<QString> endings { QStringLiteral("а"), QStringLiteral("у"), QStringLiteral("ы"),
        QStringLiteral("е"), QStringLiteral("и"), QStringLiteral("ой"), QStringLiteral("ей"), QStringLiteral("ю"),
        QStringLiteral("я"), QStringLiteral("ом"), QStringLiteral("ем") };
    const QString word = util::lower(value);
    for (const QString& pet : pets) {
        if (word == pet)
            return true;
        // A name ending in a vowel changes it; one ending in a consonant
        // takes an ending after it («Граф», «Графа»).
        const QString stem = util::one_of(pet.back(), u"аяоеы") ? pet.chopped(1) : pet;
        if (stem.size() >= 2 && word.startsWith(stem) && endings.contains(word.mid(stem.size())))
            return true;
    }
    return false;
}

// Where one or two initials right after a bracket that closes at `close`
// end, one blank before them («(ранее — Петровой) А.В.»); -1 where none
// stand there, or where a word goes on from the last (a sentence's «Т. Е.»
// is no name's).
qsizetype initials_after_bracket(const QString& text, qsizetype close)
{
    const auto initial = [&text](qsizetype i) {
        return i + 1 < text.size() && text.at(i).isUpper() && text.at(i).unicode() >= 0x400 && text.at(i + 1) == u'.';
    };
    if (close + 3 >= text.size() || text.at(close) != u')' || !blank(text.at(close + 1)) || !initial(close + 2))
        return -1;
    qsizetype e = close + 4;
    if (initial(e))
        e += 2;
    else if (e + 1 < text.size() && blank(text.at(e)) && initial(e + 1))
        e += 3;
    return e < text.size() && text.at(e).isLetter() ? -1 : e;
}

} // namespace

AnonResult Anonymizer::analyze(const QString& original, const Call& call)
{
    // Everything is found in the text with its words broken across lines
    // joined again, and placed back on the original at the end.
    const std::optional<JoinedText> joined = join_broken_words(original);
    // So is a full name broken between two of its words, with the same offsets.
    const std::optional<QString> names_joined = join_name_lines(joined ? joined->text : original);
    const QString& text = names_joined ? *names_joined : joined ? joined->text : original;

    std::set<QString> reveal_set;
    for (const QString& r : call.reveal)
        if (!r.isEmpty())
            reveal_set.insert(trimmed_lower(r));

    std::vector<Span> spans;
    std::vector<Span> locs;
    const auto append = [&spans](std::vector<Span> more) {
        if (spans.empty())
            spans = std::move(more);
        else
            spans.insert(spans.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };

    // Fragments hidden by hand. A range is kept inside the text; a reversed
    // or empty one hides nothing.
    const qsizetype n = text.size();
    for (const Hide& h : call.hide) {
        if (const auto* range = std::get_if<std::pair<qsizetype, qsizetype>>(&h)) {
            const qsizetype s0 = std::clamp<qsizetype>(range->first, 0, original.size());
            const qsizetype e0 = std::clamp<qsizetype>(range->second, 0, original.size());
            const qsizetype s = joined ? joined->joined(s0) : s0;
            const qsizetype e = joined ? joined->joined(e0) : e0;
            if (s < e)
                spans.push_back(make_span(text, s, e, MANUAL, kManualSource));
        } else {
            append(find_all(text, std::get<QString>(h), MANUAL, kManualSource));
        }
    }
    for (const QString& word : stoplist_)
        append(find_all(text, word, MANUAL, kManualSource));

    append(find_regex_spans(text, hide_case_numbers_));
    add_column_addresses(text, spans);
    add_blank_line_addresses(text, spans);
    add_values_after_leaders(text, spans);
    // A register cut at a fixed width is told by its lines as they came, before
    // any of its cut words were joined; its values are put back on the text read.
    if (joined) {
        std::vector<Span> cut;
        add_fixed_width_values(original, cut);
        for (const Span& sp : cut)
            spans.push_back(make_span(text, joined->joined(sp.start), joined->joined(sp.end), sp.category, sp.source));
    } else {
        add_fixed_width_values(text, spans);
    }

    // The person finder reads every line's tokens once; the recogniser's
    // persons are cut into mentions on those same tokens, not on each line
    // read again for each of its mentions.
    names_detail::TextLines lines;
    const std::vector<OffsetPair> found_persons = find_person_spans(text, &lines);
    names_detail::LineTokens line;
    line.lines = &lines;

    const QString ner_source = QStringLiteral("ner");
    // The names of animals the recogniser takes for persons, by the animal's
    // word before them («собака Найда»): that name alone is the animal's
    // wherever the text writes it again («Найда бегала без поводка»).
    std::vector<QString> pets = pet_names(text);
    for (const NerSpan& ent : ner_(text)) {
        const qsizetype es = std::clamp<qsizetype>(ent.start, 0, n);
        const qsizetype ee = std::clamp<qsizetype>(ent.end, es, n);
        if (ent.type == QStringLiteral("PER")) {
            if (pets.size() < 8 && ee - es >= 3 && std::all_of(text.begin() + es, text.begin() + ee, [](QChar c) {
                    return c.isLetter();
                }) && names_an_animal(text, es, ee)) {
                const QString pet = util::lower(text.mid(es, ee - es));
                if (std::find(pets.begin(), pets.end(), pet) == pets.end())
                    pets.push_back(pet);
            }
            // A table's caption the recogniser takes for a surname («Голов»).
            if (std::none_of(text.begin() + es, text.begin() + ee, [](QChar c) { return c == u' '; })
                && in_table_header(text, es))
                continue;
            for (const auto& [s, e] : names_detail::refine_person_span(text, es, ee, line))
                spans.push_back(make_span(text, s, e, PERSON, ner_source));
            continue;
        }
        const bool is_org = ent.type == QStringLiteral("ORG");
        const bool is_loc = ent.type == QStringLiteral("LOC");
        if (!is_org && !is_loc)
            continue;
        const auto parts = line_parts(text, es, ee);
        for (const auto& [s, e] : parts) {
            const QString val = text.mid(s, e - s);
            if (is_generic(val))
                continue;
            if (is_loc) {
                locs.push_back(make_span(text, s, e, ADDRESS, ner_source));
                continue;
            }
            // A heading line above a company name is no part of the name.
            if (parts.size() > 1 && common_words(val))
                continue;
            // A foreign firm's legal form wrapped onto the next line
            // («Nordmark Survey⏎AB») is no body's short name in capitals.
            const bool latin_form = parts.size() > 1 && val.size() <= 5
                && std::all_of(val.begin(), val.end(),
                    [](QChar c) { return c.unicode() < 0x80 && (c.isLetter() || c == u'.'); });
            if ((is_public_body(val) && !latin_form) || is_heading(val) || dictionary_company(val))
                continue;
            spans.push_back(make_span(text, s, e, ORG, ner_source));
        }
    }

    const QString rule_source = QStringLiteral("rule");
    for (const auto& [s, e] : found_persons) {
        // No person is a body's adjective with its second name in brackets,
        // read with it or not: «Казанским (Приволжским) федеральным
        // университетом».
        qsizetype w = s;
        while (w < e && text.at(w).isLetter())
            ++w;
        if (w > s && (e == w || (e > w + 2 && text.at(e - 1) == u')'))
            && adjective_before_bracketed_name(text, w, text.mid(s, w - s)))
            continue;
        spans.push_back(make_span(text, s, e, PERSON, rule_source));
    }
    // A street's name read on over the capitalised words after it ends where
    // a person the finder reads opens inside it and goes on to its end or
    // past it: «на площади Гагарина Суханов Егор Иванович управлял …» names
    // the square alone, and the person after it.
    if (!found_persons.empty()) {
        std::vector<OffsetPair> by_start;
        for (Span& sp : spans) {
            if (sp.category != ADDRESS || !sp.source.startsWith(u"regex"))
                continue;
            if (by_start.empty()) {
                by_start = found_persons;
                std::sort(by_start.begin(), by_start.end());
            }
            const auto it = std::lower_bound(by_start.begin(), by_start.end(), OffsetPair { sp.start + 1, 0 });
            for (auto p = it; p != by_start.end() && p->first < sp.end; ++p) {
                // The person opens with a word, not an initial, and the
                // street's name ends on a capitalised word before it: a
                // house's letter («литера В. Иных») is no name's word.
                if (p->second < sp.end || !blank(text.at(p->first - 1)) || p->first + 1 >= n
                    || !text.at(p->first).isUpper() || !text.at(p->first + 1).isLower())
                    continue;
                qsizetype cut = p->first;
                while (cut > sp.start && blank(text.at(cut - 1)))
                    --cut;
                qsizetype word = cut;
                while (word > sp.start && text.at(word - 1).isLetter())
                    --word;
                if (cut - word >= 2 && word - sp.start >= 3 && text.at(word).isUpper() && text.at(cut - 1).isLower())
                    sp = make_span(text, sp.start, cut, ADDRESS, sp.source);
                break;
            }
        }
    }
    // A highway's «Ш.» that a person's first initial stands glued before is
    // that person's second initial: «Р.Ш. Петровский, 2» names no address;
    // nor is one that opens a person's two initials («Ш.И. Ручкин, Д.Е.
    // Лысенко»), a highway's name being no initial.
    {
        std::vector<OffsetPair> initialled;
        for (const auto& [s, e] : found_persons)
            if (s + 2 < e && text.at(s).isUpper() && text.at(s + 1) == u'.')
                initialled.emplace_back(s, e);
        if (!initialled.empty()) {
            std::sort(initialled.begin(), initialled.end());
            std::erase_if(spans, [&](const Span& sp) {
                if (sp.category != ADDRESS || sp.start < 2 || sp.start + 1 >= n || text.at(sp.start) != u'Ш'
                    || text.at(sp.start + 1) != u'.')
                    return false;
                const auto it = std::upper_bound(initialled.begin(), initialled.end(),
                    OffsetPair { sp.start, std::numeric_limits<qsizetype>::max() });
                if (it == initialled.begin() || sp.start >= std::prev(it)->second)
                    return false;
                qsizetype next = sp.start + 2;
                while (next < n && next - sp.start < 4 && blank(text.at(next)))
                    ++next;
                const bool opens_initials = std::prev(it)->first == sp.start && next + 1 < n && text.at(next).isUpper()
                    && text.at(next + 1) == u'.';
                return std::prev(it)->first < sp.start || opens_initials;
            });
        }
    }
    // A person's words inside a firm's quoted name, or the name it is named
    // after, are the firm's: «колхоз «Путь Ильича»», «завод имени Петрова»;
    // so are those inside a bank's quotes after its legal form, the name
    // wrapped too: «АО «Тинькофф⏎Банк»», which stays in clear.
    // Whether a firm's span acts as a public body: asked of the quoted names
    // here and of every firm again below, each span's answer read once.
    std::map<OffsetPair, bool> public_body_at;
    const auto public_body = [&text, &public_body_at](const Span& sp) {
        const auto [it, added] = public_body_at.try_emplace(OffsetPair { sp.start, sp.end }, false);
        if (added)
            it->second = acts_as_public_body(text, sp.start, sp.end);
        return it->second;
    };
    {
        std::vector<OffsetPair> named;
        for (const Span& sp : spans) {
            if (sp.category != ORG || sp.value.isEmpty())
                continue;
            if (sp.source == ner_source
                && (util::one_of(sp.value.at(0), u"«\"“„") || sp.value.startsWith(u"имени")
                    || sp.value.startsWith(u"им."))) {
                named.emplace_back(sp.start, sp.end);
            } else if (const qsizetype open = sp.value.indexOf(u'«'); open > 0) {
                if (const qsizetype close = sp.value.lastIndexOf(u'»');
                    close > open && public_body(sp))
                    named.emplace_back(sp.start + open, sp.start + close);
            }
        }
        std::sort(named.begin(), named.end());
        if (!named.empty())
            std::erase_if(spans, [&named](const Span& sp) {
                if (sp.category != PERSON)
                    return false;
                const auto it = std::upper_bound(named.begin(), named.end(), OffsetPair { sp.start, sp.end });
                return it != named.begin() && std::prev(it)->first < sp.start && sp.end <= std::prev(it)->second;
            });
    }

    // A person's name spelt in Latin letters in brackets after it is that
    // person's too, and so is a former surname in brackets.
    for (std::size_t k = 0, count = spans.size(); k < count; ++k)
        if (spans[k].category == PERSON) {
            if (const auto latin = latin_duplicate(text, spans[k].end))
                spans.push_back(make_span(text, latin->first, latin->second, PERSON, rule_source));
            else if (const auto below = latin_duplicate_below(text, spans[k].start, spans[k].end))
                spans.push_back(make_span(text, below->first, below->second, PERSON, rule_source));
            else if (const auto former = former_surname_in_brackets(text, spans[k].end)) {
                spans.push_back(make_span(text, former->first, former->second, PERSON, rule_source));
                // The initials after the bracket are the surname's before it,
                // the bracket's words between: «Синицыной (ранее — Петровой)
                // А.В.».
                if (const qsizetype e = initials_after_bracket(text, former->second); e > 0)
                    spans.push_back(make_span(text, former->second + 2, e, PERSON, rule_source));
            }
        }
    // So is a word of it spelt in Latin letters anywhere else, as a device's
    // printout or a foreign paper writes it («GARIPOV»): in a text with a
    // Latin word, the persons' words made only then.
    if (first_latin_word(text) < text.size()) {
        std::vector<QString> words;
        for (const Span& sp : spans)
            if (sp.category == PERSON)
                for (qsizetype i = 0; i < sp.value.size();) {
                    qsizetype e = i;
                    while (e < sp.value.size() && sp.value.at(e).isLetter())
                        ++e;
                    if (e > i)
                        words.push_back(sp.value.mid(i, e - i));
                    i = e + 1;
                }
        for (const auto& [s, e] : latin_spellings(text, words))
            spans.push_back(make_span(text, s, e, PERSON, rule_source));
    }
    // A bank, a payment system and a state institution that is no party stay
    // in clear, as courts do.
    std::erase_if(spans, [&public_body](const Span& sp) { return sp.category == ORG && public_body(sp); });
    // So are the contacts of a court or a public body named just before them.
    std::vector<std::pair<qsizetype, qsizetype>> cleared; // those contacts' places, by start
    {
        const std::vector<char> of_bodies = public_body_contacts(text, spans);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (!of_bodies[k])
                spans[kept++] = std::move(spans[k]);
            else
                cleared.emplace_back(spans[k].start, spans[k].end);
        spans.resize(kept);
        std::sort(cleared.begin(), cleared.end());
        for (std::size_t k = 1; k < cleared.size(); ++k)
            cleared[k].second = std::max(cleared[k].second, cleared[k - 1].second);
    }
    // An event's place (a paid parking's, an offence's) is no one's address.
    std::erase_if(
        spans, [&text](const Span& sp) { return sp.category == ADDRESS && event_place(text, sp.start, sp.end); });
    // A pet's name the text gives («собака по кличке Дина») is no person
    // where it stands alone again («как Дина бежала»).
    if (!pets.empty())
        std::erase_if(spans, [&pets](const Span& sp) { return sp.category == PERSON && names_a_pet(sp.value, pets); });
    // Nor is a street the text names with its kind in an address («ул.
    // Радищева, д. 28») met again by its name alone after «на» («салон на
    // Радищева»).
    erase_streets_named_again(text, spans);
    erase_cast_characters(text, spans);
    // Nor is an author, an editor or an applicant the text cites, the
    // adjective of a body's name wrapped before its noun or of a settlement's
    // before its unit words, nor common words in capitals before a statute's
    // or a settlement's letter, nor a place's adjective before a school's or a
    // municipal unit's letters.
    std::erase_if(spans, [&text](const Span& sp) {
        return sp.category == PERSON
            && (cited_in_literature(text, sp.start, sp.end) || adjective_wrapped_before_its_noun(text, sp.start, sp.end)
                || letter_after_common_capitals(text, sp) || town_after_place_preposition(text, sp)
                || before_municipal_unit(text, sp.start, sp.end)
                || adjective_before_body_abbreviation(text, sp.start, sp.end));
    });
    // A passport's number broken onto the next line reads as the postcode
    // opening the address after it («паспорт 5819⏎604152, г. Гдов, …»): the
    // address begins past the number.
    {
        std::vector<std::pair<qsizetype, qsizetype>> numbers;
        for (const Span& sp : spans)
            if (sp.category == PASSPORT)
                numbers.emplace_back(sp.start, sp.end);
        std::sort(numbers.begin(), numbers.end());
        for (Span& sp : spans) {
            if (numbers.empty() || sp.category != ADDRESS)
                continue;
            const auto after = std::upper_bound(numbers.begin(), numbers.end(), std::make_pair(sp.start, sp.start));
            if (after == numbers.begin())
                continue;
            const auto& [ns, ne] = *(after - 1);
            if (!(ns < sp.start && sp.start < ne && ne < sp.end))
                continue;
            qsizetype s = ne;
            while (s < sp.end && (text.at(s) == u',' || util::is_space(text.at(s).unicode())))
                ++s;
            sp.start = s;
            sp.value = text.mid(s, sp.end - s);
        }
    }
    std::vector<Span> chosen = extend_addresses(text, resolve_overlaps(std::move(spans)), locs);
    // A short given name is tied to its person at the end, not filed first
    // as a person of its own.
    std::vector<Span> short_names;
    std::erase_if(chosen, [&short_names](const Span& sp) {
        if (sp.category != PERSON || full_names_for(sp.value).isEmpty())
            return false;
        short_names.push_back(sp);
        return true;
    });
    if (readings_.size() > kMaxReadings)
        readings_.clear();
    // A value other than a person's is kept as written, so that restoring
    // gives the broken lines back; its joined form is a variant of it.
    const auto registered = [&](const std::vector<Span>& found) {
        if (!joined)
            return register_spans(found);
        std::vector<Span> as_written = found;
        std::vector<const Span*> rejoined;
        for (std::size_t i = 0; i < found.size(); ++i) {
            Span& sp = as_written[i];
            if (sp.category == PERSON)
                continue;
            const auto [s, e] = joined->original(sp.start, sp.end);
            sp.value = original.mid(s, e - s);
            if (sp.value != found[i].value)
                rejoined.push_back(&found[i]);
        }
        Assignment out = register_spans(as_written);
        for (const Span* sp : rejoined)
            store_->get_or_add(sp->category, sp->value);
        return out;
    };
    if (filed_at_ != store_->version() || filed_.size() > kMaxReadings || persons_filed_.size() > kMaxReadings) {
        filed_.clear();
        persons_filed_.clear();
    }
    Assignment assigned = registered(chosen);

    // Values hidden once stay hidden wherever they occur again.
    // A known value where a detector's span already stands would lose to it.
    const auto outranking = outranking_known(chosen);
    // The spans are chosen again all the same when some were left out so:
    // the choice then gives what it gave with them.
    bool left_out = false;
    const std::vector<Span> known = known_spans(text, &lines, &outranking, &left_out);
    if (!known.empty() || left_out) {
        std::vector<Span> merged = std::move(chosen);
        // A span repeated by several entries' forms decides nothing twice:
        // the first of equal spans is the one the choice would keep.
        merged.reserve(merged.size() + known.size());
        // A value met again inside a body's contact is a part of that
        // contact («630099, г. Новосибирск» of a bank's address).
        const auto in_cleared = [&cleared](const Span& sp) {
            const auto below
                = std::lower_bound(cleared.begin(), cleared.end(), std::make_pair(sp.end, qsizetype { -1 }));
            return below != cleared.begin() && (below - 1)->second > sp.start;
        };
        // A person's form met again across the edge of a mention the finder
        // chose reads its words apart from how the finder did: in «Иванов
        // И.И. Иванов И.И.» the form «И.И. Иванов» straddles two mentions, and
        // taking it would leave the outer words of both in clear. Nor is one
        // inside a mention with the former surname in brackets («Белозерской
        // (Сабировой) Динары Юрьевны»): it is one person, and the form would
        // leave its first words in clear.
        const std::size_t chosen_count = merged.size();
        const auto crosses_mention = [&merged, chosen_count](const Span& sp) {
            if (sp.category != PERSON)
                return false;
            const auto first = merged.begin();
            const auto last = merged.begin() + static_cast<std::ptrdiff_t>(chosen_count);
            auto it = std::lower_bound(first, last, sp.start, [](const Span& c, qsizetype at) { return c.start < at; });
            if (it != first)
                --it;
            for (; it != last && it->start < sp.end; ++it)
                if (it->category == PERSON && it->end > sp.start
                    && ((it->start < sp.start && it->end < sp.end) || (it->start > sp.start && it->end > sp.end)
                        || (it->start <= sp.start && it->end >= sp.end && it->end - it->start > sp.end - sp.start
                            && it->value.contains(u'('))))
                    return true;
            return false;
        };
        for (const std::size_t k : first_of_each_place(known))
            if (!in_cleared(known[k]) && !crosses_mention(known[k]))
                merged.push_back(known[k]);
        chosen = resolve_overlaps(std::move(merged));
        assigned = registered(chosen);
    }
    // Read last, so that every mention, found or met again, takes its first part.
    if (widen_double_surnames(text, chosen))
        assigned = registered(chosen);

    add_short_names(chosen, assigned, short_names);
    add_nicknames(text, chosen, assigned);

    // The chosen spans are placed where they stand, each beside a pointer to
    // its assignment: a long text has hundreds of thousands of them, and a
    // second vector of spans would be as many fresh pages to touch.
    std::vector<Placement> placed;
    placed.reserve(chosen.size());
    std::size_t kept = 0;
    // The chosen spans come by start, as their assignment does: each is
    // looked up next to the one before.
    auto next = assigned.cbegin();
    for (Span& sp : chosen) {
        const std::pair<qsizetype, qsizetype> at { sp.start, sp.end };
        if (next == assigned.cend() || next->first != at)
            next = assigned.find(at);
        if (next == assigned.cend())
            throw std::out_of_range("no assignment for a chosen span");
        const auto& id = (next++)->second;
        if (!allow_.empty() || !reveal_set.empty()) {
            const QString v = trimmed_lower(sp.value);
            if (allow_.contains(v) || reveal_set.contains(v) || reveal_set.contains(util::lower(id.first)))
                continue;
        }
        Span& out = chosen[kept++];
        if (joined) {
            const auto [s, e] = joined->original(sp.start, sp.end);
            out = make_span(original, s, e, sp.category, sp.source);
        } else if (&out != &sp) {
            out = std::move(sp);
        }
        placed.push_back(&id);
    }
    chosen.resize(kept);

    filed_at_ = store_->version();
    if (call.save)
        store_->save();
    return render(original, chosen, placed);
}

// --- short names and nicknames ---------------------------------------------

void Anonymizer::add_short_names(std::vector<Span>& chosen, Assignment& assigned, const std::vector<Span>& short_names)
{
    // «Саша», «Сашей» beside «Смирнов Александр …» is that person when the
    // text names one person only with a full name it stands for; otherwise
    // it is a person of its own, as any other name (no guessing).
    const auto by_start = [](const Span& a, const Span& b) { return a.start < b.start; };
    if (short_names.empty()) {
        stable_sort_unless_sorted(chosen, by_start);
        return;
    }
    // The chosen persons with a surname by their given name: the keys they
    // are filed under and the place of the last of them, kept up to date as
    // short names join them, instead of every person read for each.
    struct Named {
        QSet<QString> keys;
        std::size_t last = 0;
        std::pair<QString, QString> place;
    };
    QHash<QString, Named> by_name;
    const auto index_person = [&](std::size_t i) {
        const Span& c = chosen[i];
        if (c.category != PERSON)
            return;
        const auto shared = readings_of(c.value);
        const std::vector<PersonName>& rs = *shared;
        if (!rs.empty() && rs[0].surname && rs[0].name) {
            Named& named = by_name[*rs[0].name];
            named.place = assigned.at({ c.start, c.end });
            named.keys.insert(named.place.first);
            named.last = i;
        }
    };
    for (std::size_t i = 0; i < chosen.size(); ++i)
        index_person(i);
    ChosenPlaces places(chosen);
    for (const Span& sp : short_names) {
        if (places.overlaps(sp))
            continue; // a known value took its place
        const QStringList full = full_names_for(sp.value);
        QSet<QString> keys;
        std::pair<QString, QString> place;
        std::optional<std::size_t> last;
        for (const QString& name : full)
            if (const auto it = by_name.constFind(name); it != by_name.constEnd()) {
                keys.unite(it->keys);
                if (!last || it->last > *last) {
                    last = it->last;
                    place = it->place;
                }
            }
        if (keys.size() == 1) {
            // The person's placeholder (and role) in the short name's own case.
            QString base = place.second;
            base.truncate(base.indexOf(u'|') >= 0 ? base.indexOf(u'|') : base.size() - 1);
            const QString mark = case_mark(parse_person(sp.value).front().case_);
            assigned[{ sp.start, sp.end }] = { place.first, base + (mark.isEmpty() ? QString() : u'|' + mark) + u']' };
        } else {
            const Assignment own = register_spans({ sp });
            assigned.insert(own.begin(), own.end());
        }
        chosen.push_back(sp);
        places.add(sp);
        index_person(chosen.size() - 1);
    }
    stable_sort_unless_sorted(chosen, by_start);
}

void Anonymizer::add_nicknames(const QString& text, std::vector<Span>& chosen, Assignment& assigned)
{
    // «Смирнов, известный по прозвищу "Серый"»: the nickname the text gives
    // a person just named is that person, wherever it occurs in the text.
    static const util::Regex given(QStringLiteral(
        "(?<![\\wА-Яа-яЁё])(?:прозвищ[уеа]|кличк[еуиа]|по-уличному)[ \\t\\x{a0}]*[«\"“„]?([А-ЯЁ][а-яё]{2,})[»\"”“]?"),
        util::Regex::StartLimit);
    // The three words sought each by its rarest letter (util::find_text): a
    // reading of the text for all three at once stops at every «пр» and «по».
    const std::vector<util::RegexMatch> givings
        = detect::matches_at(text, given, detect::places_of_any(text, { u"прозвищ", u"кличк", u"по-уличному" }));
    if (givings.empty())
        return;
    // The persons by where they end, to find the one just before a place
    // without reading them all for each nickname.
    std::vector<std::pair<qsizetype, std::size_t>> person_ends; // (end, index in chosen)
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i].category == PERSON)
            person_ends.emplace_back(chosen[i].end, i);
    std::sort(person_ends.begin(), person_ends.end());
    // The last of the chosen persons that ends at most 80 characters before
    // `at` with no full stop between.
    const auto person_before = [&](qsizetype at) -> const Span* {
        const Span* best = nullptr;
        std::size_t best_index = 0;
        const auto from
            = std::lower_bound(person_ends.begin(), person_ends.end(), std::make_pair(at - 80, std::size_t { 0 }));
        for (auto it = from; it != person_ends.end() && it->first <= at; ++it) {
            const Span& sp = chosen[it->second];
            if ((!best || it->second > best_index) && !text.mid(sp.end, at - sp.end).contains(QLatin1Char('.'))) {
                best = &sp;
                best_index = it->second;
            }
        }
        return best;
    };
    // «собака Смирнова по кличке Граф»: an animal's name, not its owner's nickname.
    std::vector<std::pair<QString, std::pair<QString, QString>>> names; // nickname, its person's placeholder
    QSet<QString> named;
    for (const util::RegexMatch& m : givings)
        if (const Span* p = person_before(m.start()); p && !pet_word_near(text, m.start(), m.end())) {
            // A nickname given again takes nothing more: its places are taken
            // by the first giving.
            if (named.contains(m.group(1)))
                continue;
            named.insert(m.group(1));
            // The person's placeholder in the nominative: the nickname has no case of the name.
            auto place = assigned.at({ p->start, p->end });
            if (const qsizetype bar = place.second.indexOf(u'|'); bar >= 0)
                place.second = place.second.left(bar) + u']';
            names.emplace_back(m.group(1), place);
        }
    if (names.empty())
        return;
    ChosenPlaces places(chosen);
    for (const auto& [nick, place] : names)
        for (const Span& found : find_all(text, nick, PERSON, QStringLiteral("rule"), true)) {
            // Only the word as written with its capital, never a common word.
            if (found.value != nick || places.overlaps(found))
                continue;
            chosen.push_back(found);
            places.add(found);
            assigned[{ found.start, found.end }] = place;
        }
    std::sort(chosen.begin(), chosen.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
}

// --- tolerant search -------------------------------------------------------

QString flex_pattern(const QString& form, bool single_line)
{
    static const util::Regex word_gap(QStringLiteral("[\\s.]+"));
    QStringList pieces;
    for (const QString& piece : word_gap.split(form))
        if (!piece.isEmpty())
            pieces.push_back(util::regex_escape(piece));
    const QString gap = single_line ? QStringLiteral("[ \\t\\x{a0}]*") : QStringLiteral("\\s*");
    QString body = pieces.join(QStringLiteral("\\.?") + gap);
    if (form.endsWith(u'.'))
        body += QStringLiteral("\\.");
    return body;
}

std::vector<Span> Anonymizer::find_all(
    const QString& text, const QString& needle, const QString& category, const QString& source, bool single_line)
{
    const QString body = flex_pattern(util::strip(needle), single_line);
    // A blank needle would match the empty text between any two words.
    if (body.isEmpty())
        return {};
    const util::Regex re(kNotAfterWord + body + kNotBeforeWord, util::Regex::CaseInsensitive);
    std::vector<Span> out;
    for (const util::RegexMatch& m : re.find_all(text))
        out.push_back(Span { m.start(), m.end(), category, m.group(0), source });
    return out;
}

// --- address extension -----------------------------------------------------

std::vector<Span> Anonymizer::extend_addresses(
    const QString& text, std::vector<Span> chosen, const std::vector<Span>& locs)
{
    static const util::Regex city_word(QStringLiteral("(?:г\\.|город)\\s*$"));
    // A form's label sets its value apart by blanks alone, two or more
    // («Адрес за пределами РФ   Calle …»): no place before an address.
    const auto gap_ok = [&text](qsizetype from, qsizetype to) {
        if (to - from > 3)
            return false;
        bool comma = false;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = text.at(i);
            if (c != u' ' && c != u'\t' && c != QChar(0x00A0) && c != u',')
                return false;
            comma = comma || c == u',';
        }
        return comma || to - from < 2;
    };
    // The places by where they end, and the chosen spans by where they
    // begin with the farthest end of those before: an address meets only
    // the places that end just before it, not every place of the text.
    // A region in an oblique case right after a noun, no preposition, is
    // that noun's («в реестре адвокатов Свердловской области, 620026, г. …»):
    // an address that opens with its postcode does not take it in.
    const auto of_a_noun = [&text](const Span& loc) {
        static const util::Regex oblique(QStringLiteral(R"(^[А-ЯЁ][а-яё]{1,30}(?:ой|ого|их|ых)(?![\w\-]))"));
        static const QSet<QString> prepositions { QStringLiteral("в"), QStringLiteral("во"), QStringLiteral("на"),
            QStringLiteral("по"), QStringLiteral("из"), QStringLiteral("от"), QStringLiteral("до"),
            QStringLiteral("у"), QStringLiteral("при"), QStringLiteral("к") };
        qsizetype e = loc.start;
        while (e > 0 && loc.start - e < 40 && (blank(text.at(e - 1)) || text.at(e - 1) == u'\n'))
            --e;
        qsizetype w = e;
        while (w > 0 && e - w <= 30 && text.at(w - 1).isLetter())
            --w;
        return w < e && text.at(w).isLower() && !prepositions.contains(text.mid(w, e - w))
            && oblique.contains(loc.value);
    };
    const auto opens_with_postcode = [&text](qsizetype at) {
        if (at + 6 > text.size() || (at + 6 < text.size() && text.at(at + 6).isDigit()))
            return false;
        return std::all_of(text.begin() + at, text.begin() + at + 6, [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    static const util::Regex phrase_gap_re(QStringLiteral(R"(^(?:,[ \x{a0}](?:по|на|в)[ \x{a0}]|[ \x{a0}]\()$)"));
    const auto phrase_gap = [&text](qsizetype from, qsizetype to) {
        return (text.at(from) == u',' || text.at(from) == u' ') && phrase_gap_re.match_at(text.mid(from, to - from), 0);
    };
    // The place is one word or two in the prepositional after «в» or «во».
    const auto in_city_phrase = [&text](const Span& loc) {
        static const util::Regex city(QStringLiteral(R"(^(?:[А-ЯЁ][а-яё]{2,30}+(?<=ом|ем|ой|ей)[ \x{a0}])?[А-ЯЁ][а-яё]{2,30}+(?<=[еи])$)"));
        return loc.start >= 2 && (text.at(loc.start - 1) == u' ' || text.at(loc.start - 1) == QChar(0x00A0))
            && (QStringView(text).mid(loc.start - 2, 1) == u"в" || (loc.start >= 3 && QStringView(text).mid(loc.start - 3, 2) == u"во"))
            && (loc.start < 3 || !text.at(loc.start - 3).isLetter() || QStringView(text).mid(loc.start - 3, 2) == u"во")
            && city.contains(loc.value);
    };
    std::vector<std::pair<qsizetype, std::size_t>> by_end; // (end, index in locs)
    for (std::size_t k = 0; k < locs.size(); ++k)
        by_end.emplace_back(locs[k].end, k);
    std::sort(by_end.begin(), by_end.end());
    std::vector<std::pair<qsizetype, qsizetype>> reach; // (start, farthest end of the spans up to it)
    for (const Span& sp : chosen)
        reach.emplace_back(sp.start, sp.end);
    std::sort(reach.begin(), reach.end());
    for (std::size_t k = 1; k < reach.size(); ++k)
        reach[k].second = std::max(reach[k].second, reach[k - 1].second);
    // Each address widened in its place; the other spans stay as they are.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        Span& sp = chosen[i];
        if (sp.category != ADDRESS)
            continue;
        qsizetype start = sp.start;
        // Each round reads the places in their order, as far as one ends
        // in the gap before the start as it now is.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t after = 0;;) {
                std::size_t next_loc = locs.size();
                for (qsizetype end = std::max<qsizetype>(0, start - 3); end <= start; ++end) {
                    if (!gap_ok(end, start))
                        continue;
                    const auto it = std::lower_bound(by_end.begin(), by_end.end(), std::make_pair(end, after));
                    if (it != by_end.end() && it->first == end)
                        next_loc = std::min(next_loc, it->second);
                }
                // A city in a phrase, its kind left out, before the street
                // and the house the phrase goes on with («в Вологде, по
                // Советскому пр-ту, д. 5», «в Подольске (ул. Мира, д. 5)»).
                if (next_loc == locs.size() && start == sp.start
                    && std::any_of(sp.value.begin(), sp.value.end(), [](QChar c) { return c.isDigit(); }))
                    for (qsizetype end = std::max<qsizetype>(0, start - 6); end < start - 1; ++end)
                        if (phrase_gap(end, start)) {
                            const auto it = std::lower_bound(by_end.begin(), by_end.end(), std::make_pair(end, after));
                            if (it != by_end.end() && it->first == end && in_city_phrase(locs[it->second]))
                                next_loc = std::min(next_loc, it->second);
                        }
                if (next_loc == locs.size())
                    break;
                const Span& loc = locs[next_loc];
                if (start == sp.start && opens_with_postcode(start) && of_a_noun(loc))
                    break;
                const qsizetype from = std::max<qsizetype>(0, loc.start - 7);
                const auto m = city_word.search(text.mid(from, loc.start - from));
                const qsizetype next = loc.start - (m ? m->end() - m->start() : 0);
                if (next != start) {
                    start = next;
                    changed = true;
                }
                after = next_loc + 1;
            }
        }
        // The postcode before the places so taken opens the address: «671610,
        // Бурятия, Баргузинский р-н, …»; a number's last group or a
        // numbered paper's number is none («22 14 305871, Бурятия», «№ 305871, …»).
        if (start != sp.start) {
            qsizetype p = start;
            if (p >= 1 && blank(text.at(p - 1)))
                --p;
            if (p >= 7 && text.at(p - 1) == u',' && opens_with_postcode(p - 7)) {
                const qsizetype code = p - 7;
                const qsizetype mark = code >= 2 && blank(text.at(code - 1)) ? code - 2 : code - 1;
                const bool alone = code == 0
                    || (!text.at(code - 1).isLetterOrNumber() && !text.at(mark).isDigit() && text.at(mark) != u'№');
                if (alone)
                    start = code;
            }
        }
        // A city named after «в» before the street and house that follow
        // «на» or «по» is theirs («живёт в Твери на улице Советской, дом 5»).
        static const util::Regex onto_street(QStringLiteral(R"((?<=[\w.]),?[ \x{a0}](?:на|по)[ \x{a0}]$)"));
        if (start == sp.start && start >= 8 && text.at(start).isLower()
            && std::any_of(sp.value.begin(), sp.value.end(), [](QChar c) { return c.isDigit(); })) {
            const qsizetype from = start - 6;
            if (const auto m = onto_street.search(text.mid(from, start - from))) {
                const qsizetype loc_end = from + m->start();
                const auto it = std::lower_bound(by_end.begin(), by_end.end(), std::make_pair(loc_end, std::size_t { 0 }));
                if (it != by_end.end() && it->first == loc_end) {
                    const Span& loc = locs[it->second];
                    const qsizetype from_in = std::max<qsizetype>(0, loc.start - 7);
                    const auto kind = city_word.search(text.mid(from_in, loc.start - from_in));
                    const qsizetype city = loc.start - (kind ? kind->end() - kind->start() : 0);
                    // «в» may end the line above the city («найма в⏎  г. Коврове на ул. …»).
                    qsizetype in = city;
                    bool wrapped = false;
                    while (in > 0 && city - in < 24
                        && (blank(text.at(in - 1)) || (text.at(in - 1) == u'\n' && !std::exchange(wrapped, true))))
                        --in;
                    if (in >= 1 && in < city && text.at(in - 1) == u'в' && (in == 1 || !text.at(in - 2).isLetter()))
                        start = city;
                }
            }
        }
        // Blocked by a span that begins before it and reaches past its new start.
        const auto before = std::lower_bound(reach.begin(), reach.end(), std::make_pair(sp.start, qsizetype { -1 }));
        const bool blocked = start != sp.start && before != reach.begin() && (before - 1)->second > start;
        if (start != sp.start && !blocked)
            sp = make_span(text, start, sp.end, ADDRESS, sp.source);
    }
    // An address that opens a table's cell whose row is empty before it
    // began in the same cell of the row above when that cell ends in a
    // comma: «| … | по адресу: 630099, г. Новосибирск,⏎|   | ул. Советская,
    // д. 64, …». The places and the postcode that end that cell are the
    // address's first part; a garden partnership read as a firm stands
    // among them as a place («| г. Тула, СНТ «Рассвет», |⏎|   | уч. 15 |»).
    static const util::Regex partnership(QStringLiteral(R"(^(?:СНТСН|СНТ|ДНТСН|ДНТ|ДНП|ТСН|НСТ|СНП|ОНТ)\h)"));
    std::vector<std::pair<qsizetype, std::size_t>> partnerships; // (end, index in chosen)
    for (std::size_t k = 0; k < chosen.size(); ++k)
        if (chosen[k].category == ORG && partnership.match_at(chosen[k].value, 0))
            partnerships.emplace_back(chosen[k].end, k);
    std::sort(partnerships.begin(), partnerships.end());
    std::vector<Span> heads;
    for (const Span& sp : chosen) {
        if (sp.category != ADDRESS)
            continue;
        qsizetype line = sp.start;
        int bars = 0;
        // Whether the row holds nothing before the address's cell.
        bool empty_before = true;
        while (line > 0 && text.at(line - 1) != u'\n' && sp.start - line < 400) {
            const QChar c = text.at(line - 1);
            if (c == u'|')
                ++bars;
            else if (c != u' ' && c != u'\t' && c != QChar(0x00A0)) {
                if (bars == 0)
                    break;
                empty_before = false;
            }
            --line;
        }
        if (line == 0 || text.at(line - 1) != u'\n' || bars == 0)
            continue;
        qsizetype above = line - 1;
        while (above > 0 && text.at(above - 1) != u'\n' && line - above < 400)
            --above;
        if (above > 0 && text.at(above - 1) != u'\n')
            continue;
        // The cell after the row's same bar, to the next bar or the line's end.
        qsizetype cell = above;
        for (int seen = 0; cell < line - 1 && seen < bars; ++cell)
            seen += text.at(cell) == u'|';
        qsizetype end = cell;
        while (end < line - 1 && text.at(end) != u'|')
            ++end;
        while (end > cell && (text.at(end - 1).isSpace() || text.at(end - 1) == QChar(0x00A0)))
            --end;
        if (end <= cell || text.at(end - 1) != u',')
            continue;
        qsizetype head = end - 1;
        int places = 0;
        bool postcode = false;
        for (bool more = true; more;) {
            more = false;
            for (qsizetype e = std::max(cell, head - 3); e <= head && !more; ++e) {
                if (!gap_ok(e, head))
                    continue;
                const auto it = std::lower_bound(by_end.begin(), by_end.end(), std::make_pair(e, std::size_t { 0 }));
                const auto garden = std::lower_bound(
                    partnerships.begin(), partnerships.end(), std::make_pair(e, std::size_t { 0 }));
                if (it != by_end.end() && it->first == e && locs[it->second].start >= cell) {
                    const Span& loc = locs[it->second];
                    const qsizetype from = std::max<qsizetype>(cell, loc.start - 7);
                    const auto m = city_word.search(text.mid(from, loc.start - from));
                    head = loc.start - (m ? m->end() - m->start() : 0);
                    more = true;
                    ++places;
                } else if (garden != partnerships.end() && garden->first == e
                    && chosen[garden->second].start >= cell) {
                    head = chosen[garden->second].start;
                    // Its territory's word before it is its own: «тер. СНТ «Луч»».
                    for (const QStringView kind : { QStringView(u"тер. "), QStringView(u"территория ") })
                        if (head - cell >= kind.size() && QStringView(text).mid(head - kind.size(), kind.size()) == kind
                            && (head - kind.size() == cell || !text.at(head - kind.size() - 1).isLetter())) {
                            head -= kind.size();
                            break;
                        }
                    more = true;
                    ++places;
                } else if (e - 6 >= cell && (e - 6 == 0 || !text.at(e - 7).isDigit())
                    && std::all_of(text.begin() + e - 6, text.begin() + e, [](QChar c) { return c.isDigit(); })) {
                    head = e - 6;
                    more = postcode = true;
                }
            }
        }
        // A town alone is no one's address, and as a value of its own it
        // would be sought again wherever the town is named.
        if (empty_before && head < end - 1 && (postcode || places >= 2)) {
            heads.push_back(make_span(text, head, end - 1, ADDRESS, sp.source));
            continue;
        }
        // Else the cell above and the address read as one line after the
        // other: the part of an address so read that lies in the cell above
        // is its first part, whatever the row holds before it («| адрес:
        // 422701, РТ, Высокогорский р-н, | …⏎| … | пос. Пыра, ул. Луговая, 7 |»).
        // That part opens with a postcode or a region, as a lead plainly does.
        static const util::Regex lead(QStringLiteral(
            R"(^(?:\d{6}(?!\d)|(?:МО|ЛО|НСО|КК|РТ|РБ|РД|РК|РМЭ|ХМАО|ЯНАО)(?!\w)|Республика\h|)"
            R"([А-ЯЁ][а-яё]{2,30}+(?:ая|ий|ый)\h{1,2}+(?:обл\.|область|край)(?!\w)))"));
        // The cell is read so only where such a lead opens it or follows its
        // label's colon.
        qsizetype opens = cell;
        for (qsizetype c = cell; c < end && c - cell < 40; ++c)
            if (text.at(c) == u':') {
                opens = c + 1;
                break;
            }
        opens = trimmed(text, opens, end).start;
        if (!lead.match_at(text.mid(opens, std::min<qsizetype>(end - opens, 64)), 0))
            continue;
        const QString joined = text.mid(cell, end - cell) + u'\n' + text.mid(sp.start, sp.end - sp.start);
        const qsizetype cut = end - cell;
        for (const Span& a : find_regex_spans(joined))
            if (a.category == ADDRESS && a.start < cut - 1 && a.end > cut + 1) {
                const Piece p = trimmed(text, cell + a.start, end - 1);
                if (p.end - p.start >= 6 && lead.match_at(text.mid(p.start, p.end - p.start), 0))
                    heads.push_back(make_span(text, p.start, p.end, ADDRESS, sp.source));
                break;
            }
    }
    if (heads.empty())
        return chosen;
    // A firm's name wholly inside a head is the partnership its address
    // names («МО, г.о. Истра, СНТ «Рассвет», | …⏎| … | уч. 47 |»): the head
    // takes its place. The spans by their start, read near each head only.
    std::vector<std::pair<qsizetype, std::size_t>> by_start;
    for (std::size_t k = 0; k < chosen.size(); ++k)
        by_start.emplace_back(chosen[k].start, k);
    std::sort(by_start.begin(), by_start.end());
    std::vector<char> dropped(chosen.size(), 0);
    for (const Span& h : heads) {
        std::vector<std::size_t> orgs;
        bool other = false;
        for (auto it = std::lower_bound(by_start.begin(), by_start.end(), std::make_pair(h.start - 400, std::size_t { 0 }));
             it != by_start.end() && it->first < h.end && !other; ++it) {
            const Span& c = chosen[it->second];
            if (c.end <= h.start)
                continue;
            if (c.category == ORG && c.start >= h.start && c.end <= h.end)
                orgs.push_back(it->second);
            else
                other = true;
        }
        if (!other)
            for (const std::size_t k : orgs)
                dropped[k] = 1;
    }
    if (std::find(dropped.begin(), dropped.end(), 1) != dropped.end()) {
        std::size_t k = 0;
        std::erase_if(chosen, [&](const Span&) { return dropped[k++] != 0; });
        reach.clear();
        for (const Span& sp : chosen)
            reach.emplace_back(sp.start, sp.end);
        std::sort(reach.begin(), reach.end());
        for (std::size_t i = 1; i < reach.size(); ++i)
            reach[i].second = std::max(reach[i].second, reach[i - 1].second);
    }
    // Only where nothing is chosen yet.
    std::erase_if(heads, [&reach](const Span& h) {
        const auto below = std::lower_bound(reach.begin(), reach.end(), std::make_pair(h.end, qsizetype { -1 }));
        return below != reach.begin() && (below - 1)->second > h.start;
    });
    chosen.insert(chosen.end(), heads.begin(), heads.end());
    std::stable_sort(chosen.begin(), chosen.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return chosen;
}

// --- line parts, common words, headings ----------------------------------

std::vector<std::pair<qsizetype, qsizetype>> line_parts(const QString& text, qsizetype start, qsizetype end)
{
    static const QString lead_skip = QStringLiteral("*_#:;,.-—");
    static const QString tail_trim = QStringLiteral(" \t\r\u00a0*_#:;,—-");
    std::vector<std::pair<qsizetype, qsizetype>> out;
    end = std::min(end, text.size());
    qsizetype pos = start;
    while (pos <= end) {
        // Sought within the range only: its line may run far past it.
        qsizetype seg_end = QStringView(text).mid(pos, end - pos).indexOf(u'\n');
        seg_end = seg_end < 0 ? end : pos + seg_end;
        qsizetype b = pos;
        while (b < seg_end && (util::is_space(text.at(b).unicode()) || lead_skip.contains(text.at(b))))
            ++b;
        if (b < seg_end) {
            qsizetype e = seg_end;
            while (e > b && tail_trim.contains(text.at(e - 1)))
                --e;
            out.emplace_back(b, e);
        }
        pos = seg_end + 1;
    }
    return out;
}

bool common_words(const QString& value)
{
    static const util::Regex latin_or_digit(QStringLiteral("[A-Za-z0-9]"));
    static const util::Regex word(QStringLiteral("[А-ЯЁа-яё]{2,}"));
    if (QUOTED_NAME_RE().contains(value) || latin_or_digit.contains(value))
        return false;
    const auto words = word.find_all(value);
    if (words.empty())
        return false;
    return std::all_of(words.begin(), words.end(), [](const util::RegexMatch& m) {
        const QString w = m.group(0);
        return known(w) && name_roles(w).empty();
    });
}

bool is_heading(const QString& value)
{
    bool cased = false;
    for (const QChar c : value) {
        if (c.isLower())
            return false;
        if (c.isUpper() || c.isTitleCase())
            cased = true;
    }
    return cased && common_words(value);
}

// --- registration and rendering --------------------------------------------

namespace {

// The readings of a name written in Latin letters alone as read in
// Cyrillic, when a person of the store has that surname; empty otherwise.
std::vector<PersonName> cyrillic_person_readings(const AnonStore& store, const QString& value)
{
    QString cyr;
    bool latin = false;
    for (qsizetype i = 0; i < value.size();) {
        if (!is_latin_letter(value.at(i))) {
            if (value.at(i).isLetter())
                return {};
            cyr += value.at(i++);
            continue;
        }
        qsizetype j = i;
        while (j < value.size() && is_latin_letter(value.at(j)))
            ++j;
        const QString word = latin_to_cyrillic(value.mid(i, j - i));
        if (word.isEmpty())
            return {};
        cyr += word;
        latin = true;
        i = j;
    }
    if (!latin)
        return {};
    std::vector<PersonName> readings = parse_person(cyr);
    const auto hit = store.find_person(readings);
    if (!hit || !hit->second.norm_surname() || hit->first->person->norm_surname() != hit->second.norm_surname())
        return {};
    return readings;
}

} // namespace

namespace {

// Whether a person's reading with no surname holds fewer of the value's
// capitalised words than the value has: the word left out would be lost on
// restoring. Initials and particles in small letters («оглы», «фон») are not
// counted. A surname's reading with no initials leaves out
// the initials written together after it («Иванов ИИ»).
bool drops_a_word(const QString& value, const PersonName& reading)
{
    if (reading.surname && !reading.name_initial) {
        const qsizetype last = value.lastIndexOf(u' ');
        return last > 0 && value.size() - last == 3 && value.at(last + 1).isUpper() && value.at(last + 2).isUpper();
    }
    if (reading.surname || !reading.name)
        return false;
    int words = 0;
    for (qsizetype i = 0; i < value.size();) {
        if (!value.at(i).isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < value.size() && (value.at(j).isLetter() || value.at(j) == u'-'))
            ++j;
        const bool initial = j < value.size() && value.at(j) == u'.' && j - i <= 2;
        if (!initial && j - i >= 2 && value.at(i).isUpper())
            ++words;
        i = j;
    }
    return words > 1 + (reading.patronymic ? 1 : 0);
}

} // namespace

namespace {

// `out[key] = value`, put at the end at once when the keys come ascending, as
// the spans of a text do: a long text has hundreds of thousands of them.
void assign(Assignment& out, const std::pair<qsizetype, qsizetype>& key, std::pair<QString, QString> value)
{
    if (out.empty() || out.rbegin()->first < key)
        out.emplace_hint(out.end(), key, std::move(value));
    else
        out[key] = std::move(value);
}

} // namespace

std::pair<QString, QString> Anonymizer::placed(Filed& filed)
{
    if (filed.entity->role != filed.role) {
        filed.role = filed.entity->role;
        filed.placeholder = filed.entity->placeholder(filed.case_mark);
    }
    return { filed.entity->key, filed.placeholder };
}

Assignment Anonymizer::register_spans(const std::vector<Span>& spans)
{
    Assignment out;
    const auto filed = [](const EntityPtr& ent, const QString& case_mark) {
        return Filed { ent, case_mark, ent->role, ent->placeholder(case_mark) };
    };
    // A person's value filed again while the dictionary has not changed
    // since gives what it gave then, with nothing to add.
    auto& persons = persons_filed_;
    for (const Span& sp : spans) {
        if (sp.category == PERSON) {
            if (const auto hit = persons.find(sp.value); hit != persons.end() && hit->first == store_->version()) {
                assign(out, { sp.start, sp.end }, placed(hit->second));
                continue;
            }
            auto it = readings_.find(sp.value);
            if (it == readings_.end())
                it = readings_.insert(sp.value, parse_person(sp.value));
            // A Latin spelling of a person already filed under the same
            // surname is that person: «Guseinov R.» beside «Гусейнов Рустам».
            const std::vector<PersonName> as_cyrillic = cyrillic_person_readings(*store_, sp.value);
            const std::vector<PersonName>& readings = as_cyrillic.empty() ? *it : as_cyrillic;
            Filed made;
            if (readings.empty() || drops_a_word(sp.value, readings.front())) {
                // A "name" that reads as no name is hidden all the same; so is
                // one whose reading leaves out a word of it (a common noun
                // after the given name, «Виктора Гвоздя»), as written, which
                // restoring gives back whole.
                made = filed(store_->get_or_add(MANUAL, sp.value), QString());
            } else {
                const auto [ent, reading] = store_->get_or_add_person(sp.value, readings);
                made = filed(ent, case_mark(reading.case_));
            }
            assign(out, { sp.start, sp.end }, { made.entity->key, made.placeholder });
            persons.insert(sp.value, { store_->version(), std::move(made) });
            continue;
        }
        // A value other than a person's always files under the same entry:
        // the repeats of a text, and its second registration, look it up once.
        const std::pair<QString, QString> id { sp.category, sp.value };
        auto it = filed_.find(id);
        if (it == filed_.end())
            it = filed_.insert(id, filed(store_->get_or_add(sp.category, sp.value), QString()));
        assign(out, { sp.start, sp.end }, placed(*it));
    }
    return out;
}

bool is_case_placeholder(const AnonStore& store, const util::RegexMatch& m)
{
    const EntityPtr ent = store.entity(m.group(QStringLiteral("cat")) + u'_' + m.group(QStringLiteral("n")));
    if (!ent)
        return false;
    const QString role = util::strip(m.group(QStringLiteral("role")));
    return role.isEmpty() || is_case_role(role) || (ent->role && util::strip(*ent->role) == role);
}

QString anonymize_keeping_placeholders(Anonymizer& anon, const QString& text)
{
    static const util::Regex word_char(QStringLiteral("\\w"));
    const auto analysed = [&anon](const QString& piece) {
        return word_char.contains(piece) ? anon.analyze(piece, { .save = false }).text : piece;
    };
    QString out;
    qsizetype pos = 0;
    for (const util::RegexMatch& m : PLACEHOLDER_RE().find_all(text)) {
        // One that is not the case's stays in its piece, analysed with it.
        if (!is_case_placeholder(anon.store(), m))
            continue;
        out += analysed(text.mid(pos, m.start() - pos));
        out += m.group();
        pos = m.end();
    }
    return out + analysed(text.mid(pos));
}

namespace {

// A span's source without its detector's number: «regex» of «regex:12».
QString source_kind(const QString& source)
{
    const qsizetype colon = source.indexOf(u':');
    return colon < 0 ? source : source.left(colon);
}

} // namespace

AnonResult Anonymizer::render(const QString& text, std::vector<Span>& spans, const std::vector<Placement>& placed)
{
    // The spans in order of their start, ties as they came; they come so as
    // a rule, and are then read in place.
    const auto by_start = [](const Span& a, const Span& b) { return a.start < b.start; };
    std::vector<std::size_t> order;
    if (!std::is_sorted(spans.begin(), spans.end(), by_start)) {
        order.resize(spans.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [&spans](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
    }
    AnonResult result { QString(), text, {} };
    result.replacements.reserve(spans.size());
    QString out;
    out.reserve(text.size());
    // The spans of a text have few sources: each one's kind is made once
    // and shared by its replacements.
    std::vector<std::pair<QString, QString>> kinds;
    const auto kind_of = [&kinds](const QString& source) -> const QString& {
        for (const auto& [s, kind] : kinds)
            if (s == source)
                return kind;
        return kinds.emplace_back(source, source_kind(source)).second;
    };
    qsizetype read = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const std::size_t i = order.empty() ? k : order[k];
        Span& sp = spans[i];
        const auto& [key, placeholder] = *placed[i];
        out += QStringView(text).mid(read, sp.start - read);
        const qsizetype at = out.size();
        out += placeholder;
        // The span's value is its fragment as a rule: it is then taken, not
        // copied again.
        const QStringView fragment = QStringView(text).mid(sp.start, sp.end - sp.start);
        QString original = sp.value == fragment ? std::move(sp.value) : fragment.toString();
        result.replacements.push_back(Replacement { sp.start, sp.end, at, at + placeholder.size(), std::move(original),
            placeholder, key, sp.category, kind_of(sp.source) });
        read = sp.end;
    }
    out += QStringView(text).mid(read);
    result.text = std::move(out);
    return result;
}

} // namespace verdolina::anon
