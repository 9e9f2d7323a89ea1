// Requisites of persons and firms (taxpayer, registration and insurance
// numbers, accounts, cards, cadastral numbers), birth dates, vehicle plates
// and VINs.
#include "anon/detect_common.h"
#include "util/text.h"

#include <QSet>

namespace verdolina::anon::detect {

namespace {

bool snils_check(const QString& value, const QString&)
{
    return snils_valid(value);
}

bool luhn_check(const QString& value, const QString&)
{
    return luhn_valid(value);
}

bool ogrn_check(const QString& value, const QString&)
{
    return ogrn_valid(value);
}

bool inn_check(const QString& value, const QString&)
{
    return inn_valid(value);
}

// A plate begins one or two characters before a digit («А 123 ВС 77»,
// «а123вс77»), or at the «г» of its label («г/н», «гос. номер»): the led
// test of its pattern.
Windows plate_windows(const Folded& f, bool ascii_digits)
{
    const QString& text = f.text;
    Windows out;
    for (qsizetype i = text.indexOf(u'г'); i >= 0; i = text.indexOf(u'г', i + 1))
        out.emplace_back(i, i);
    for (qsizetype i = text.indexOf(u'Г'); i >= 0; i = text.indexOf(u'Г', i + 1))
        out.emplace_back(i, i);
    if (ascii_digits)
        for (const auto& [at, length] : f.ascii_runs())
            out.emplace_back(std::max<qsizetype>(0, at - 2), at + length - 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i).isDigit() || text.at(i).isSurrogate())
                out.emplace_back(std::max<qsizetype>(0, i - 2), i - 1);
    std::sort(out.begin(), out.end());
    return out;
}

// A birth date's label begins with one of these words, in any letter case.
Windows birth_label_windows(const Folded& f, bool)
{
    static const WordSet words(words_of(u"дата место д. родил год"));
    Windows out;
    for (const qsizetype at : words.starts_in(f.folded))
        out.emplace_back(at, at);
    return out;
}

// The words of the labels label_before tells apart; a label begins a word.
struct LabelWords {
    WordSet words;
    NumberLabel kind;
};

const std::vector<LabelWords>& label_words()
{
    static const std::vector<LabelWords> sets = [] {
        std::vector<LabelWords> out;
        out.push_back({ WordSet(words_of(u"снилс страхов пенсионн")), NumberLabel::Snils });
        out.push_back({ WordSet(words_of(u"инн паспорт рожд г.р полис")), NumberLabel::Requisite });
        out.push_back({ WordSet(words_of(u"тел моб сотов факс whatsapp viber telegram контакт звон смс sms")),
            NumberLabel::Phone });
        out.push_back(
            { WordSet(words_of(
                  u"октмо окато окпо огрн кпп бик р/с к/с л/с заказ договор руб кадастр инв заводск артикул код")),
                NumberLabel::Other });
        return out;
    }();
    return sets;
}

// Whether a line holds a table's separator («|» or a tab).
bool row_line(const QString& t, qsizetype from, qsizetype to)
{
    return std::any_of(t.begin() + from, t.begin() + to, [](QChar c) { return c == u'|' || c == u'\t'; });
}

// The places of a table row in the column under the «СНИЛС» heading of its
// table: the heading's line and every line down to the row hold separators,
// and as many stand before the heading as before the place. Asked in text
// order, so that each line is read once for all the places on it.
class SnilsColumn {
public:
    explicit SnilsColumn(const Folded& f)
        : f_(f)
        , t_(f.text)
    {
    }

    bool at(qsizetype pos)
    {
        const qsizetype k = cell(pos);
        if (line_end_ - line_ > kLongest || !row_line(t_, line_, line_end_))
            return false;
        if (!headings_read_) {
            static const WordSet heading(words_of(u"снилс"));
            headings_ = heading.starts_in(f_.folded);
            headings_read_ = true;
        }
        const auto it = std::lower_bound(headings_.begin(), headings_.end(), line_);
        if (it == headings_.begin())
            return false;
        if (*(it - 1) != heading_) {
            heading_ = *(it - 1);
            read_heading();
        }
        if (heading_cell_ < 0)
            return false;
        // Every line from the heading's down to this one is a row.
        for (qsizetype from = rows_to_ + 1; rows_to_ >= 0 && from < line_;) {
            qsizetype to = t_.indexOf(u'\n', from);
            if (to < 0)
                to = t_.size();
            if (to - from > kLongest || !row_line(t_, from, to)) {
                rows_to_ = -1;
                break;
            }
            rows_to_ = to;
            from = to + 1;
        }
        return rows_to_ >= 0 && heading_cell_ == k;
    }

private:
    static constexpr qsizetype kLongest = 2000; // a longer line is no table's row

