// The search of a new text for every value the case dictionary holds.
//
// Each written form of each entry is sought with the tolerant pattern of
// Anonymizer::find_all (single line). Running one pattern per form over the
// whole text would cost forms x text length; with a thousand entries and
// their case forms that is tens of thousands of scans. Instead the folded
// forms are kept in a trie, built once and extended as the dictionary grows,
// and the text is walked once: at every place where a word may begin, the
// trie says which forms match there and where they end. A form's pieces
// never hold a dot or a blank, so the greedy steps of the walk over a gap (an
// optional dot and blanks) take what the pattern's would, and a walk that
// reaches the end of a form with no word character after it is the match the
// pattern would give from that place: the result is what the plain scan gives.
//
// The forms of the entries are brought up to date only when the dictionary's
// version has moved, so an analysis of a short text against an unchanged
// dictionary costs the walk of that text and nothing per entry; and then only
// those of the entries the dictionary's log of changes names, so that one new
// value costs its own forms, not those of a thousand others.
#include "anon/anonymizer.h"
#include "anon/morph.h"
#include "anon/names.h"
#include "platform/thread_object.h"
#include "util/regex.h"
#include "util/text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <utility>

namespace verdolina::anon {

namespace {

// Trie keys that are no folded character of a form.
constexpr char16_t kGap = 0xFFFF; // "\.?" and blanks between two words
constexpr char16_t kDot = 0xFFFE; // the required final dot

bool gap_char(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}
// As the search's edges in Anonymizer::find_all: an underscore is no word's.
bool word_char(QChar c)
{
    // The Cyrillic block's letters, most of a case file's, answered here,
    // not by a call to Qt's tables.
    if (c.unicode() >= 0x400 && c.unicode() <= 0x45F)
        return true;
    return c.isLetterOrNumber();
}

} // namespace

struct KnownForms {
    struct Form {
        QString text; // trimmed
        bool live = false;
        bool scan = false; // not in the trie: sought by a plain scan
    };
    struct EntryForms {
        QString fingerprint;
        std::vector<int> forms;
        // By form: a firm's short name, met only with its capital: 1 the
        // quoted name itself, 2 the first part of a hyphenated one, 3 its
        // initials (met only in capitals); else 0.
        std::vector<char> short_form;
        int place = -1; // in the dictionary's order; -1 while not counted in `owners`
    };

    std::vector<Form> forms;
    QHash<QString, int> form_ids;
    QHash<QString, EntryForms> entries; // by entry key
    // For each form, the entries whose forms it is, as (entry's place in the
    // dictionary, form's place among the entry's forms); the order of output.
    // A form is live while it has owners: it is a form of an entry now in
    // the dictionary.
    // Each owner carries the form's short-name kind (EntryForms::short_form),
    // read for every match of a firm's short name.
    struct Owner {
        int entry;
        int form;
        char short_form;
    };
    std::vector<std::vector<Owner>> owners;
    std::set<int> scanned; // the live forms outside the trie
    std::optional<std::uint64_t> version; // of the dictionary the forms are of
    std::size_t counted = 0; // entries of that version
    // (node << 16 | key) -> child, for the characters of a node beyond those
    // it holds itself (Node::keys): an open-addressing table. A key and its
    // child share a slot.
    struct Edges {
        static constexpr std::uint64_t kEmpty = ~std::uint64_t { 0 };
        struct Slot {
            std::uint64_t key = kEmpty; // kEmpty where free
            int child = -1;
        };
        std::vector<Slot> table;
        std::size_t used = 0;
        static std::size_t slot(std::uint64_t key, std::size_t mask)
        {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
        }
        int find(std::uint64_t key) const
        {
            if (table.empty())
                return -1;
            const std::size_t mask = table.size() - 1;
            for (std::size_t i = slot(key, mask);; i = (i + 1) & mask) {
                if (table[i].key == key)
                    return table[i].child;
                if (table[i].key == kEmpty)
                    return -1;
            }
        }
        void insert(std::uint64_t key, int child)
        {
            if (2 * (used + 1) > table.size()) {
                std::vector<Slot> old(table.empty() ? 1024 : 2 * table.size());
                old.swap(table);
                used = 0;
                for (const Slot& o : old)
                    if (o.key != kEmpty)
                        insert(o.key, o.child);
            }
            const std::size_t mask = table.size() - 1;
            std::size_t i = slot(key, mask);
            while (table[i].key != kEmpty)
                i = (i + 1) & mask;
            table[i] = Slot { key, child };
            ++used;
        }
    } edges;
    // By node: the child by a gap or the final dot (-1 for none), the forms
    // ending there (-1 for none, else their list in `end_lists`), and the
    // children by its first characters, the rest in `edges`. Every step of
    // the walk asks for them: held in one line of the cache, a step costs
    // one miss, and most nodes below the first letters have one child.
    static constexpr int kHeld = 3;
    struct alignas(32) Node {
        int gap = -1;
        int dot = -1;
        int ends = -1;
        std::uint16_t keys_count = 0; // characters with a child, held or not
        char16_t keys[kHeld] {};
        int children[kHeld] {};
    };
    std::vector<Node> node_info { Node {} };
    std::vector<std::vector<int>> end_lists;
    // By folded character, the root's child by it (-1 for none), which
    // every form's walk begins with: asked at every place of a text, it is
    // read here, not sought among the root's many children.
    std::vector<int> first;
    int nodes = 1; // node 0 is the root

    int child(int node, char16_t key) const
    {
        const Node& info = node_info[static_cast<std::size_t>(node)];
        if (key == kGap)
            return info.gap;
        if (key == kDot)
            return info.dot;
        const int held = std::min<int>(info.keys_count, kHeld);
        for (int i = 0; i < held; ++i)
            if (info.keys[i] == key)
                return info.children[i];
        if (info.keys_count <= kHeld)
            return -1;
        return edges.find((static_cast<std::uint64_t>(node) << 16) | key);
    }

    int child_or_new(int node, char16_t key)
    {
        if (const int c = child(node, key); c >= 0)
            return c;
        const int c = nodes++;
        Node& info = node_info[static_cast<std::size_t>(node)];
        if (key == kGap) {
            info.gap = c;
        } else if (key == kDot) {
            info.dot = c;
        } else {
            if (info.keys_count < kHeld) {
                info.keys[info.keys_count] = key;
                info.children[info.keys_count] = c;
            } else {
                edges.insert((static_cast<std::uint64_t>(node) << 16) | key, c);
            }
            ++info.keys_count;
        }
        node_info.emplace_back();
        return c;
    }

    int form_id(const QString& text)
    {
        if (const auto it = form_ids.constFind(text); it != form_ids.constEnd())
            return *it;
        const int id = static_cast<int>(forms.size());
        forms.push_back(Form { text, false });
        form_ids.insert(text, id);
        insert(id);
        return id;
    }

    // The form as folded pieces joined by gap keys, as its pattern reads it.
    void insert(int id)
    {
        const QString& text = forms[id].text;
        // Cut at runs of blanks and dots, as the matcher reads them.
        const auto gap = [](QChar c) { return c == u'.' || util::regex_space(c); };
        QStringList pieces;
        for (qsizetype i = 0; i < text.size();) {
            if (gap(text.at(i))) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < text.size() && !gap(text.at(e)))
                ++e;
            pieces.push_back(text.mid(i, e - i).toCaseFolded());
            i = e;
        }
        if (pieces.isEmpty()) {
            forms[id].scan = true; // a form of dots alone
            return;
        }
        if (first.empty())
            first.assign(0x10000, -1);
        int node = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                node = child_or_new(node, kGap);
            for (const QChar c : pieces[i])
                node = child_or_new(node, c.unicode());
        }
        if (text.endsWith(u'.'))
            node = child_or_new(node, kDot);
        const char16_t opening = pieces.front().front().unicode();
        first[opening] = child(0, opening);
        Node& info = node_info[static_cast<std::size_t>(node)];
        if (info.ends < 0) {
            info.ends = static_cast<int>(end_lists.size());
            end_lists.emplace_back();
        }
        end_lists[static_cast<std::size_t>(info.ends)].push_back(id);
    }
};

