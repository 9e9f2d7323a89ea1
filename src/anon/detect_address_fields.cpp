// An address written field by field, as forms and register sheets give it:
// each part after its own label, on its own line or in a table's row
// («почтовый индекс: 420139», «| Элемент улично-дорожной сети | УЛ.
// СТРОИТЕЛЕЙ |», «дом / корпус / квартира: д. 66 / корп. — / кв. 241»).
// Each part's value is an address of its own; the labels stay in clear.
#include "anon/detect_common.h"

#include <algorithm>
#include <array>

namespace verdolina::anon::detect {

namespace {

// What a label names. The country stays in clear; a region or a city a
// letterhead or a court's seat names alone too; an address has a postcode,
// a settlement or a street besides.
enum class Part { None, Country, Region, City, Settlement, Street, Postcode, House };

// A label's words longer than this are no label.
constexpr qsizetype kLongestLabel = 60;
// A value longer than this is no part of an address.
constexpr qsizetype kLongestValue = 120;
// A value goes on into at most this many rows below its own in its column.
constexpr int kValueRows = 3;
// Field lines of one address stand with at most one other line between.
constexpr int kLinesApart = 2;
// A cell holds at most this many labelled values one after another.
constexpr int kFieldsInCell = 8;

Part part_of_one(QStringView label)
{
    struct Named {
        QStringView label;
        Part part;
    };
    static const std::array<Named, 70> labels { {
        { u"государство", Part::Country }, { u"страна", Part::Country }, { u"регион", Part::Region },
        { u"субъект", Part::Region }, { u"субъект рф", Part::Region }, { u"субъект российской федерации", Part::Region },
        { u"наименование субъекта российской федерации", Part::Region }, { u"область", Part::Region },
        { u"край", Part::Region }, { u"республика", Part::Region }, { u"респ.", Part::Region },
        { u"обл.", Part::Region }, { u"район", Part::Region },
        { u"муниципальный район", Part::Region }, { u"городской округ", Part::Region },
        { u"муниципальное образование", Part::Region }, { u"муниципальный округ", Part::Region },
        { u"внутригородская территория", Part::Region }, { u"поселение", Part::Region },
        { u"городское поселение", Part::Region }, { u"сельское поселение", Part::Region }, { u"город", Part::City },
        { u"населенный пункт", Part::Settlement }, { u"нас. пункт", Part::Settlement },
        { u"населенный п.", Part::Settlement }, { u"насел. пункт", Part::Settlement },
        { u"насел. п.", Part::Settlement }, { u"нас. п.", Part::Settlement },
        { u"элемент планировочной структуры", Part::Settlement }, { u"улица", Part::Street }, { u"ул.", Part::Street },
        { u"элемент улично-дорожной сети", Part::Street }, { u"индекс", Part::Postcode },
        { u"почтовый индекс", Part::Postcode }, { u"дом", Part::House }, { u"д.", Part::House },
        { u"номер дома", Part::House }, { u"здание", Part::House }, { u"сооружение", Part::House },
        { u"владение", Part::House }, { u"корпус", Part::House }, { u"корп.", Part::House },
        { u"номер корпуса", Part::House }, { u"строение", Part::House }, { u"стр.", Part::House },
        { u"квартира", Part::House }, { u"кв.", Part::House }, { u"номер квартиры", Part::House },
        { u"помещение", Part::House }, { u"помещение в пределах здания", Part::House },
        { u"помещение в пределах здания, сооружения", Part::House }, { u"комната", Part::House },
        // A departure sheet's «Город, пгт» and «Село, деревня, аул».
        { u"пгт", Part::Settlement }, { u"поселок", Part::Settlement }, { u"село", Part::Settlement },
        { u"деревня", Part::Settlement }, { u"аул", Part::Settlement },
        // A label naming its number's sign («Дом №», «Кв. №»), a
        // municipal okrug, a microdistrict or a street's other kinds (no
        // «проезд», which an account of costs lists beside a flat's rent).
        { u"дом №", Part::House }, { u"д. №", Part::House }, { u"номер дома №", Part::House },
        { u"кв. №", Part::House }, { u"квартира №", Part::House }, { u"номер квартиры №", Part::House },
        { u"корпус №", Part::House }, { u"номер помещения", Part::House }, { u"округ", Part::Region },
        { u"микрорайон", Part::Street }, { u"проспект", Part::Street }, { u"переулок", Part::Street },
        { u"бульвар", Part::Street },
    } };
    // The label with «ё» read as «е» and each run of blanks as one, in a
    // buffer of the longest label's size: no label is longer.
    std::array<char16_t, 48> buffer {};
    std::size_t n = 0;
    for (qsizetype i = 0; i < label.size(); ++i) {
        const char16_t c = label.at(i).unicode();
        const bool blank = c == u' ' || c == u'\t' || c == 0xa0;
        if (blank && (n == 0 || buffer[n - 1] == u' '))
            continue;
        if (n == buffer.size())
            return Part::None;
        buffer[n++] = blank ? u' ' : c == u'ё' ? u'е' : c;
    }
    const QStringView w(buffer.data(), static_cast<qsizetype>(n > 0 && buffer[n - 1] == u' ' ? n - 1 : n));
    for (const Named& named : labels)
        if (named.label == w)
            return named.part;
    return Part::None;
}

// Whether a label may begin at `i`: at its line's start or a table's cell's,
// after a run of blanks that sets fields apart, or after a number of its
// own («14.», «1.9)»); read back a few characters at most.
bool label_may_begin(const QString& t, qsizetype i)
{
    constexpr qsizetype kReach = 12;
    const auto blank = [&t](qsizetype k) { return t.at(k) == u' ' || t.at(k) == QChar(0xa0); };
    if (i > 0 && t.at(i - 1).isLetterOrNumber())
        return false;
    qsizetype k = i;
    while (k > 0 && i - k < kReach && blank(k - 1))
        --k;
    if (k == 0 || t.at(k - 1) == u'\n' || t.at(k - 1) == u'|' || t.at(k - 1) == u'\t' || i - k >= 2)
        return true;
    // After a label's colon: an address's own label before its fields
    // («Адрес проживания: Регион: …»), which the line's reader tells.
    if (k < i && t.at(k - 1) == u':')
        return true;
    // A form's blank before it closes the field before: «город __КАЗАНЬ__ улица __…__».
    if (k > 1 && t.at(k - 1) == u'_' && t.at(k - 2) == u'_')
        return true;
    const qsizetype number_end = k;
    while (k > 0 && i - k < kReach && (t.at(k - 1).isDigit() || t.at(k - 1) == u'.' || t.at(k - 1) == u')'))
        --k;
    if (k == number_end || number_end == i)
        return false;
    while (k > 0 && i - k < kReach && blank(k - 1))
        --k;
    return k == 0 || t.at(k - 1) == u'\n' || t.at(k - 1) == u'|' || t.at(k - 1) == u'\t';
}

// Whether a value has the shape of its part: a postcode is six digits; a
// house's or a flat's number holds a digit and abbreviations at most
// («д. 66 / корп. — / кв. 241», «Д. 17, К. 2»); a place or a street begins
// with a letter or a digit and holds a letter.
bool has_shape(Part part, QStringView v)
{
    if (part == Part::Postcode)
        return v.size() == 6 && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (part == Part::House) {
        constexpr qsizetype kLongestNumber = 40, kLongestAbbreviation = 6;
        if (v.size() > kLongestNumber || std::none_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        qsizetype run = 0;
        for (const QChar c : v)
            if ((run = c.isLetter() ? run + 1 : 0) > kLongestAbbreviation)
                return false;
        return true;
    }
    return v.front().isLetterOrNumber() && std::any_of(v.begin(), v.end(), [](QChar c) { return c.isLetter(); });
}

// The part a label names, read in the folded text: a number opening it
// («14.», «1.9)») and a bracketed remark («Населённый пункт (город)») left
// out; several labels joined by slashes («дом / корпус / квартира»,
// «Здание/сооружение») or by commas (a form's «дом, корп., кв.») name the
// finest of theirs.
Part part_of(QStringView label)
{
    label = label.trimmed();
    // A form's dotted leader after the label («Квартира ........») is none of it.
    while (!label.isEmpty() && (label.back() == u'.' || label.back() == QChar(0x2026)) && label.size() > 3
        && (label.at(label.size() - 2) == u'.' || label.at(label.size() - 2) == QChar(0x2026)))
        label.chop(1);
    label = label.trimmed();
    if (label.size() > kLongestLabel || label.isEmpty())
        return Part::None;
    qsizetype i = 0;
    while (i < label.size() && i < 8 && (label.at(i).isDigit() || label.at(i) == u'.' || label.at(i) == u')'))
        ++i;
    // A label never begins with a digit but for its number.
    if (i > 0 && (i == label.size() || !label.at(i).isSpace()))
        return Part::None;
    label = label.mid(i).trimmed();
    if (const qsizetype open = label.indexOf(u'('); open >= 0) {
        const qsizetype close = label.indexOf(u')', open);
        if (close < 0 || close != label.size() - 1)
            return Part::None;
        label = label.left(open).trimmed();
    }
    Part best = Part::None;
    bool street = false;
    const QChar joint = label.contains(u'/') ? u'/' : u',';
    for (qsizetype from = 0; from <= label.size();) {
        qsizetype to = label.indexOf(joint, from);
        if (to < 0)
            to = label.size();
        const Part p = part_of_one(label.mid(from, to - from).trimmed());
        if (p == Part::None)
            return Part::None;
        street = street || p == Part::Street;
        best = std::max(best, p);
        from = to + 1;
    }
    // A street with its house's units names a value that holds the street:
    // «Улица, дом, квартира: ул. Мира, д. 5, кв. 3».
    return street && best == Part::House ? Part::Street : best;
}

// Whether a value holds anything: a dash, blanks or «нет» hold nothing.
bool holds_value(QStringView folded)
{
    if (!std::any_of(folded.begin(), folded.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return false;
    static const std::array<QStringView, 6> nothing { u"нет", u"отсутствует", u"не указан", u"не указано",
        u"не имеется", u"без номера" };
    return std::none_of(nothing.begin(), nothing.end(), [&folded](QStringView w) { return folded == w; });
}

// The end of a form's dotted leader from `i` (its dots, «…» counting as
// three, perhaps with single blanks between: «. . . .»), and its count of dots.
std::pair<qsizetype, int> leader_from(const QString& t, qsizetype i, qsizetype b)
{
    const auto dot = [&t](qsizetype k) { return t.at(k) == u'.' || t.at(k) == QChar(0x2026); };
    int dots = 0;
    qsizetype j = i;
    while (j < b && (dot(j) || (j + 1 < b && j > i && (t.at(j) == u' ' || t.at(j) == QChar(0xa0)) && dot(j + 1)))) {
        dots += t.at(j) == u'.' ? 1 : t.at(j) == QChar(0x2026) ? 3 : 0;
        ++j;
    }
    return { j, dots };
}

// A form's dotted leader between a label and its value («Индекс ........
// 443110»): where its run of three dots or more begins within a label's
// length from `a`, and where the blanks after it end; -1 for none.
std::pair<qsizetype, qsizetype> leader_in(const QString& t, qsizetype a, qsizetype b)
{
    const qsizetype last = std::min(b, a + kLongestLabel + 1);
    for (qsizetype i = a + 1; i < last; ++i) {
        auto [j, dots] = leader_from(t, i, b);
        if (dots >= 3) {
            while (j < b && (t.at(j) == u' ' || t.at(j) == u'\t' || t.at(j) == QChar(0xa0)))
                ++j;
            return { i, j };
        }
        i = j;
    }
    return { -1, -1 };
}

struct Field {
    Part part;
    qsizetype start, end; // the value; empty where it holds nothing
    std::size_t column = 0; // its cell in a table's row, 0 on a form's line
};

// The fields of one line: a form's label, its colon and the value, perhaps
// several set apart by blanks («Дом: 5     Корпус: 2»), or a table's cells
// with a label and its value in the next cell.
bool is_blank(const QString& t, qsizetype i)
{
    return t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0);
}

// A part's value between `a` and `b`, blanks and a closing comma left out;
// empty where it holds nothing or has no shape of its part.
void push_value(const QString& t, const QString& folded, Part part, qsizetype a, qsizetype b, std::size_t column,
    std::vector<Field>& out)
{
    while (a < b && is_blank(t, a))
        ++a;
    // A leader after the label's colon is none of the value («Индекс: ........ 443110»).
    if (const auto [after, dots] = leader_from(t, a, b); dots >= 3)
        for (a = after; a < b && is_blank(t, a);)
            ++a;
    // A number's sentence ends at its full stop («квартира: 3. Телефон …»).
    if (part == Part::House)
        for (qsizetype i = a + 1; i + 2 < b && i - a < kLongestValue; ++i)
            if (t.at(i) == u'.' && t.at(i - 1).isDigit() && is_blank(t, i + 1) && t.at(i + 2).isUpper()) {
                b = i;
                break;
            }
    while (b > a && (is_blank(t, b - 1) || t.at(b - 1) == u',' || t.at(b - 1) == u';' || (part == Part::House && t.at(b - 1) == u'.')))
        --b;
    if (b - a > kLongestValue || !holds_value(QStringView(folded).mid(a, b - a))
        || !has_shape(part, QStringView(t).mid(a, b - a)))
        b = a;
    out.push_back(Field { part, a, b, column });
}

// A table's heading row of labels alone («| Населённый пункт | Улица | Дом |
// Квартира |») gives its columns' parts; their values stand in the row
// below it, a rule between passed over. Returns where the rows read end,
// or -1 where the row is no such heading.
qsizetype heading_fields(const QString& t, const QString& folded, TableRow& row, std::vector<Field>& out)
{
    if (row.kind != TableRow::Bars && row.kind != TableRow::Tabs && row.kind != TableRow::Blanks)
        return -1;
    std::vector<Part> parts;
    int labels = 0;
    for (const auto& [a, b] : row.cells) {
        const QStringView cell = QStringView(folded).mid(a, b - a).trimmed();
        const Part p = cell.isEmpty() ? Part::None : part_of(cell);
        if (!cell.isEmpty() && p == Part::None)
            return -1;
        labels += p != Part::None && p != Part::Country;
        parts.push_back(p);
    }
    if (labels < 2)
        return -1;
    const TableRow::Kind kind = row.kind;
    // Set by blanks, each value opens under its label, a few places off at
    // most («Область     Район⏎Тульская    Щёкинский»).
    constexpr qsizetype kSlack = 3;
    const auto columns_of = [&t](const TableRow& r) {
        std::vector<qsizetype> at;
        const qsizetype line = r.cells.front().first > 0 ? t.lastIndexOf(u'\n', r.cells.front().first - 1) + 1 : 0;
        for (const auto& c : r.cells)
            at.push_back(c.first - line);
        return at;
    };
    const std::vector<qsizetype> heads = kind == TableRow::Blanks ? columns_of(row) : std::vector<qsizetype> {};
    // A rule, or a row of bars and dashes («|---|---|»), is passed over.
    const auto rule = [&t, &row](TableRow::Kind k) {
        return k == TableRow::Rule
            || (k == TableRow::Bars && std::none_of(row.cells.begin(), row.cells.end(), [&t](const auto& c) {
                   return std::any_of(
                       t.begin() + c.first, t.begin() + c.second, [](QChar ch) { return ch.isLetterOrNumber(); });
               }));
    };
    TableRow::Kind below = read_row(t, row.next, row);
    if (rule(below))
        below = read_row(t, row.next, row);
    if (below != kind || row.cells.size() != parts.size())
        return -1;
    if (kind == TableRow::Blanks) {
        const std::vector<qsizetype> values = columns_of(row);
        for (std::size_t c = 0; c < parts.size(); ++c)
            if (std::abs(values[c] - heads[c]) > kSlack)
                return -1;
    }
    for (std::size_t c = 0; c < parts.size(); ++c)
        if (parts[c] != Part::None)
            push_value(t, folded, parts[c], row.cells[c].first, row.cells[c].second, c, out);
    return row.next;
}

// A form's line of labels, each value on a blank of underscores after its
// label («респ. __ТАТАРСТАН__ город __КАЗАНЬ__», «улица __МИРА__ дом, корп.,
// кв. __5 КВ. 7__»), perhaps after an address's own label and its colon
// («Новый адрес: …», «Откуда прибыл: …»); after another label (a place of
// birth's) the line gives none. Whether the line is such.
bool blank_fields(const QString& t, const QString& folded, qsizetype a, qsizetype b, std::size_t column,
    std::vector<Field>& out)
{
    // The runs of two underscores or more, in order.
    constexpr std::size_t kRuns = 2 * kFieldsInCell;
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = a; i + 1 < b && runs.size() < kRuns; ++i)
        if (t.at(i) == u'_' && t.at(i + 1) == u'_') {
            qsizetype e = i;
            while (e < b && t.at(e) == u'_')
                ++e;
            runs.emplace_back(i, e);
            i = e;
        }
    if (runs.size() < 2 || runs.size() % 2 != 0)
        return false;
    // The label before the first blank, after a colon perhaps.
    const QStringView head = QStringView(folded).mid(a, runs.front().first - a);
    qsizetype label = a;
    if (const qsizetype colon = head.lastIndexOf(u':'); colon >= 0) {
        static const std::array<QStringView, 5> of_address { u"адрес", u"прибыл", u"жительств", u"пребыван",
            u"регистрац" };
        const QStringView lead = head.left(colon);
        if (std::none_of(of_address.begin(), of_address.end(), [&lead](QStringView w) { return lead.contains(w); }))
            return false;
        label = a + colon + 1;
    }
    std::vector<Field> found;
    for (std::size_t r = 0; r < runs.size(); r += 2) {
        const qsizetype from = r == 0 ? label : runs[r - 1].second;
        const Part part = part_of(QStringView(folded).mid(from, runs[r].first - from));
        if (part == Part::None)
            return false;
        push_value(t, folded, part, runs[r].second, runs[r + 1].first, column, found);
    }
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

// Where the longest label opening a cell ends, the value following it
// after a blank with no colon or blank of underscores between («Район
// Козельский», «Город, пгт р.п. Заокский», «Кв. ____»): the label's words
// are tried up to a label's length; -1 where none opens the cell.
qsizetype label_end(const QString& folded, qsizetype a, qsizetype b)
{
    while (a < b && is_blank(folded, a))
        ++a;
    qsizetype best = -1;
    const qsizetype last = std::min(b, a + kLongestLabel);
    for (qsizetype p = a + 1; p <= last; ++p)
        if ((p == b || is_blank(folded, p) || folded.at(p) == u':' || folded.at(p) == u'_')
            && !is_blank(folded, p - 1) && part_of(QStringView(folded).mid(a, p - a)) != Part::None)
            best = p;
    return best;
}

// A form's values on blanks of underscores with their labels in brackets on
// the line under them («__ТУЛЬСКАЯ ОБЛ.__  __ЯСНОГОРСКИЙ Р-Н__⏎
// (область/край)  (район)»): each value takes the label standing most under
// its blank, and one under another label (a place of birth's) is none.
// Returns where the labels' line ends, or -1 where the line at `line` is no
// such.
qsizetype under_labels(const QString& t, const QString& folded, qsizetype line, std::vector<Field>& out)
{
    qsizetype end = t.indexOf(u'\n', line);
    if (end < 0)
        end = t.size();
    if (line == 0)
        return -1;
    const std::vector<BracketLabel> labels = bracket_labels(t, line, end, kFieldsInCell);
    std::vector<Part> parts;
    for (const BracketLabel& l : labels)
        parts.push_back(part_of(QStringView(folded).mid(l.start, l.end - l.start)));
    if (labels.size() < 2 || std::all_of(parts.begin(), parts.end(), [](Part p) { return p == Part::None; }))
        return -1;
    // The values' line above.
    const qsizetype above = t.lastIndexOf(u'\n', line - 2) + 1;
    std::vector<Field> found;
    for (const BlankValue& v : blank_values(t, above, line - 1, kFieldsInCell))
        if (const BracketLabel* l = label_under(labels, v); l && parts[static_cast<std::size_t>(l - labels.data())] != Part::None)
            push_value(t, folded, parts[static_cast<std::size_t>(l - labels.data())], v.start, v.end, 0, found);
    if (found.empty())
        return -1;
    out.insert(out.end(), found.begin(), found.end());
    return end + 1;
}

// Whether a label is an address's own («Адрес проживания», «Место
// жительства»), its fields after it.
bool of_address_label(QStringView label)
{
    static const std::array<QStringView, 5> of_address { u"адрес", u"прибыл", u"жительств", u"пребыван",
        u"регистрац" };
    return label.size() <= kLongestLabel
        && std::any_of(of_address.begin(), of_address.end(), [&label](QStringView w) { return label.contains(w); });
}

// Whether a label read after a value on its line is one: labels joined by
// commas are a house's units alone («дом, корп., кв.»); a region's kind
// before a comma is the value's own word («Свердловская область, Город:»).
bool house_list_or_one(QStringView label)
{
    const qsizetype comma = label.indexOf(u',');
    return comma < 0 || part_of(label.left(comma)) == Part::House;
}

void fields_of(const QString& t, const QString& folded, TableRow& row, std::vector<Field>& out, bool in_block)
{
    const auto blank = [&t](qsizetype i) { return is_blank(t, i); };
    const auto value = [&](Part part, qsizetype a, qsizetype b, std::size_t column) {
        push_value(t, folded, part, a, b, column, out);
    };
    // A value up to the next label with its colon in the same cell
    // («Город: Курск, улица: Ленина, дом: 7»): each label is sought back
    // from a colon a label's length at most, at a word after a blank.
    const auto several = [&](Part part, qsizetype from, qsizetype b, std::size_t column) {
        for (int n = 0; n < kFieldsInCell; ++n) {
            qsizetype label = -1, colon = from;
            Part next = Part::None;
            for (; colon < b && label < 0; ++colon) {
                if (t.at(colon) != u':')
                    continue;
                for (qsizetype s = std::max(from + 1, colon - kLongestLabel); s < colon && label < 0; ++s)
                    if (blank(s - 1) && t.at(s).isLetter()
                        && (next = part_of(QStringView(folded).mid(s, colon - s))) != Part::None
                        && house_list_or_one(QStringView(folded).mid(s, colon - s)))
                        label = s;
            }
            if (label < 0)
                break;
            value(part, from, label, column);
            part = next;
            from = colon;
        }
        value(part, from, b, column);
    };
    auto& cells = row.cells;
    // A form's line whose fields set apart by blanks each open with a label,
    // the first a whole word's («Район Козельский   Населённый пункт
    // Лужки», «Улица Мира  Дом 5  Кв. ____»), or a line of one field under
    // a label of several words («Город, пгт р.п. Заокский») or, among the
    // lines of an address's fields, under a word's with a few words after
    // it («Район Ясногорский»): a label gives the value after it in its own
    // cell. An address's own abbreviations opening a line («ул. Мира  д. 5»)
    // are no such labels.
    bool prefixed = false;
    if (row.kind == TableRow::Blanks && cells.size() >= 2) {
        const qsizetype first = label_end(folded, cells[0].first, cells[0].second);
        prefixed = first > 0 && !QStringView(folded).mid(cells[0].first, first - cells[0].first).contains(u'.');
        for (std::size_t k = 1; k < cells.size() && prefixed; ++k)
            prefixed = label_end(folded, cells[k].first, cells[k].second) > 0;
    } else if (row.kind == TableRow::None && cells.size() == 1) {
        const qsizetype end = label_end(folded, cells[0].first, cells[0].second);
        const QStringView label = end > 0 ? QStringView(folded).mid(cells[0].first, end - cells[0].first).trimmed() : QStringView();
        prefixed = label.contains(u' ') || label.contains(u',') || label.contains(u'/');
        // A word's label with a few words after it, the line's whole field
        // («Район Ясногорский»).
        const auto one_word_field = [&](qsizetype a, qsizetype b, qsizetype e) {
            if (e <= 0 || QStringView(folded).mid(a, e - a).contains(u'.'))
                return false;
            constexpr int kFewWords = 3;
            int words = 0;
            const QStringView rest = QStringView(t).mid(e, b - e).trimmed();
            for (qsizetype i = 0; i < rest.size(); ++i)
                words += (i == 0 || rest.at(i - 1) == u' ') && rest.at(i) != u' ';
            return words >= 1 && words <= kFewWords && !rest.endsWith(u'.');
        };
        // So written, it is a field among the lines of an address's fields,
        // or where the next line is such a field too («Индекс 620014⏎Город
        // Ирбит⏎Улица Южная»).
        if (!prefixed && end > 0 && one_word_field(cells[0].first, cells[0].second, end)) {
            qsizetype next = cells[0].second;
            while (next < t.size() && (t.at(next) == u'\r' || t.at(next) == u'\n'))
                ++next;
            qsizetype next_end = next;
            while (next_end < t.size() && next_end - next < kLongestLabel + kLongestValue && t.at(next_end) != u'\n'
                && t.at(next_end) != u'\r')
                ++next_end;
            prefixed = in_block
                || (next == cells[0].second + 1 + (cells[0].second < t.size() && t.at(cells[0].second) == u'\r')
                    && next < next_end && one_word_field(next, next_end, label_end(folded, next, next_end)));
        }
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const auto [a, b] = cells[k];
        const QStringView cell = QStringView(folded).mid(a, b - a);
        if (blank_fields(t, folded, a, b, k, out))
            continue;
        const qsizetype colon = cell.left(kLongestLabel + 12).indexOf(u':');
        if (const auto [dots, after] = leader_in(t, a, b); dots > a && (colon < 0 || a + colon > dots)) {
            const Part part = part_of(QStringView(folded).mid(a, dots - a));
            if (part != Part::None)
                value(part, after, b, k);
            continue;
        }
        if (colon > 0) {
            Part part = part_of(cell.left(colon));
            qsizetype label_colon = colon;
            // After an address's own label the fields follow on its line
            // («Адрес проживания: Регион: …; Город: …; Дом: 5»).
            if (part == Part::None && of_address_label(cell.left(colon))) {
                const qsizetype next = cell.mid(colon + 1, kLongestLabel + 2).indexOf(u':');
                if (next > 0)
                    part = part_of(cell.mid(colon + 1, next));
                if (part == Part::None)
                    continue;
                label_colon = colon + 1 + next;
                several(part, a + label_colon + 1, b, k);
                continue;
            }
            if (part == Part::None)
                continue;
            // A label with its colon and the value in the next cell.
            bool empty_after = true;
            for (qsizetype i = a + colon + 1; i < b && empty_after; ++i)
                empty_after = blank(i);
            if (empty_after && k + 1 < cells.size() && part_of(QStringView(folded).mid(cells[k + 1].first,
                                                             cells[k + 1].second - cells[k + 1].first))
                    == Part::None) {
                ++k;
                value(part, cells[k].first, cells[k].second, k);
            } else {
                several(part, a + colon + 1, b, k);
            }
            continue;
        }
        const Part part = part_of(cell);
        if (part == Part::None && prefixed) {
            if (const qsizetype end = label_end(folded, a, b); end > 0 && end < b && is_blank(t, end))
                value(part_of(QStringView(folded).mid(a, end - a)), end, b, k);
            continue;
        }
        if (part == Part::None || k + 1 >= cells.size())
            continue;
        const auto [va, vb] = cells[k + 1];
        if (part_of(QStringView(folded).mid(va, vb - va)) != Part::None)
            continue;
        ++k;
        value(part, va, vb, k);
    }
}

} // namespace

std::vector<QString> address_field_words()
{
    return words_of(u"государств стран регион субъект наименован област край республик район муниципальн городск "
                    u"внутригородск поселени сельск город населен населён насел. нас. элемент улиц ул. индекс почтов дом д. "
                    u"номер здани сооружени владени корп строени стр. квартир кв. помещени комнат округ микрорайон "
                    u"проспект переул бульвар");
}

void add_address_fields(const QString& text, const Folded& f, std::vector<Span>& out)
{
    // The words the labels begin with, read with the other readers' words.
    const std::vector<qsizetype>& at = f.starts_of(start_words(), address_field_group());
    if (at.empty())
        return;
    const QString& t = text;
    const std::size_t before = out.size(); // the spans other finders gave
    std::vector<std::pair<qsizetype, qsizetype>> values; // of the blocks taken, ascending
    std::vector<std::pair<qsizetype, qsizetype>> blocks; // each taken block's first value's start and last's end
    // The fields of the block read so far, and where its last line ended.
    std::vector<Field> block;
    qsizetype block_end = -1;
    const auto flush = [&] {
        int parts = 0;
        bool place = false;
        for (const Field& x : block)
            if (x.end > x.start && x.part != Part::Country) {
                ++parts;
                place = place || x.part == Part::Postcode || x.part == Part::Settlement || x.part == Part::Street;
            }
        if (parts >= 2 && place) {
            qsizetype first = -1, last = -1;
            for (const Field& x : block)
                if (x.end > x.start && x.part != Part::Country) {
                    out.push_back(Span { x.start, x.end, ADDRESS, t.mid(x.start, x.end - x.start),
                        QStringLiteral("regex:addr") });
                    values.emplace_back(x.start, x.end);
                    first = first < 0 ? x.start : first;
                    last = x.end;
                }
            blocks.emplace_back(first, last);
        }
        block.clear();
    };
    // Whether the line at `line` is at most kLinesApart lines after the
    // block's last.
    const auto near_block = [&](qsizetype line) {
        if (block.empty() || line < block_end)
            return false;
        int breaks = 0;
        for (qsizetype i = block_end; i < line; ++i)
            if (t.at(i) == u'\n' && ++breaks >= kLinesApart)
                return false;
        return true;
    };
    TableRow row;
    std::vector<Field> found;
    qsizetype done = 0; // the lines before it are read
    // The fields of the line at `line`: a table's row, or else a form's line
    // as one cell.
    const auto read = [&](qsizetype line, std::vector<Field>& fields, bool in_block) {
        fields.clear();
        if (read_row(t, line, row) == TableRow::None) {
            qsizetype end = row.next - 1;
            if (end > line && end <= t.size() && t.at(end - 1) == u'\r')
                --end;
            end = std::min(end, t.size());
            if (end - line > TableRow::kLongestRow)
                return;
            row.cells = { { line, end } };
        }
        if (row.kind == TableRow::Rule)
            return;
        fields_of(t, f.folded, row, fields, in_block);
    };
    for (const qsizetype word : at) {
        if (word < done)
            continue;
        if (word > 0 && t.at(word - 1) == u'(') {
            // A bracketed label under a form's line of values.
            qsizetype line = word - 1;
            while (line > 0 && word - line < TableRow::kLongestRow && is_blank(t, line - 1))
                --line;
            if (line > 0 && t.at(line - 1) != u'\n')
                continue;
            found.clear();
            const qsizetype end = under_labels(t, f.folded, line, found);
            if (end < 0) {
                const qsizetype lf = t.indexOf(u'\n', word);
                done = lf < 0 ? t.size() : lf + 1;
                continue;
            }
            const qsizetype values_line = t.lastIndexOf(u'\n', line - 2) + 1;
            if (!near_block(values_line))
                flush();
            block.insert(block.end(), found.begin(), found.end());
            done = block_end = end;
            continue;
        }
        if (!label_may_begin(t, word))
            continue;
        // The line holding the word, sought back a row's length at most.
        qsizetype line = word;
        while (line > 0 && word - line < TableRow::kLongestRow && t.at(line - 1) != u'\n')
            --line;
        if (line > 0 && t.at(line - 1) != u'\n') {
            // A longer line is no form's: its other words are passed over.
            const qsizetype lf = t.indexOf(u'\n', word);
            done = lf < 0 ? t.size() : lf + 1;
            continue;
        }
        read(line, found, near_block(line));
        const TableRow::Kind kind = row.kind;
        const std::size_t cells = row.cells.size();
        done = std::max(row.next, word + 1);
        if (std::none_of(found.begin(), found.end(), [](const Field& x) { return x.end > x.start; })) {
            found.clear();
            const qsizetype end = heading_fields(t, f.folded, row, found);
            if (end < 0 || found.empty())
                continue;
            if (!near_block(line))
                flush();
            block.insert(block.end(), found.begin(), found.end());
            done = block_end = end;
            continue;
        }
        if (!near_block(line))
            flush();
        block.insert(block.end(), found.begin(), found.end());
        block_end = done;
        // A table's value goes on in its column in the rows below, whose
        // other cells are empty or hold a row's number alone.
        if (kind != TableRow::Bars && kind != TableRow::Tabs)
            continue;
        const Field last = found.back();
        if (last.end == last.start)
            continue;
        for (int k = 0; k < kValueRows && done < t.size(); ++k) {
            if (read_row(t, done, row) != kind || row.cells.size() != cells)
                break;
            bool rest_empty = true;
            for (std::size_t c = 0; c < cells && rest_empty; ++c)
                if (c != last.column)
                    rest_empty = std::none_of(t.begin() + row.cells[c].first, t.begin() + row.cells[c].second,
                        [](QChar ch) { return ch.isLetter(); });
            const auto [a, b] = row.cells[last.column];
            if (!rest_empty || a == b)
                break;
            block.push_back(Field { last.part, a, b, last.column });
            done = block_end = row.next;
        }
    }
    flush();
    if (blocks.empty())
        return;
    // An address another finder read over the labels between the parts
    // («с. Ясная Поляна⏎УЛИЦА⏎Центральная») would mask the labels too: the
    // parts found here stand for it. One inside a single part stays, and so
    // does one begun before the block, which holds more.
    const auto inside_one = [&](const Span& s) {
        const auto it = std::upper_bound(values.begin(), values.end(), std::make_pair(s.start, t.size()));
        return it != values.begin() && std::prev(it)->first <= s.start && std::prev(it)->second >= s.end;
    };
    const auto over_block = [&](const Span& s) {
        const auto it = std::upper_bound(blocks.begin(), blocks.end(), std::make_pair(s.start, t.size()));
        return it != blocks.begin() && std::prev(it)->second > s.start;
    };
    out.erase(std::remove_if(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before),
                  [&](const Span& s) { return s.category == ADDRESS && over_block(s) && !inside_one(s); }),
        out.begin() + static_cast<std::ptrdiff_t>(before));
}

} // namespace verdolina::anon::detect