    // The separators before `pos` on its line, counted on from the last place asked.
    qsizetype cell(qsizetype pos)
    {
        if (pos > line_end_) {
            line_ = pos;
            while (line_ > 0 && t_.at(line_ - 1) != u'\n')
                --line_;
            line_end_ = t_.indexOf(u'\n', pos);
            if (line_end_ < 0)
                line_end_ = t_.size();
            counted_ = line_;
            cell_ = 0;
        }
        for (; counted_ < pos; ++counted_)
            cell_ += t_.at(counted_) == u'|' || t_.at(counted_) == u'\t';
        return cell_;
    }

    void read_heading()
    {
        heading_cell_ = -1;
        rows_to_ = -1;
        qsizetype from = heading_;
        while (from > 0 && heading_ - from <= kLongest && t_.at(from - 1) != u'\n')
            --from;
        qsizetype to = t_.indexOf(u'\n', heading_);
        if (to < 0)
            to = t_.size();
        if ((from > 0 && t_.at(from - 1) != u'\n') || to - from > kLongest || !row_line(t_, from, to))
            return;
        heading_cell_
            = std::count_if(t_.begin() + from, t_.begin() + heading_, [](QChar c) { return c == u'|' || c == u'\t'; });
        rows_to_ = to;
    }

    const Folded& f_;
    const QString& t_;
    std::vector<qsizetype> headings_; // where «снилс» begins, read when first asked
    bool headings_read_ = false;
    qsizetype line_ = -1, line_end_ = -1, counted_ = 0, cell_ = 0;
    qsizetype heading_ = -1, heading_cell_ = -1, rows_to_ = -1;
};

// Whether a run of digits found by Folded::runs_of_digits has its length in
// digits: a surrogate among them makes the count unsure.
bool counted_exactly(const QString& t, qsizetype at, qsizetype length, bool ascii_digits)
{
    return ascii_digits
        || std::none_of(t.begin() + at, t.begin() + at + length, [](QChar c) { return c.isSurrogate(); });
}

// A bare run of eleven digits is a SNILS where a SNILS label or a person's
// other requisites are the nearest label before it, or where it stands in
// the column of a table under a «СНИЛС» heading; anywhere else an order
// number, a sum or a phone whose check number holds by chance is none. The
// grouped shapes are SNILS by their shape wherever they stand. The matches
// of detector 3 begin at a run of three digits or at such a run of eleven.
Windows snils_windows(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    SnilsColumn column(f);
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        // A run whose count is unsure is tried.
        const bool sure = counted_exactly(t, at, length, ascii_digits);
        if (!sure || length == 3)
            out.emplace_back(at, at);
        else if (length == 11) {
            const NumberLabel label = label_before(f, at);
            if (label == NumberLabel::Snils || label == NumberLabel::Requisite
                || (label == NumberLabel::None && column.at(at)))
                out.emplace_back(at, at);
        }
    }
    return out;
}