namespace {

// What makes an entry's forms: any change here means new forms.
QString fingerprint(const Entity& e)
{
    QString fp = e.category + QChar(1) + e.canonical;
    for (const QString& v : e.variants)
        fp += QChar(2) + v;
    if (e.person) {
        const PersonName& p = *e.person;
        for (const auto& part : { p.surname, p.name, p.patronymic, p.name_initial, p.patr_initial, p.gender })
            fp += part ? QChar(3) + *part : QString(QChar(4));
    }
    return fp;
}

// A form that is not sought again: walked from every place of a long text
// made of its repeats, it would be read to its end from each. Such are a
// person's form of more words than one name holds («Мамедов Али Гусейн
// оглы», «María del Carmen Fernández de la Vega»), a run of a list's names
// taken for one mention; and any form longer than a value that recurs (a
// hidden paragraph, a web address with its query), a run of a text no space
// breaks («www.www.…»).
bool too_long_to_seek(const QString& form, bool person)
{
    constexpr qsizetype kLongestForm = 2000;
    constexpr int kMostNameWords = 8;
    if (form.size() > kLongestForm)
        return true;
    int words = 0;
    for (qsizetype i = 0; person && i < form.size(); ++i)
        if (!gap_char(form.at(i)) && form.at(i) != u'.'
            && (i == 0 || gap_char(form.at(i - 1)) || form.at(i - 1) == u'.'))
            if (++words > kMostNameWords)
                return true;
    return false;
}

// The oblique cases of a firm's one-word name as a noun declines it in the
// singular («поставки Уралтехснаба», «с Уралтехснабом», «Техносилу»), each
// written with the name's capital; a hyphenated name declines its last part
// only («Стройресурс-Урала»). None for a word that may as well be a place or
// a person's name part («Урал», «Надежда»): its cases name them as often.
std::vector<QString> declined(const QString& name)
{
    static const int noun = Grammemes::id_of("NOUN"), nomn = Grammemes::id_of("nomn"),
                     sing = Grammemes::id_of("sing");
    static const std::vector<int> others = [] {
        std::vector<int> ids;
        for (const char* g : { "Geox", "Name", "Surn", "Patr" })
            ids.push_back(Grammemes::id_of(g));
        return ids;
    }();
    const qsizetype hyphen = name.lastIndexOf(u'-');
    const QString head = hyphen > 0 ? name.left(hyphen + 1) : QString();
    const QString last = name.mid(hyphen + 1);
    if (util::code_points(last) < 3
        || !std::all_of(last.begin(), last.end(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() < 0x0460; }))
        return {};
    const std::vector<Parse> readings = morph().parse(util::lower(last));
    const Parse* base = nullptr;
    for (const Parse& p : readings) {
        if (hyphen < 0 && std::any_of(others.begin(), others.end(), [&p](int g) { return p.tag.has(g); }))
            return {};
        if (!base && p.tag.has(noun) && p.tag.has(nomn) && p.tag.has(sing))
            base = &p;
    }
    std::vector<QString> out;
    const bool upper = last == last.toUpper();
    // A made-up name the analyser reads as some other word's case
    // («Агроком» as an instrumental) declines as a masculine noun of its
    // hard consonant.
    if (!base) {
        if (!util::one_of(util::lower(last.right(1)).at(0), u"бвгдзклмнпрстфх"))
            return out;
        for (const char16_t* ending : { u"а", u"у", u"ом", u"е" }) {
            const QString e = QString::fromUtf16(ending);
            out.push_back(head + last + (upper ? e.toUpper() : e));
        }
        return out;
    }
    for (const char* c : { "gent", "datv", "accs", "ablt", "loct" })
        if (const std::optional<Parse> form = base->inflect({ c, "sing" })) {
            QString w = upper ? form->word.toUpper() : form->word;
            if (w.isEmpty() || util::lower(w) == util::lower(last))
                continue;
            if (last.at(0).isUpper())
                w[0] = w.at(0).toUpper();
            out.push_back(head + w);
        }
    return out;
}

// Whether the dictionary reads a word as a place's name («Пенза», «Урал»):
// alone it names the place as often as a firm called after it.
bool geographical(const QString& word)
{
    // A hyphenated name is read by its last part («Стройресурс-Урал»): only
    // a single word is tested.
    return !word.contains(u' ') && !word.contains(u'-') && place_name(word);
}

// The initials of a firm's quoted name of three to six words, its short
// words («и», «по») left out, as a later text abbreviates it («РОО» of
// Ассоциация «Русское общество оценщиков»); none for a name with other than
// letters in its words, or none that the dictionary holds as a word.
QString initials(const QString& name)
{
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 3 || words.size() > 6)
        return {};
    QString out;
    for (const QString& w : words) {
        if (!std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLetter(); }))
            return {};
        if (w.size() >= 3)
            out += w.at(0).toUpper();
    }
    // Initials the dictionary holds as a word of their own («ООО», «ИНН»,
    // «МВД») are that word wherever the text writes them, no firm's.
    return out.size() >= 3 && !known(out) ? out : QString();
}

// The forms of an entry, each with whether it is a firm's short name
// (EntryForms::short_form): the quoted name without its legal form and
// quotes, in any case, and the first part of a hyphenated one of five letters or more
// («Стройресурс» of ООО «Стройресурс-Урал»), which a later text writes
// alone. A short name counts only written with its capital, so that a
// common word it may be stays; one that is a place's name counts not at all
// («Пенза» of ООО «Пенза-Логистик» beside «г. Пенза»).
std::vector<std::pair<QString, char>> forms_of(const Entity& e)
{
    std::map<QString, char> forms;
    for (const QString& v : e.variants)
        if (!v.contains(u'\n'))
            forms[v] = 0;
    if (e.category == PERSON && e.person)
        for (const QString& f : all_forms(*e.person))
            forms[f] = 0;
    if (e.category == ORG) {
        const auto m = QUOTED_NAME_RE().search(e.canonical);
        if (m && util::code_points(m->group(1)) >= 3) {
            forms[m->group(0)] = 0;
            const QString name = util::strip(m->group(1));
            const QString first = name.section(u'-', 0, 0);
            if (name.at(0).isUpper() && !geographical(name)) {
                forms.try_emplace(name, 1);
                for (const QString& f : declined(name))
                    forms.try_emplace(f, 1);
                if (first != name && first.size() >= 5 && !geographical(first)) {
                    forms.try_emplace(first, 2);
                    for (const QString& f : declined(first))
                        forms.try_emplace(f, 2);
                }
                if (const QString a = initials(name); !a.isEmpty())
                    forms.try_emplace(a, 3);
            }
        }
    }
    std::vector<std::pair<QString, char>> out;
    // A person's short surname alone has two letters («Ли»).
    const qsizetype least = e.category == PERSON ? 2 : 3;
    // A part of an address that is a bare name, a form's field's or a
    // column's piece («НАБЕРЕЖНЫЕ ЧЕЛНЫ», «ЛЕСНОЙ»), names the place itself
    // where it is met again: a birthplace, an office's town, a common word.
    const auto bare_name = [&e](const QString& t) {
        return e.category == ADDRESS && std::all_of(t.begin(), t.end(), [](QChar c) {
            return c.isLetter() || c == u' ' || c == u'-';
        });
    };
    for (const auto& [f, short_name] : forms) {
        const QString t = util::strip(f);
        if (util::code_points(t) >= least && !too_long_to_seek(t, e.category == PERSON) && !bare_name(t))
            out.emplace_back(t, short_name);
    }
    return out;
}

// The entry's forms no longer count as its own.
void detach(KnownForms& k, KnownForms::EntryForms& ef)
{
    if (ef.place < 0)
        return;
    for (std::size_t j = 0; j < ef.forms.size(); ++j) {
        const int id = ef.forms[j];
        auto& owners = k.owners[static_cast<std::size_t>(id)];
        std::erase_if(
            owners, [&](const KnownForms::Owner& o) { return o.entry == ef.place && o.form == static_cast<int>(j); });
        if (owners.empty()) {
            k.forms[id].live = false;
            k.scanned.erase(id);
        }
    }
    ef.place = -1;
}

// The entry at `place` of the dictionary owns its forms, made anew when
// what makes them has changed.
void attach(KnownForms& k, int place, const Entity& e, KnownForms::EntryForms& ef)
{
    const QString fp = fingerprint(e);
    if (ef.fingerprint != fp) {
        ef.fingerprint = fp;
        ef.forms.clear();
        ef.short_form.clear();
        for (const auto& [f, short_name] : forms_of(e)) {
            ef.forms.push_back(k.form_id(f));
            ef.short_form.push_back(short_name);
        }
    }
    k.owners.resize(k.forms.size());
    for (std::size_t j = 0; j < ef.forms.size(); ++j) {
        const int id = ef.forms[j];
        k.owners[static_cast<std::size_t>(id)].push_back(
            KnownForms::Owner { place, static_cast<int>(j), ef.short_form[j] });
        k.forms[id].live = true;
        if (k.forms[id].scan)
            k.scanned.insert(id);
    }
    ef.place = place;
}

// The forms of every entry of the dictionary, reusing those of entries that
// have not changed.
void rebuild_forms(KnownForms& k, const std::vector<EntityPtr>& entries)
{
    for (KnownForms::Form& f : k.forms)
        f.live = false;
    k.owners.assign(k.forms.size(), {});
    k.scanned.clear();
    QHash<QString, KnownForms::EntryForms> kept;
    kept.reserve(static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entity& e = *entries[i];
        KnownForms::EntryForms ef = k.entries.take(e.key);
        ef.place = -1;
        attach(k, static_cast<int>(i), e, ef);
        kept.insert(e.key, std::move(ef));
    }
    k.entries = std::move(kept);
}

// The forms brought to the dictionary's version: with nothing removed since
// the last time, the entries added since then are at the end, and only they
// and the changed ones named by the log are read again.
void update_forms(KnownForms& k, const AnonStore& store)
{
    if (k.version == store.version())
        return;
    const std::vector<EntityPtr>& entries = store.entities();
    const auto changed = k.version ? store.changed_since(*k.version) : std::nullopt;
    if (!changed || k.counted > entries.size()) {
        rebuild_forms(k, entries);
    } else {
        for (std::size_t i = k.counted; i < entries.size(); ++i) {
            KnownForms::EntryForms& ef = k.entries[entries[i]->key];
            detach(k, ef);
            attach(k, static_cast<int>(i), *entries[i], ef);
        }
        for (const QString& key : *changed) {
            const auto it = k.entries.find(key);
            if (it == k.entries.end() || it->place < 0 || static_cast<std::size_t>(it->place) >= k.counted)
                continue; // added since: read above
            const Entity& e = *entries[static_cast<std::size_t>(it->place)];
            if (it->fingerprint == fingerprint(e))
                continue;
            const int place = it->place;
            detach(k, *it);
            attach(k, place, e, *it);
        }
    }
    k.counted = entries.size();
    k.version = store.version();
}

// Whether a form is a date alone («24.02.2025», ««04» октября 2011 г.»).
bool date_alone(const QString& form)
{
    static const QSet<QString> months { QStringLiteral("января"), QStringLiteral("февраля"),
        QStringLiteral("марта"), QStringLiteral("апреля"), QStringLiteral("мая"), QStringLiteral("июня"),
        QStringLiteral("июля"), QStringLiteral("августа"), QStringLiteral("сентября"), QStringLiteral("октября"),
        QStringLiteral("ноября"), QStringLiteral("декабря") };
    QStringList parts;
    QString part;
    for (const QChar c : util::lower(form)) {
        if (c.isLetterOrNumber()) {
            part += c;
        } else if (c.isSpace() || c == u'.' || c == u'«' || c == u'»') {
            if (!part.isEmpty())
                parts << std::exchange(part, QString());
        } else {
            return false;
        }
    }
    if (!part.isEmpty())
        parts << part;
    if (!parts.isEmpty() && (parts.back() == u"г" || parts.back() == u"года"))
        parts.removeLast();
    const auto digits = [](const QString& p, int from, int to) {
        return p.size() >= from && p.size() <= to && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
    };
    return parts.size() == 3 && digits(parts[0], 1, 2) && (digits(parts[1], 1, 2) || months.contains(parts[1]))
        && (digits(parts[2], 4, 4) || (digits(parts[2], 2, 2) && digits(parts[1], 1, 2)));
}

// A paper's date of issue met again is that date only after a word of its
// issue on its line, within a label's reach («Дата выдачи: 12.05.2021»,
// «выданным 21.09.2021»): elsewhere it is another event's on the same day
// («Паспорт получила 24.02.2025», «КУСП № 3481 от 24.02.2025»).
bool issue_date_again(const QString& text, qsizetype s)
{
    constexpr qsizetype kReach = 40;
    qsizetype from = s;
    while (from > 0 && s - from < kReach && text.at(from - 1) != u'\n')
        --from;
    return util::lower(text.mid(from, s - from)).contains(QStringLiteral("выда"));
}

// Whether a form is the tail of an issuing body's name that a table's cell
// broke off its line («краю», «по Нижегородской обл.»): small letters open
// it and it holds no digit nor an abbreviation in capitals («ОВД», «УФМС»).
bool issuer_tail_alone(const QString& form)
{
    if (form.isEmpty() || !form.at(0).isLower())
        return false;
    int capitals = 0;
    for (const QChar c : form) {
        if (c.isDigit())
            return false;
        capitals = c.isUpper() ? capitals + 1 : 0;
        if (capitals >= 2)
            return false;
    }
    return true;
}

// Such a tail met again is the issuer's where it opens a cell or a line, as
// in the next row of the same table; after a word on its line it is another
// body's or a place's words («в ОСФР по Краснодарскому краю»).
bool issuer_tail_again(const QString& text, qsizetype s)
{
    constexpr qsizetype kPadding = 80;
    qsizetype i = s;
    while (i > 0 && s - i < kPadding && gap_char(text.at(i - 1)))
        --i;
    return i == 0 || util::one_of(text.at(i - 1), u"\n|│");
}

// Whether a form names a body that issues a person's papers («МВД по
// Республике Калмыкия», «ОУФМС России по …»).
bool papers_issuer(const QString& form)
{
    static const util::Regex body(QStringLiteral(R"((?<![А-ЯЁ])(?:[ОУ]?МВД|[ОУ]?УФМС|ОВД|[ОУ]ВМ|ГУВМ)(?![А-ЯЁ]))"));
    return form.size() >= 3 && body.contains(form);
}