// Where a person's full name may open before a bare birth date: where a
// row, a cell or an item of a list opens with a capital (after the start of
// a line with the number or the dash of its item, «1.», «2)», «—», a
// separator of cells, or the comma, semicolon or colon before an item), and
// after a word of kinship or of a bequest in any case, with a possessive
// between («завещаю её сыну, моему внуку⏎Зиме …», «супруге Черновол
// Валентине Ивановне, 02.03.1949»); not after a party's role, where the date
// is as often an event's («Истец …, 02.03.2015, подал иск»). And the cells
// of a table's rows under a heading of birth dates (table_cells_under),
// where the date alone is one.
Windows birth_windows(const Folded& f, bool)
{
    const QString& t = f.text;
    const auto blank = [&t](qsizetype i) { return t.at(i) == u' ' || t.at(i) == u'\t' || t.at(i) == QChar(0xa0); };
    Windows out;
    const auto* p = reinterpret_cast<const char16_t*>(t.utf16());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = p[i];
        if (i > 0 && (c >= 0x80 || (c != u'\n' && c != u',' && c != u';' && c != u':' && c != u'|' && c != u'\t')))
            continue;
        qsizetype j = i == 0 && c != u'\n' ? 0 : i + 1;
        while (j < t.size() && blank(j))
            ++j;
        if (c == u'\n' || i == 0) {
            qsizetype k = j;
            while (k < t.size() && k - j < 3 && t.at(k).isDigit())
                ++k;
            if (k > j && k < t.size() && (t.at(k) == u'.' || t.at(k) == u')'))
                j = k + 1;
            else if (j < t.size() && QStringView(u"—–-•*").contains(t.at(j)))
                j = j + 1;
            while (j < t.size() && blank(j))
                ++j;
        }
        if (j < t.size() && t.at(j).isUpper())
            out.emplace_back(j, j);
    }
    // The words before a name, all their case forms.
    static const QSet<QString> before_name = [] {
        QSet<QString> w;
        for (const QString& x :
            words_of(u"сын сына сыну сыном сыне дочь дочери дочерью внук внука внуку внуком внуке внучка внучки внучке "
                     u"внучку внучкой правнук правнука правнуку правнуком правнучка правнучки правнучке правнучку "
                     u"правнучкой супруг супруга супругу супругом супруге супруги супругой жена жены жене жену женой "
                     u"муж мужа мужу мужем муже мать матери матерью отец отца отцу отцом отце брат брата брату братом "
                     u"брате сестра сестры сестре сестру сестрой племянник племянника племяннику племянником "
                     u"племяннице племянница племянницы племянницу племянницей зять зятя зятю зятем невестка невестки "
                     u"невестке невестку невесткой бабушка бабушки бабушке бабушку бабушкой дедушка дедушки дедушке "
                     u"дедушку дедушкой наследник наследника наследнику наследником наследница наследницы наследнице "
                     u"наследницу наследницей завещаю завещает завещал завещала завещано пользу ребёнок ребенок "
                     u"ребёнка ребенка ребёнку ребенку ребёнком ребенком дети детей детям детьми несовершеннолетний "
                     u"несовершеннолетнего несовершеннолетнему несовершеннолетним несовершеннолетняя "
                     u"несовершеннолетней несовершеннолетнюю малолетний малолетнего малолетнему малолетним "
                     u"малолетняя малолетней малолетнюю"))
            w.insert(x);
        return w;
    }();
    static const QSet<QString> possessive = [] {
        QSet<QString> w;
        for (const QString& x :
            words_of(u"мой моя моему моей моего мою свой своя своему своей своего свою её ее его их нашему нашей"))
            w.insert(x);
        return w;
    }();
    const QString& folded = f.folded;
    const auto cyrillic = [&folded](qsizetype i) {
        const char16_t c = folded.at(i).unicode();
        return (c >= 0x430 && c <= 0x44F) || c == 0x451;
    };
    // The word at `at` in the folded text, if it is of 2 to 20 letters.
    const auto word_at = [&](qsizetype at) {
        qsizetype e = at;
        while (e < folded.size() && e - at <= 20 && cyrillic(e))
            ++e;
        return e - at >= 2 && e - at <= 20 && (e == folded.size() || !folded.at(e).isLetter())
            ? QStringView(folded).mid(at, e - at)
            : QStringView();
    };
    // Past blanks, a comma and one line break.
    const auto skip = [&](qsizetype i) {
        while (i < t.size() && blank(i))
            ++i;
        if (i < t.size() && t.at(i) == u',')
            ++i;
        while (i < t.size() && blank(i))
            ++i;
        if (i + 1 < t.size() && t.at(i) == u'\r' && t.at(i + 1) == u'\n')
            ++i;
        if (i < t.size() && t.at(i) == u'\n')
            ++i;
        while (i < t.size() && blank(i))
            ++i;
        return i;
    };
    for (qsizetype i = 0; i < folded.size(); ++i) {
        if (!cyrillic(i) || (i > 0 && folded.at(i - 1).isLetter()))
            continue;
        const QStringView w = word_at(i);
        if (w.isEmpty() || !before_name.contains(w.toString())) {
            while (i + 1 < folded.size() && folded.at(i + 1).isLetter())
                ++i;
            continue;
        }
        qsizetype j = skip(i + w.size());
        if (const QStringView pronoun = j < t.size() && cyrillic(j) ? word_at(j) : QStringView();
            !pronoun.isEmpty() && possessive.contains(pronoun.toString()))
            j = skip(j + pronoun.size());
        if (j < t.size() && t.at(j).isUpper())
            out.emplace_back(j, j);
        i += w.size() - 1;
    }
    static const WordSet heading(words_of(u"рожд"));
    const Windows cells = table_cells_under(f, heading);
    out.insert(out.end(), cells.begin(), cells.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Detector 10 begins at a run of ten or twelve digits that is no mobile
// number in a list of phones («Телефоны: 9161234567, 9031234567»).
Windows inn_windows(const Folded& f, bool ascii_digits)
{
    const QString& t = f.text;
    const std::vector<qsizetype> mobiles = bare_mobiles(f, ascii_digits);
    Windows out;
    for (const auto& [at, length] : f.runs_of_digits(ascii_digits)) {
        const bool sure = counted_exactly(t, at, length, ascii_digits);
        if ((!sure || length == 10 || length == 12) && !std::binary_search(mobiles.begin(), mobiles.end(), at))
            out.emplace_back(at, at);
    }
    return out;
}

// Whether a BIK or a correspondent account at `at` stands in a bank's own
// requisites: no client's account (twenty digits, not a correspondent's
// «301…») in its paragraph within 300 characters before it or 200 after.
// There they are the bank's, as public as its name; beside a client's
// account they are part of that person's payment details.
bool in_bank_requisites(const QString& t, qsizetype at)
{
    const auto* p = reinterpret_cast<const char16_t*>(t.utf16());
    qsizetype from = std::max<qsizetype>(0, at - 300);
    qsizetype to = std::min<qsizetype>(t.size(), at + 200);
    for (qsizetype i = at; i > from; --i)
        if (p[i - 1] == u'\n' && i - 1 > from && p[i - 2] == u'\n') {
            from = i;
            break;
        }
    for (qsizetype i = at; i + 1 < to; ++i)
        if (p[i] == u'\n' && p[i + 1] == u'\n') {
            to = i;
            break;
        }
    const auto digit
        = [&](qsizetype i) { return p[i] >= u'0' && p[i] <= u'9' ? true : p[i] >= 0x80 && t.at(i).isDigit(); };
    for (qsizetype i = from; i < to;) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < t.size() && digit(j))
            ++j;
        if (j - i == 20 && QStringView(t).mid(i, 3) != u"301")
            return false;
        i = j;
    }
    return true;
}

// A BIK after its label, except in a bank's own requisites.
Windows bik_windows(const Folded& f, bool)
{
    Windows out;
    const QString& t = f.text;
    for (qsizetype i = t.indexOf(QStringLiteral("БИК")); i >= 0; i = t.indexOf(QStringLiteral("БИК"), i + 3))
        if (!in_bank_requisites(t, i))
            out.emplace_back(i, i);
    return out;
}

// The words that announce an account. Searched in the whole text, with the
// start limited, not in a piece of it: the matcher would check the whole
// text again at each later search of another pattern in it.
const Regex& acc_context_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?:р/с|р\.\s?с\.|к/с|к\.\s?с\.|сч[её]т|л/с))"), true, false, Regex::StartLimit);
    return re;
}

// Whether the number begins with `prefix`, in whatever digits it is written.
bool begins_with(const QString& digits, QStringView prefix)
{
    if (digits.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (digits.at(i).digitValue() != prefix.at(i).digitValue())
            return false;
    return true;
}

// The accounts of the treasury: the single treasury account (40102…), the
// treasury accounts of the bodies it serves (03…) and the accounts of the
// revenue it distributes (40101…). They are no one's.
bool treasury_account(const QString& value)
{
    return begins_with(value, u"03") || begins_with(value, u"40101") || begins_with(value, u"40102");
}

// Whether a label names the twenty digits at `start` as a budget code or an
// accrual's identifier, not an account: «КБК 18811601123010001140», «УИН
// 18810477230000123456», «код бюджетной классификации (КБК)»,
// «идентификатор начисления». Read by hand, as acc_context_re is searched.
bool budget_label_before(const QString& text, qsizetype start)
{
    const auto word_before = [&text](qsizetype& at) {
        while (at > 0 && (text.at(at - 1).isSpace() || QStringView(u":№()").contains(text.at(at - 1))))
            --at;
        const qsizetype end = at;
        while (at > 0 && end - at < 16 && text.at(at - 1).isLetter())
            --at;
        return util::lower(text.mid(at, end - at));
    };
    qsizetype at = start;
    const QString last = word_before(at);
    if (last == u"кбк" || last == u"уин" || last == u"уип" || last == u"классификации" || last == u"идентификатор")
        return true;
    return (last == u"начисления" || last == u"платежа") && word_before(at) == u"идентификатор";
}

// What tells whose the requisites beside it are, in a requisites block for
// a payment into the budget: the treasury (its name, its accounts, the
// budget's codes), or another party (a legal form, a role, the payer, a
// blank line between); the payee's label opens a block and says nothing.
const Regex& payee_re()
{
    static const Regex re = compile_pattern(
        QStringLiteral(R"((?P<treasury>(?<![\wА-Яа-яЁё])(?:УФК|ТОФК|ЕКС|КБК|УИН)(?![\wА-Яа-яЁё])|(?i:казначейс)|)"
                       R"((?<!\d)(?:03\d{18}|4010[12]\d{15})(?!\d))|)"
                       R"((?<![\wА-Яа-яЁё])(?:(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|ИП|НКО|АНО)(?![\wА-Яа-яЁё])|)"
                       R"((?i:плательщик|обществ\w*+\s+с\s+ограниченн|акционерн\w*+\s+обществ|)"
                       R"(индивидуальн\w*+\s+предпринимател|истц|истец|ответчик|должник|взыскател|заявител)))"
                       R"(|(?P<payee>(?i:получател))|\n[ \t\x{a0}]*+\r?\n)"));
    return re;
}

// Whether the text may name the treasury at all, by its name or its
// accounts: a cheap test before the words above are looked for.
bool may_name_treasury(const Folded& f)
{
    return f.text.contains(QStringView(u"УФК")) || f.folded.contains(QStringView(u"казначейс"))
        || std::any_of(f.ascii_runs().begin(), f.ascii_runs().end(),
            [&f](const auto& run) { return run.second == 20 && treasury_account(f.text.mid(run.first, 20)); });
}

} // namespace