// Such an issuer met again gives a foreigner's permit to stay there («вид на
// жительство … выдан МВД по …»), no paper of the person's name: its
// label stands on the line or the one before, no passport's after it.
bool issuer_of_stay_permit(const QString& text, qsizetype s)
{
    constexpr qsizetype kReach = 80;
    const qsizetype from = std::max<qsizetype>(0, s - kReach);
    const QString before = util::lower(text.mid(from, s - from));
    const qsizetype permit = std::max({ before.lastIndexOf(QStringLiteral("жительств")),
        before.lastIndexOf(QStringLiteral("внж")), before.lastIndexOf(QStringLiteral("временное проживание")) });
    return permit >= 0 && before.indexOf(QStringLiteral("паспорт"), permit) < 0
        && before.indexOf(QStringLiteral("выда"), permit) >= 0;
}

// Whether a settlement of an address met again, no house's number in it,
// is named as a landmark at `s`: after a distance or a direction («в 140 км
// к северо-востоку от п. Тура», «севернее д. Лужки»), or as the area a state
// body serves («УМВД России по г.о. Подольск»), no one's home there.
bool landmark_at(const QString& text, qsizetype s, const QString& form)
{
    if (std::any_of(form.begin(), form.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    static const util::Regex direction(
        QStringLiteral(R"((?<![\wА-Яа-яЁё\-])(?:км|(?:северо-|юго-)?(?:север|юг|восток|запад)[а-яё]{0,4}+|)"
                       R"((?:северн|южн|восточн|западн)(?:ее|ей))[ \t\x{a0}]{1,3}+(?:от[ \t\x{a0}]{1,3}+)?$|)"
                       R"((?<![\wА-Яа-яЁё\-])(?:России|МВД|ФНС|ФССП|МЧС|УФМС)[ \t\x{a0}]{1,3}+по[ \t\x{a0}]{1,3}+$)"),
        util::Regex::CaseInsensitive);
    constexpr qsizetype kReach = 24;
    const qsizetype from = std::max<qsizetype>(0, s - kReach);
    return direction.contains(text.mid(from, s - from));
}

// A body's name met again right after another body's abbreviation in
// capitals is the tail of that body's longer name, no passport's issuer
// («выдано МРЭО ГИБДД ГУ МВД России по Воронежской обл.» after a passport
// issued by «ГУ МВД России по Воронежской обл.»); after a preposition it is
// the body itself.
bool issuer_inside_body(const QString& text, qsizetype s)
{
    qsizetype i = s;
    while (i > 0 && s - i < 4 && gap_char(text.at(i - 1)))
        --i;
    if (i == s)
        return false;
    qsizetype w = i;
    while (w > 0 && i - w < 12 && text.at(w - 1).isUpper())
        --w;
    if (i - w >= 2 && (w == 0 || !text.at(w - 1).isLetterOrNumber()))
        return true;
    // Or the body itself, a preposition of a letter's way before it:
    // «заявление направлено в ГУ МВД России по …», «ответ из ОУФМС …».
    qsizetype p = i;
    while (p > 0 && i - p < 3 && text.at(p - 1).isLower())
        --p;
    if (p == i || (p > 0 && text.at(p - 1).isLetterOrNumber()))
        return false;
    static const QStringList prepositions = { QStringLiteral("в"), QStringLiteral("во"), QStringLiteral("из"),
        QStringLiteral("от"), QStringLiteral("к"), QStringLiteral("ко") };
    return prepositions.contains(text.mid(p, i - p));
}

// Whether a form is a paper's series alone, split off its number: four
// digits at most, blanks between («45 09», «6521»).
bool series_alone(const QString& form)
{
    int digits = 0;
    for (const QChar c : form) {
        if (c.isDigit())
            ++digits;
        else if (!gap_char(c))
            return false;
    }
    return digits > 0 && digits <= 4;
}

// A series met again is that series only where it is no part of a longer
// number nor a year («по делу № А41-9749/2022», «в 2019 году»), which its
// digits may also be.
bool series_again(const QString& text, qsizetype s, qsizetype e)
{
    const auto at = [&text](qsizetype i) { return i >= 0 && i < text.size() ? text.at(i) : QChar(u' '); };
    const auto joiner = [](QChar c) { return c == u'.' || c == u'-' || c == u'/' || c == QChar(0x2013); };
    if (at(s - 1).isDigit() || (joiner(at(s - 1)) && at(s - 2).isLetterOrNumber()) || at(e).isDigit()
        || (joiner(at(e)) && at(e + 1).isDigit()))
        return false;
    qsizetype i = e;
    while (i < text.size() && i - e < 3 && gap_char(text.at(i)))
        ++i;
    const QString after = util::lower(text.mid(i, 3));
    return !(after.startsWith(QStringLiteral("год")) || after.startsWith(QStringLiteral("г.")) || after == QStringLiteral("г")
        || (after.startsWith(u'г') && (after.size() < 2 || !after.at(1).isLetter())));
}

// A birth date met again is that date only where it is written as it was
// learned, whole (not the year of a longer date, «17.11.2024» for a birth
// year «2024»), and under no other label: the date after «Дата ДТП:» or
// «от» is an event's, even when it is the same day. A bare birth year met
// again is any year of the text («С 2011 по 2020 год»): the detectors find
// it again where its words stand beside it.
bool birth_date_again(const QString& text, qsizetype s, qsizetype e, const QString& form)
{
    if (QStringView(text).mid(s, e - s) != form
        || (form.size() == 4 && std::all_of(form.begin(), form.end(), [](QChar c) { return c.isDigit(); })))
        return false;
    const auto digit = [&text](qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isDigit(); };
    const auto joiner = [&text](qsizetype i) {
        return i >= 0 && i < text.size() && (text.at(i) == u'.' || text.at(i) == u'-' || text.at(i) == u'/');
    };
    if (digit(s - 1) || (joiner(s - 1) && digit(s - 2)) || digit(e) || (joiner(e) && digit(e + 1)))
        return false;
    qsizetype i = s;
    while (i > 0 && gap_char(text.at(i - 1)))
        --i;
    // The line's start, sought no further back than the label's words are
    // read: on one long line a search to its start from every date met
    // again would read the line as often.
    qsizetype line = i;
    while (line > 0 && i - line < 64 && text.at(line - 1) != u'\n')
        --line;
    if (i > line && (text.at(i - 1) == u':' || text.at(i - 1) == u'—')) {
        // The label's own words: back to the line's start or the last mark.
        qsizetype l = i - 1;
        while (
            l > line && i - l < 60 && (text.at(l - 1).isLetter() || gap_char(text.at(l - 1)) || text.at(l - 1) == u'-'))
            --l;
        return util::lower(text.mid(l, i - l)).contains(QStringLiteral("рожд"));
    }
    qsizetype w = i;
    while (w > line && text.at(w - 1).isLetter())
        --w;
    static const QSet<QString> date_words { QStringLiteral("от"), QStringLiteral("дата"), QStringLiteral("дату"),
        QStringLiteral("датой") };
    return w == i || !date_words.contains(util::lower(text.mid(w, i - w)));
}

// The forms found in one search, each with its matches and what was given
// of it, kept by each thread between searches: a text analysed sentence by
// sentence finds a few forms in each, and a map of them made for every
// sentence would cost more than the finding. A form's place among them is
// read by its id, not hashed.
struct FoundForms {
    struct Found {
        int id = -1;
        std::vector<std::pair<qsizetype, qsizetype>> hits;
        std::vector<QString> categories; // under which its matches were given
        bool person_given = false;
    };
    std::vector<int> place_of; // by form id, -1 where not found
    std::vector<Found> found; // the first `count` are this search's
    std::size_t count = 0;
    std::vector<std::pair<int, qsizetype>> stack; // of trie_matches
    // The search's own lists, filled anew by each (Anonymizer::known_spans).
    std::vector<std::tuple<int, int, int, char>> order;
    std::vector<std::pair<qsizetype, qsizetype>> places;
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> cuts;
    std::vector<char> place_given;

    // Forgets the last search, which may have ended by an exception.
    void reset(std::size_t forms)
    {
        for (std::size_t i = 0; i < count; ++i) {
            Found& f = found[i];
            place_of[static_cast<std::size_t>(f.id)] = -1;
            f.hits.clear();
            f.categories.clear();
            f.person_given = false;
        }
        count = 0;
        // A long text's matches are given back, not held.
        constexpr std::size_t kHeld = 256;
        if (found.size() > kHeld)
            found.resize(kHeld);
        for (Found& f : found)
            if (f.hits.capacity() > kHeld)
                f.hits = {};
        if (stack.capacity() > kHeld)
            stack = {};
        if (order.capacity() > kHeld || places.capacity() > kHeld || cuts.capacity() > kHeld)
            order = {}, places = {}, cuts = {}, place_given = {};
        if (place_of.size() < forms)
            place_of.resize(forms, -1);
    }
    std::vector<std::pair<qsizetype, qsizetype>>& hits_of(int id)
    {
        int& place = place_of[static_cast<std::size_t>(id)];
        if (place < 0) {
            place = static_cast<int>(count++);
            if (found.size() < count)
                found.emplace_back();
            found[static_cast<std::size_t>(place)].id = id;
        }
        return found[static_cast<std::size_t>(place)].hits;
    }
    Found& at(int id) { return found[static_cast<std::size_t>(place_of[static_cast<std::size_t>(id)])]; }
    std::span<Found> all() { return { found.data(), count }; }
};

// Every match of every live form in the trie, walked down from each place
// where a word may begin; for each form its matches ascending, without
// overlap (a match that begins inside the one before is dropped, as the
// pattern's scan left to right skips it). Added to `out`, which holds no
// form of the trie yet.
void trie_matches(const KnownForms& k, const QString& text, const QString& folded, FoundForms& out)
{
    const qsizetype n = text.size();
    std::vector<std::pair<int, qsizetype>>& stack = out.stack;
    for (qsizetype s = 0; s < n; ++s) {
        // The root holds no form's end, no gap and no dot: its one step is
        // to its child by the character here.
        const int opening = k.first[folded.at(s).unicode()];
        if (opening < 0 || (s > 0 && word_char(text.at(s - 1))))
            continue;
        stack.assign(1, { opening, s + 1 });
        while (!stack.empty()) {
            const auto [node, pos] = stack.back();
            stack.pop_back();
            const KnownForms::Node& info = k.node_info[static_cast<std::size_t>(node)];
            if (info.ends >= 0 && (pos >= n || !word_char(text.at(pos))))
                for (const int id : k.end_lists[static_cast<std::size_t>(info.ends)]) {
                    if (!k.forms[id].live)
                        continue;
                    auto& hits = out.hits_of(id);
                    if (hits.empty() || hits.back().second <= s)
                        hits.emplace_back(s, pos);
                }
            if (pos < n) {
                if (const int c = k.child(node, folded.at(pos).unicode()); c >= 0)
                    stack.emplace_back(c, pos + 1);
                if (text.at(pos) == u'.')
                    if (const int c = info.dot; c >= 0)
                        stack.emplace_back(c, pos + 1);
            }
            if (const int c = info.gap; c >= 0) {
                qsizetype p = pos;
                if (p < n && text.at(p) == u'.')
                    ++p;
                while (p < n && gap_char(text.at(p)))
                    ++p;
                stack.emplace_back(c, p);
            }
        }
    }
}

// Whether the word at `s` opens its sentence: a few blanks alone after a
// stop, a line's end or the text's start.
bool opens_its_sentence(const QString& text, qsizetype s)
{
    constexpr qsizetype kBlanks = 8;
    qsizetype b = s;
    while (b > 0 && s - b < kBlanks && (text.at(b - 1) == u' ' || text.at(b - 1) == u'\u00a0'))
        --b;
    return b == 0 || util::one_of(text.at(b - 1), u".!?\n");
}

// Whether a person's surname alone at [s, e), opening its sentence, is
// the subject of a verb in the past of the other gender a few words on:
// the common noun it also is («Заяц в огороде погрыз яблони» beside a woman
// named Заяц). A person's verb agrees with the person.
bool subject_of_other_gender(const QString& text, qsizetype s, qsizetype e, const QString& gender)
{
    constexpr int kWords = 4;
    if (gender != u"masc" && gender != u"femn")
        return false;
    constexpr qsizetype kBlanks = 8;
    if (!opens_its_sentence(text, s))
        return false;
    static const int verb = Grammemes::id_of("VERB"), past = Grammemes::id_of("past"), sing = Grammemes::id_of("sing"),
                     masc = Grammemes::id_of("masc"), femn = Grammemes::id_of("femn");
    const int other = gender == u"masc" ? femn : masc;
    const int own = gender == u"masc" ? masc : femn;
    qsizetype i = e;
    // The sentence may wrap onto the next line.
    for (int w = 0; w < kWords; ++w) {
        const qsizetype gap = i;
        while (i < text.size() && i - gap < kBlanks && util::one_of(text.at(i), u" \u00a0\r\n"))
            ++i;
        qsizetype j = i;
        while (j < text.size() && j - i < 20 && text.at(j).isLetter())
            ++j;
        if (j == i)
            return false;
        if (text.at(i).isLower()) {
            const std::vector<Parse> readings = morph().parse(text.mid(i, j - i));
            const auto is = [&readings](int g) {
                return std::all_of(readings.begin(), readings.end(), [g](const Parse& p) {
                    return p.tag.has(verb) && p.tag.has(past) && p.tag.has(sing) && p.tag.has(g);
                });
            };
            if (!readings.empty() && is(other))
                return true;
            if (!readings.empty() && is(own))
                return false;
        }
        i = j;
    }
    return false;
}

// Whether a person's surname alone at [s, e), opening its sentence, is the
// trade's common noun it also is before the body or the place it serves,
// its genitive after it: «Лесник участкового лесничества вправе …»,
// «ЛЕСНИК ЛЕСНИЧЕСТВА …» beside a man named Лесник. A person's surname
// goes on with his given name, his initials or a verb.
bool trade_before_its_genitive(const QString& text, qsizetype s, qsizetype e)
{
    constexpr qsizetype kBlanks = 8;
    if (!opens_its_sentence(text, s))
        return false;
    // The next word ends as a genitive does («-ого», «-а», «-ы», «-и», the
    // plural's «-ых», «-ов»): most words after a name are turned away before
    // any reading.
    {
        qsizetype i = e;
        while (i < text.size() && i - e < kBlanks && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
            ++i;
        qsizetype j = i;
        while (j < text.size() && j - i < 24 && text.at(j).isLetter())
            ++j;
        if (j - i < 3 || i == e || !util::one_of(text.at(j - 1).toLower(), u"аяиыохв"))
            return false;
    }
    static const int noun = Grammemes::id_of("NOUN"), adjf = Grammemes::id_of("ADJF"), anim = Grammemes::id_of("anim"),
                     nomn = Grammemes::id_of("nomn"), gent = Grammemes::id_of("gent"), name = Grammemes::id_of("Name"),
                     surn = Grammemes::id_of("Surn"), patr = Grammemes::id_of("Patr"), prep = Grammemes::id_of("PREP");
    const auto readings
        = [&text](qsizetype from, qsizetype to) { return morph().parse(util::lower(text.mid(from, to - from))); };
    const std::vector<Parse> own = readings(s, e);
    if (std::none_of(own.begin(), own.end(), [](const Parse& p) {
            return !p.predicted && p.tag.has(noun) && p.tag.has(anim) && p.tag.has(nomn) && !p.tag.has(surn);
        }))
        return false;
    // The next word, on the same line: an adjective in the genitive before
    // its noun, or the noun; no name part's reading.
    qsizetype i = e;
    for (int w = 0; w < 2; ++w) {
        const qsizetype gap = i;
        while (i < text.size() && i - gap < kBlanks && (text.at(i) == u' ' || text.at(i) == u'\u00a0'))
            ++i;
        qsizetype j = i;
        while (j < text.size() && j - i < 24 && text.at(j).isLetter())
            ++j;
        if (j - i < 3 || i == gap || (j < text.size() && text.at(j).isLetter()))
            return false;
        const std::vector<Parse> next = readings(i, j);
        if (next.empty() || std::any_of(next.begin(), next.end(), [](const Parse& p) {
                return p.predicted || p.tag.has(name) || p.tag.has(surn) || p.tag.has(patr) || p.tag.has(prep);
            }))
            return false;
        // A noun's genitive singular is often its nominative plural too
        // («стада», «лесничества»), which no subject is followed by.
        const auto genitive = [&next](int part) {
            return std::any_of(
                next.begin(), next.end(), [part](const Parse& p) { return p.tag.has(part) && p.tag.has(gent); });
        };
        if (genitive(noun))
            return true;
        if (w > 0 || !genitive(adjf)
            || std::any_of(next.begin(), next.end(), [](const Parse& p) { return p.tag.has(nomn); }))
            return false;
        i = j;
    }
    return false;
}

// Whether a street's, a city's, a village's or a bridge's word stands
// right before `s`: the name there is the street's or the settlement's («ул.
// Мира», «г. Самара», «в городе Чехове», «д. Шоркасы», «деревни Шоркасы»),
// whoever else bears it.
bool after_place_word(const QString& text, qsizetype s)
{
    static const QSet<QString> street_words { QStringLiteral("ул"), QStringLiteral("улица"), QStringLiteral("улицы"),
        QStringLiteral("улице"), QStringLiteral("улицу"), QStringLiteral("пр"), QStringLiteral("пр-т"),
        QStringLiteral("пр-кт"), QStringLiteral("просп"), QStringLiteral("проспект"), QStringLiteral("проспекте"),
        QStringLiteral("пер"), QStringLiteral("переулок"), QStringLiteral("переулке"), QStringLiteral("б-р"),
        QStringLiteral("бульвар"), QStringLiteral("бульваре"), QStringLiteral("ш"), QStringLiteral("шоссе"),
        QStringLiteral("пл"), QStringLiteral("площадь"), QStringLiteral("площади"), QStringLiteral("наб"),
        QStringLiteral("набережная"), QStringLiteral("набережной"), QStringLiteral("проезд"), QStringLiteral("пр-д"),
        QStringLiteral("мкр"), QStringLiteral("микрорайон"), QStringLiteral("тупик"), QStringLiteral("аллея"),
        QStringLiteral("им"), QStringLiteral("имени"), QStringLiteral("г"), QStringLiteral("гор"),
        QStringLiteral("город"), QStringLiteral("города"), QStringLiteral("городе"), QStringLiteral("городу"),
        QStringLiteral("городом"), QStringLiteral("дер"), QStringLiteral("деревня"), QStringLiteral("деревни"),
        QStringLiteral("деревне"), QStringLiteral("деревню"), QStringLiteral("село"), QStringLiteral("села"),
        QStringLiteral("селе"), QStringLiteral("селом"), QStringLiteral("пос"), QStringLiteral("посёлок"),
        QStringLiteral("поселок"), QStringLiteral("посёлка"), QStringLiteral("поселка"), QStringLiteral("посёлке"),
        QStringLiteral("поселке"), QStringLiteral("хутор"), QStringLiteral("хутора"), QStringLiteral("хуторе"),
        QStringLiteral("станица"), QStringLiteral("станицы"), QStringLiteral("станице"), QStringLiteral("аул"),
        QStringLiteral("аула"), QStringLiteral("ауле"), QStringLiteral("рп"), QStringLiteral("пгт"),
        // A bridge or a square named after someone («мост Гусева»).
        QStringLiteral("мост"), QStringLiteral("моста"), QStringLiteral("мосту"), QStringLiteral("мостом"),
        QStringLiteral("мосте"), QStringLiteral("сквер"), QStringLiteral("сквера"), QStringLiteral("скверу"),
        QStringLiteral("сквером"), QStringLiteral("сквере") };
    // A village's letter only small and with its dot: «с Ивановым» is a
    // preposition, «И.П. Стройресурс» an initial.
    static const QSet<QString> village_letters { QStringLiteral("д"), QStringLiteral("с"), QStringLiteral("п"),
        QStringLiteral("х") };
    qsizetype i = s;
    while (i > 0 && s - i < 8 && (gap_char(text.at(i - 1)) || text.at(i - 1) == u'.'))
        --i;
    const qsizetype end = i;
    while (i > 0 && end - i < 12 && (text.at(i - 1).isLetter() || text.at(i - 1) == u'-'))
        --i;
    // None of the words is longer than ten letters.
    if (i == end || end - i > 10)
        return false;
    const QString word = util::lower(text.mid(i, end - i));
    // A year's «г.» is no city's («… мая 2025 г.  Карасёв» signs the line).
    if (word == u"г" && i >= 5 && text.at(i - 1) == u' ' && text.at(i - 2).isDigit() && text.at(i - 3).isDigit()
        && text.at(i - 4).isDigit() && text.at(i - 5).isDigit() && (i == 5 || !text.at(i - 6).isDigit()))
        return false;
    return street_words.contains(word)
        || (end < text.size() && text.at(end) == u'.' && text.at(i).isLower() && village_letters.contains(word));
}

// Whether a person's form is a surname and its initials after it: «Бурак
// В.», «Ковш В.С.», «Ковш В. С.».
bool surname_with_initials(const QString& form)
{
    const qsizetype blank = form.indexOf(u' ');
    if (blank < 2 || !form.at(0).isUpper() || !form.at(1).isLower())
        return false;
    const QStringView rest = QStringView(form).sliced(blank + 1);
    const auto initial = [](QStringView r, qsizetype at) {
        return r.size() >= at + 2 && r.at(at).isUpper() && r.at(at + 1) == u'.';
    };
    return (rest.size() == 2 && initial(rest, 0)) || (rest.size() == 4 && initial(rest, 0) && initial(rest, 2))
        || (rest.size() == 5 && initial(rest, 0) && rest.at(2) == u' ' && initial(rest, 3));
}

// Whether the word at [s, e) is a town's name right after «в», «во», «из»
// or «изо», which a person's name hardly follows.
bool town_after_preposition(const QString& text, qsizetype s, qsizetype e)
{
    qsizetype i = s;
    while (i > 0 && s - i < 4 && gap_char(text.at(i - 1)))
        --i;
    const qsizetype end = i;
    while (i > 0 && end - i < 4 && text.at(i - 1).isLetter())
        --i;
    if (i == end || end - i > 3 || i == s || (i > 0 && text.at(i - 1).isLetterOrNumber()))
        return false;
    const QString before = util::lower(text.mid(i, end - i));
    return (before == u"в" || before == u"во" || before == u"из" || before == u"изо") && is_place_word(text.mid(s, e - s));
}

// Whether [s, e) holds no small letter.
bool in_capitals(const QString& text, qsizetype s, qsizetype e)
{
    return std::none_of(text.begin() + s, text.begin() + e, [](QChar c) { return c.isLower(); });
}

// Whether a firm's short name found at [s, e) is written as itself: not the
// part of a hyphenated word («Волго» of «Волго-Вятском»), nor a street's
// name after its type word («ул. Мира» beside ООО «Мира»), nor a city's
// after its word («г. Самара», «в городе Самаре» beside ООО «Самара»).
bool short_name_alone(const QString& text, qsizetype s, qsizetype e)
{
    const auto letter = [&text](qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isLetter(); };
    if ((e < text.size() && text.at(e) == u'-' && letter(e + 1)) || (s > 0 && text.at(s - 1) == u'-' && letter(s - 2)))
        return false;
    return !after_place_word(text, s);
}

// Whether a firm's name found again at `s` names a brand or a model there
// («холодильник модели «Атлант»» beside ЖСК «Атлант»): its word stands
// right before it, past blanks and a quote.
bool brand_before(const QString& text, qsizetype s)
{
    static const QSet<QString> brand_words { QStringLiteral("марки"), QStringLiteral("марка"),
        QStringLiteral("марку"), QStringLiteral("модели"), QStringLiteral("модель"), QStringLiteral("бренда"),
        QStringLiteral("бренд"), QStringLiteral("знака"), QStringLiteral("знак") };
    qsizetype i = s;
    while (i > 0 && s - i < 4 && (gap_char(text.at(i - 1)) || util::one_of(text.at(i - 1), u"«\"“„")))
        --i;
    const qsizetype end = i;
    while (i > 0 && end - i < 8 && text.at(i - 1).isLetter())
        --i;
    return i < end && brand_words.contains(util::lower(text.mid(i, end - i)));
}

// Whether the first part of a hyphenated firm's name found at [s, e) is a
// common word alone in a table's cell: the heading of a row («Тахограф |
// Меркурий ТА-001» beside ООО «Тахограф-Сервис»), no firm. Alone on a plain
// line it is still the firm's short name, as a signature block writes it.
bool common_word_in_cell(const QString& text, qsizetype s, qsizetype e)
{
    constexpr qsizetype kWidestGap = 40;
    const auto blank = [&text](qsizetype i) { return gap_char(text.at(i)) && text.at(i) != u'\t'; };
    const auto edge = [&text](qsizetype i) { return util::one_of(text.at(i), u"\r\n|\t"); };
    qsizetype a = s;
    while (a > 0 && s - a < kWidestGap && blank(a - 1))
        --a;
    qsizetype b = e;
    while (b < text.size() && b - e < kWidestGap && blank(b))
        ++b;
    const auto cell = [&text](qsizetype i) { return text.at(i) == u'|' || text.at(i) == u'\t'; };
    return (a == 0 || edge(a - 1)) && (b == text.size() || edge(b)) && ((a > 0 && cell(a - 1)) || (b < text.size() && cell(b)))
        && known(text.mid(s, e - s));
}

// Whether a firm's short name found at [s, e) is a common word of a heading
// in capitals («ВЫПИСКА ИЗ ДОМОВОЙ КНИГИ» beside ООО «УК «Домовой»»): not in
// quotes, its line holding no small letter and other words beside it, it is
// the heading's word, no firm.
bool heading_word_in_capitals(const QString& text, qsizetype s, qsizetype e)
{
    constexpr qsizetype kLongestLine = 160;
    if ((s > 0 && util::one_of(text.at(s - 1), u"«\"“„")) || (e < text.size() && util::one_of(text.at(e), u"»\"”")))
        return false;
    for (qsizetype i = s; i < e; ++i)
        if (text.at(i).isLower())
            return false;
    qsizetype a = s;
    while (a > 0 && s - a < kLongestLine && text.at(a - 1) != u'\n')
        --a;
    qsizetype b = e;
    while (b < text.size() && b - e < kLongestLine && text.at(b) != u'\n')
        ++b;
    if ((a > 0 && text.at(a - 1) != u'\n') || (b < text.size() && text.at(b) != u'\n'))
        return false;
    bool other = false;
    for (qsizetype i = a; i < b; ++i) {
        if (text.at(i).isLower())
            return false;
        other = other || ((i < s || i >= e) && text.at(i).isLetter());
    }
    return other && known(util::lower(text.mid(s, e - s)));
}

// Whether [s, e) stands inside another quoted name after its first words
// («дороги «Тверь – Горки»» beside ООО «Горки-Агро»): that name's word, no
// firm's short name. Read back on its line to the quote that opens it.
bool inside_other_quotes(const QString& text, qsizetype s)
{
    constexpr qsizetype kLongestName = 60;
    qsizetype i = s;
    while (i > 0 && s - i < kLongestName && !util::one_of(text.at(i - 1), u"«»\n"))
        --i;
    return i > 0 && text.at(i - 1) == u'«' && i < s
        && std::any_of(text.begin() + i, text.begin() + s, [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

namespace {

// text.toCaseFolded() read by hand for what case files are written in (Latin
// and Cyrillic letters, digits, punctuation), which folds one to one; a text
// with any other character is left to Qt.
QString case_folded(const QString& text)
{
    QString out(text.size(), Qt::Uninitialized);
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    auto* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = util::plain_lower(in[i]);
        if (c < 0)
            return text.toCaseFolded();
        to[i] = static_cast<char16_t>(c);
    }
    return out;
}

} // namespace

std::vector<Span> Anonymizer::known_spans(const QString& text, const names_detail::TextLines* lines,
    const std::vector<std::pair<qsizetype, qsizetype>>* outranking, bool* left_out) const
{
    // The characters the outranking places cover, a bit each: a test reads
    // the bits of its own span, not a search of all places for each.
    std::vector<std::uint64_t> outranked_at;
    if (outranking && !outranking->empty()) {
        outranked_at.assign(static_cast<std::size_t>((text.size() + 63) / 64), 0);
        for (const auto& [s, e] : *outranking)
            for (qsizetype i = std::max<qsizetype>(s, 0); i < std::min(e, text.size()); ++i)
                outranked_at[static_cast<std::size_t>(i >> 6)] |= std::uint64_t { 1 } << (i & 63);
    }
    // Whether [s, e) meets one of the outranking places.
    const auto outranked = [&outranked_at, &text, left_out](qsizetype s, qsizetype e) {
        if (outranked_at.empty())
            return false;
        for (qsizetype i = std::max<qsizetype>(s, 0); i < std::min(e, text.size()); ++i)
            if (outranked_at[static_cast<std::size_t>(i >> 6)] >> (i & 63) & 1) {
                if (left_out)
                    *left_out = true;
                return true;
            }
        return false;
    };
    // Nothing changes the dictionary during the search.
    const std::vector<EntityPtr>& entries = store_->entities();
    if (entries.empty() || text.isEmpty())
        return {};
    if (!store_->known_forms)
        store_->known_forms = std::make_shared<KnownForms>();
    KnownForms& k = *store_->known_forms;

    update_forms(k, *store_);

    // Matches of each live form, left to right without overlap.
    const QString folded = case_folded(text);
    // Folding that changed the length would misplace the walk: scan instead.
    const bool walk = folded.size() == text.size() && !k.first.empty();
    std::vector<int> scan(k.scanned.begin(), k.scanned.end());
    if (!walk)
        for (std::size_t id = 0; id < k.forms.size(); ++id)
            if (k.forms[id].live && !k.forms[id].scan)
                scan.push_back(static_cast<int>(id));
    FoundForms& found = platform::thread_object<FoundForms>();
    found.reset(k.forms.size());
    for (const int id : scan)
        for (const Span& sp : find_all(text, k.forms[id].text, QString(), QString(), true))
            found.hits_of(id).emplace_back(sp.start, sp.end);
    if (walk)
        trie_matches(k, text, folded, found);

    // Entries in dictionary order, each entry's forms in its own order: the
    // order of the spans is the last tie-break of the choice.
    // entry, form's place, form; and the form's short-name kind for that entry
    std::vector<std::tuple<int, int, int, char>>& order = found.order;
    order.clear();
    std::size_t owned = 0; // one for each owner of a form found
    for (const FoundForms::Found& f : found.all())
        if (!f.hits.empty())
            owned += k.owners[f.id].size();
    order.reserve(owned);
    for (const FoundForms::Found& f : found.all())
        if (!f.hits.empty())
            for (const KnownForms::Owner& o : k.owners[f.id])
                order.emplace_back(o.entry, o.form, f.id, o.short_form);
    std::sort(order.begin(), order.end());

    // The surname form of many persons matches at one place: each place is
    // cut into mentions once, in text order, so that a line's tokens are
    // read once for all its mentions.
    // A form many persons share is taken once.
    // As many places, and spans, as matches at most: a long text's hundreds
    // of thousands are not moved again at each doubling.
    std::size_t matches = 0;
    for (const FoundForms::Found& f : found.all())
        matches += f.hits.size();
    std::vector<OffsetPair>& places = found.places;
    places.clear();
    places.reserve(matches);
    for (const FoundForms::Found& f : found.all())
        if (std::any_of(k.owners[f.id].begin(), k.owners[f.id].end(), [&entries](const KnownForms::Owner& owner) {
                return entries[static_cast<std::size_t>(owner.entry)]->category == PERSON;
            }))
            places.insert(places.end(), f.hits.begin(), f.hits.end());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::vector<std::vector<OffsetPair>>& cuts = found.cuts;
    cuts.clear();
    cuts.reserve(places.size());
    names_detail::LineTokens line;
    line.lines = lines;
    for (const auto& [s, end] : places)
        cuts.push_back(names_detail::refine_person_span(text, s, end, line));

    // A span repeated by another entry's form (a surname shared by many
    // persons) is given once, where it first comes.
    std::vector<Span> out;
    out.reserve(matches);
    const QString source = QStringLiteral("known");
    std::vector<char>& place_given = found.place_given;
    place_given.assign(places.size(), 0);
    for (const auto& [entry, place, id, short_form] : order) {
        const Entity& e = *entries[static_cast<std::size_t>(entry)];
        FoundForms::Found& form = found.at(id);
        if (e.category != PERSON) {
            // A form is given once under each category of its entries.
            if (std::find(form.categories.begin(), form.categories.end(), e.category) == form.categories.end()) {
                form.categories.push_back(e.category);
                // A firm's short name files under its firm, found by the
                // firm's own value: the firm of that very name, else the
                // one firm whose name begins so; shared by several firms
                // it is a value of its own.
                const bool short_name = short_form != 0;
                const Entity* firm = nullptr;
                if (short_name) {
                    int beginning = 0;
                    const Entity* begun = nullptr;
                    for (const KnownForms::Owner& owner : k.owners[id]) {
                        const char c = owner.short_form;
                        const Entity* other = entries[static_cast<std::size_t>(owner.entry)].get();
                        if ((c == 1 || c == 3) && !firm)
                            firm = other;
                        if (c == 2 && ++beginning == 1)
                            begun = other;
                    }
                    if (!firm && beginning == 1)
                        firm = begun;
                }
                for (const auto& [s, end] : form.hits)
                    if (outranked(s, end) || (e.category == ORG && brand_before(text, s))
                        || (e.category == ADDRESS && landmark_at(text, s, k.forms[id].text)))
                        continue;
                    else if (short_name ? text.at(s).isUpper() && short_name_alone(text, s, end)
                                && (short_form != 3 || in_capitals(text, s, end))
                                && !heading_word_in_capitals(text, s, end)
                                && !(short_form == 2
                                    && (common_word_in_cell(text, s, end) || inside_other_quotes(text, s)))
                                        : e.category == BIRTHDATE ? birth_date_again(text, s, end, k.forms[id].text)
                                                                  : (e.category != MANUAL || !date_alone(k.forms[id].text)
                                                                        || issue_date_again(text, s))
                                                  && (e.category != MANUAL || !issuer_tail_alone(k.forms[id].text)
                                                      || issuer_tail_again(text, s))
                                                  && (e.category != MANUAL || !papers_issuer(k.forms[id].text)
                                                      || !issuer_of_stay_permit(text, s))
                                                  && (e.category != MANUAL || !issuer_inside_body(text, s))
                                                  && ((e.category != PASSPORT && e.category != MANUAL)
                                                      || !series_alone(k.forms[id].text) || series_again(text, s, end)))
                        out.push_back(
                            Span { s, end, e.category, firm ? firm->canonical : text.mid(s, end - s), source });
            }
            continue;
        }
        // Another person's form met before gave every place of its matches.
        if (std::exchange(form.person_given, true))
            continue;
        // The matches of a form come in text order, as the places do: each
        // is sought from the one before by doubling steps, not over all.
        auto from = places.cbegin();
        for (const auto& [s, end] : form.hits) {
            const OffsetPair hit { s, end };
            std::ptrdiff_t step = 1;
            while (step < places.cend() - from && from[step] < hit)
                step *= 2;
            const auto last = step < places.cend() - from ? from + step + 1 : places.cend();
            from = std::lower_bound(from + step / 2, last, hit);
            const auto at = static_cast<std::size_t>(from - places.cbegin());
            if (place_given[at])
                continue;
            place_given[at] = 1;
            // A surname with initials met again is the person's whatever
            // else its word reads as («Бурак В.» after «Бураком Витольдом»),
            // though the cut turns a common word before initials away.
            if (cuts[at].empty() && surname_with_initials(k.forms[id].text) && text.at(s).isUpper()
                && !outranked(s, end) && !after_place_word(text, s))
                out.push_back(Span { s, end, PERSON, text.mid(s, end - s), source });
            for (const auto& [ps, pe] : cuts[at])
                // A person's surname alone after a street's or a city's word
                // is the street's or the city's («г. Чехове» beside Чехов А.П.),
                // and one that is a town's name after «в» or «из» the town's
                // («уехал в Самару» beside Самара Олег); a verb of the other
                // gender makes it the common noun, and so does the genitive
                // of a trade's body after it.
                if (!outranked(ps, pe)
                    && !(std::none_of(text.begin() + ps, text.begin() + pe, [](QChar c) { return c.isSpace(); })
                        && (after_place_word(text, ps) || town_after_preposition(text, ps, pe)
                            || (e.person && e.person->gender
                                && subject_of_other_gender(text, ps, pe, *e.person->gender))
                            || trade_before_its_genitive(text, ps, pe)))
                    && !negation_particle_at(text, ps))
                    out.push_back(Span { ps, pe, PERSON, text.mid(ps, pe - ps), source });
        }
    }
    return out;
}

} // namespace verdolina::anon