void drop_treasury_requisites(const Folded& f, std::vector<Span>& out)
{
    if (!may_name_treasury(f))
        return;
    enum class Names { Treasury, Other, Payee };
    struct Word {
        qsizetype start;
        Names names;
    };
    std::vector<Word> words;
    for (const auto& m : payee_re().find_all(f.text))
        words.push_back(Word { m.start(),
            m.matched(QStringLiteral("treasury"))    ? Names::Treasury
                : m.matched(QStringLiteral("payee")) ? Names::Payee
                                                     : Names::Other });
    // The requisite at [start, end) is the treasury's or its body's when the
    // nearest of those words before it (a payee's label passed over) names
    // the treasury; or when none does, or a payee's label follows the one
    // that names another party, and the nearest after it names the treasury
    // («Получатель: ИФНС …, ИНН …, казначейский счёт …», «ИНН … КПП …⏎УФК
    // по …» of a payment order). Each side is read 300 characters far.
    constexpr qsizetype reach = 300;
    const auto belongs_to_treasury = [&words](qsizetype start, qsizetype end) {
        auto it = std::lower_bound(
            words.begin(), words.end(), start, [](const Word& w, qsizetype at) { return w.start < at; });
        const auto after = it;
        bool payee_after = false;
        while (it != words.begin() && std::prev(it)->start >= start - reach) {
            --it;
            if (it->names != Names::Payee) {
                if (it->names == Names::Treasury)
                    return true;
                if (!payee_after)
                    return false;
                break;
            }
            payee_after = true;
        }
        for (it = after; it != words.end() && it->start <= end + reach; ++it)
            if (it->names != Names::Payee)
                return it->start >= end && it->names == Names::Treasury;
        return false;
    };
    std::erase_if(out, [&belongs_to_treasury](const Span& s) {
        // A body's taxpayer number has ten digits; a person's, twelve.
        const bool body = s.category == KPP || s.category == BIK || (s.category == INN && s.value.size() == 10);
        return body && belongs_to_treasury(s.start, s.end);
    });
}

NumberLabel label_before(const Folded& f, qsizetype at)
{
    constexpr qsizetype kReach = 60;
    const QString& t = f.text;
    qsizetype from = at;
    while (from > 0 && at - from < kReach && t.at(from - 1) != u'\n')
        --from;
    // A number that opens its line takes the label that ends the line above.
    if (from > 0 && t.at(from - 1) == u'\n'
        && std::none_of(t.begin() + from, t.begin() + at, [](QChar c) { return c.isLetterOrNumber(); })) {
        --from;
        while (from > 0 && at - from < kReach && t.at(from - 1) != u'\n')
            --from;
    }
    NumberLabel found = NumberLabel::None;
    qsizetype nearest = -1;
    const QStringView folded = QStringView(f.folded).mid(from, at - from);
    for (const LabelWords& set : label_words())
        for (const qsizetype p : set.words.starts_in(folded)) {
            const qsizetype i = from + p;
            if (i > nearest && (i == 0 || !t.at(i - 1).isLetter())) {
                nearest = i;
                found = set.kind;
            }
        }
    return found;
}

const Compiled& bik_find_re()
{
    static const Compiled re(
        QStringLiteral("БИК") + LABEL_GAP() + u'(' + ND() + QStringLiteral(R"(\d{9}))") + NDA(), false);
    return re;
}

bool account_ok(const QString& value, const QString& text, qsizetype start, const BikKeys& biks)
{
    if (treasury_account(value) || budget_label_before(text, start)
        || (value.startsWith(u"301") && in_bank_requisites(text, start)))
        return false;
    if (biks.accepts(value))
        return true;
    const qsizetype from = code_points_before(text, start, 40);
    // A word that ends before the number, as in the text before it alone.
    for (qsizetype at = from; at < start;) {
        const auto m = acc_context_re().search_starting_by(text, at, start - 1);
        if (!m)
            return false;
        if (m->end() <= start)
            return true;
        at = m->start() + 1;
    }
    return false;
}

const Compiled& case_no_re()
{
    static const Compiled re(
        QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:А\d{2}-\d{1,7}/\d{2,4}|\d{1,2}[а-я]{0,2}-\d{1,7}/\d{4}))") + NDA(),
        false);
    return re;
}

void add_requisite_detectors(DetectorTable& t)
{
    const QString plate = QStringLiteral("[АВЕКМНОРСТУХABEKMHOPCTYX]");
    const QString date = date_fragment();
    // 2
    t.add(2, CADASTRE, ND() + QStringLiteral(R"(\d{2}:\d{2}:\d{6,7}:\d{1,6})") + NDA(), false);
    t.last().may_match = any_written({ u":" });
    // 3
    // Groups joined by hyphens or by single spaces: «112-233-445 95», «112 233 445 95»;
    // or the eleven digits written together where the text says they are a
    // SNILS (snils_windows), taken only by their check number.
    t.add(3, SNILS, ND() + QStringLiteral(R"((?:\d{3}(?:-\d{3}-\d{3}| \d{3} \d{3})[\s\-]\d{2}|\d{11}))") + NDA(), false,
        snils_check, snils_windows);
    // 4
    t.add(4, SNILS,
        QStringLiteral("(?=с)СНИЛС") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{3}[\- ]?\d{3}[\- ]?\d{3}[\s\-]?\d{2}))")
            + NDA(),
        true);
    t.last().may_match = any_word({ u"снилс" });
    // 5
    t.add(5, CARD, ND() + QStringLiteral(R"((?:\d{4}[\s\-]?){3}\d{4}(?:\d{1,3})?)") + NDA(), false, luhn_check,
        digit_runs<4>);
    // 6: accepted by account_ok in find_regex_spans
    t.add(6, ACCOUNT, ND() + QStringLiteral(R"(\d{20})") + NDA(), false, nullptr, digit_runs<20>);
    t.last().may_match = digit_run(20);
    // 7
    t.add(7, OGRN, QStringLiteral("ОГРН(?:ИП)?") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{13}|\d{15}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ОГРН" });
    // 8
    t.add(8, OGRN, ND() + QStringLiteral(R"((?:\d{13}|\d{15}))") + NDA(), false, ogrn_check, digit_runs<13>);
    t.last().may_match = digit_run(13);
    // 9
    t.add(9, INN,
        QStringLiteral(R"(ИНН(?:\s*/\s*КПП)?)") + LABEL_GAP() + QStringLiteral(R"((?P<v>\d{12}|\d{10}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"ИНН" });
    // 10
    t.add(10, INN, ND() + QStringLiteral(R"((?:\d{12}|\d{10}))") + NDA(), false, inn_check, inn_windows);
    t.last().may_match = digit_run(10);
    // 16
    t.add(16, BIK,
        QStringLiteral("БИК") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{9}))") + NDA(),
        false, nullptr, bik_windows);
    t.last().may_match = any_written({ u"БИК" });
    // 17
    t.add(17, KPP,
        QStringLiteral(R"((?:ИНН\s*/\s*КПП(?>\s*:?\s*№?\s*)(?:\d{12}|\d{10})\s*/\s*|КПП))") + LABEL_GAP()
            + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"(\d{4}[0-9A-Z]{2}\d{3}))") + NDA(),
        false);
    t.last().may_match = any_written({ u"КПП" });
    // 18
    t.add(18, OKPO,
        QStringLiteral("ОКПО") + LABEL_GAP() + QStringLiteral("(?P<v>") + ND() + QStringLiteral(R"((?:\d{10}|\d{8})))")
            + NDA(),
        false);
    t.last().may_match = any_written({ u"ОКПО" });
    // 19
    t.add(19, BIRTHDATE,
        QStringLiteral(
            R"((?=[дмрг])(?:(?:дата\s+и\s+место|место\s+и\s+дата|дата)\s+рождения|д\.\s?р\.|родил(?:ся|ась)|года?\s+рождения)(?>\s*:?\s*)(?P<v>)")
            + date + u')',
        true, nullptr, birth_label_windows);
    t.last().may_match = any_word({ u"рождения", u"родил", u"р." });
    // 20
    // «г.р.з.» is the label of a registration plate, not «год рождения».
    t.add(20, BIRTHDATE,
        QStringLiteral("(?P<v>") + date + QStringLiteral(R"(|\d{4})\s*(?:г\.?\s?р\.(?!\s?з)|года\s+рождения))"), true);
    t.last().may_match = any_word({ u"рождения", u"р." });
    // 30: a date with no label right after a person's full name and a
    // comma, which closes the date's clause in turn (a date a verb follows
    // is an event's: «…, 01.03.2024 переданы ключи»). The name, in any case,
    // opens a row, a cell or a list's item, or follows a word of kinship or a
    // bequest (birth_windows): «СЕМЁНОВА ОЛЬГА ИГОРЕВНА |
    // 14.07.1981 | паспорт …», «— Лаврентьева Ирина Павловна, 16.08.1974.»,
    // «завещаю сыну Черноволу Дмитрию Николаевичу,⏎11.04.1971;», «Мамедов
    // Эльвин Рауф оглы, 08.07.1987,». A line may break inside the name or
    // before the date. Or a date alone in a cell under a heading of birth
    // dates, which a bar, a tab, two blanks or the line's end closes.
    {
        const QString word = QStringLiteral(R"((?:[А-ЯЁ][а-яё]{1,30}+|[А-ЯЁ]{2,30}+)(?:-[А-ЯЁ][а-яёА-ЯЁ]{1,30}+)?)");
        const QString gap
            = QStringLiteral(R"((?:[ \t\x{a0}]{1,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?|\r?\n[ \t\x{a0}]{0,8}+))");
        const QString patronymic_end = QStringLiteral(
            R"((?<=ич|ича|ичу|ичем|иче|вна|вны|вне|вну|вной|вною|чна|чны|чне|чну|чной|ИЧ|ИЧА|ИЧУ|ИЧЕМ|ИЧЕ|ВНА|ВНЫ|ВНЕ|)"
            R"(ВНУ|ВНОЙ|ЧНА|ЧНЫ|ЧНЕ|ЧНУ|ЧНОЙ))");
        const QString particle
            = QStringLiteral(R"([ \t\x{a0}]{1,8}+(?:оглы|кызы|гызы|улы|уулу|ОГЛЫ|КЫЗЫ|ГЫЗЫ|УЛЫ|УУЛУ)(?![\wА-Яа-яЁё]))");
        const QString closes = QStringLiteral(R"((?:[ \x{a0}]{0,8}+г\.)?[ \x{a0}]{0,8}+(?![^,;.|\t)\r\n]))");
        t.add(30, BIRTHDATE,
            QStringLiteral("(?|") + word + gap + word + gap + word + QStringLiteral("(?:") + patronymic_end + u'|'
                + particle
                + QStringLiteral(R"()[ \x{a0}]{0,8}+[,;|\t(—–][ \t\x{a0}]{0,8}+(?:\r?\n[ \t\x{a0}]{0,8}+)?(?P<v>)")
                + date + u')' + closes + QStringLiteral(R"(|(?P<v>)") + date
                + QStringLiteral(R"()(?:[ \x{a0}]{0,8}+г\.?)?(?=[ \x{a0}]{0,8}+(?:[|\t\r\n]|$)|[ \x{a0}]{2})))"),
            false, nullptr, birth_windows);
        t.last().may_match = digit_run(2);
    }
    // 21
    t.add(21, PLATE,
        led(QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\s?\d|(?i:г[/.ро]))"),
            QStringLiteral(R"((?<![\wА-Яа-яЁё]))") + plate + QStringLiteral(R"(\s?\d{3}\s?)") + plate
                + QStringLiteral(R"({2}\s?\d{2,3}(?![\wА-Яа-яЁё]))")
                // With small letters only written together, as «а123вс77»:
                // spaced, it would read «в 100 км 20».
                + QStringLiteral(R"(|(?<![\wА-Яа-яЁё])[АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]\d{3})")
                + QStringLiteral(R"([АВЕКМНОРСТУХABEKMHOPCTYXавекмнорстухabekmhopctyx]{2}\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё]))")
                // After its label a plate may be spaced in small letters: «г/н а 123 вс 77».
                // The label's words take endings of at most 20 letters, so that
                // a run of them is not read to its end from each.
                + QStringLiteral(R"(|(?i:г/н|г\.\s?р\.\s?з\.|грз|гос\.?\s?номер\w{0,20}+|государственн\w{0,20}+\s+)")
                + QStringLiteral(R"((?:регистрационн\w{0,20}+\s+)?(?:номер\w{0,20}+|знак\w{0,20}+))[^\d\n]{0,12}?)"
                                 R"((?P<v>(?<![\wА-Яа-яЁё]))")
                + QStringLiteral(
                    R"((?i:[АВЕКМНОРСТУХABEKMHOPCTYX])\s?\d{3}\s?(?i:[АВЕКМНОРСТУХABEKMHOPCTYX]){2}\s?\d{2,3})")
                + QStringLiteral(R"((?![\wА-Яа-яЁё])))")),
        false, nullptr, plate_windows);
    // 22
    t.add(22, VIN, QStringLiteral(R"(\b(?=[A-HJ-NPR-Z0-9]*[A-HJ-NPR-Z])(?=[A-HJ-NPR-Z0-9]*\d)[A-HJ-NPR-Z0-9]{17}\b)"),
        false);
    // Seventeen characters, one of them a Latin capital at least.
    t.last().may_match = [](const Folded& f) {
        return f.digits(1) && std::any_of(f.text.begin(), f.text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    };
}

} // namespace verdolina::anon::detect
