// Word tests of the person finder and the name parser that the dictionary's
// name marks do not answer: which capitalised words may stand as a surname
// beside a given name, patronymic or initials, and how a name written in
// Latin letters reads in Cyrillic.
#include "anon/morph_lru.h"
#include "anon/names.h"
#include "platform/thread_object.h"
#include "util/text.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace verdolina::anon {

namespace {

// Words that stand before a name without being one: procedural and
// contractual roles, kinship, address and titles. Compared by the lower-case
// word and by the dictionary form of each of its readings.
const QSet<QString>& role_words()
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* s :
            { "истец", "истица", "ответчик", "ответчица", "заявитель", "заявительница", "свидетель", "свидетельница",
                "потерпевший", "подозреваемый", "обвиняемый", "подсудимый", "осуждённый", "осужденный", "гражданин",
                "гражданка", "господин", "госпожа", "уважаемый", "дорогой", "товарищ", "представитель", "доверитель",
                "поверенный", "директор", "руководитель", "председатель", "адвокат", "защитник", "нотариус", "судья",
                "следователь", "дознаватель", "инспектор", "прокурор", "эксперт", "специалист", "переводчик", "понятой",
                "должник", "взыскатель", "кредитор", "заёмщик", "заемщик", "займодавец", "заимодавец", "арендатор",
                "арендодатель", "наймодатель", "наниматель", "продавец", "покупатель", "поставщик", "подрядчик",
                "заказчик", "исполнитель", "работник", "работодатель", "сотрудник", "наследник", "наследодатель",
                "собственник", "владелец", "водитель", "пассажир", "пешеход", "сын", "дочь", "мать", "отец", "супруг",
                "супруга", "муж", "жена", "брат", "сестра", "бабушка", "дедушка", "внук", "внучка", "опекун",
                "попечитель", "подопечный", "опекаемый", "ребёнок", "ребенок", "несовершеннолетний", "малолетний", "указанный", "данный",
                "вышеуказанный", "названный", "вышеназванный", "гр", "ип", "глава", "врач", "пациент", "больной",
                "умерший", "покойный", "апеллянт", "цедент", "цессионарий", "принципал", "агент", "комитент",
                "комиссионер", "поручитель", "залогодатель", "залогодержатель", "вкладчик", "клиент", "абонент",
                "получатель", "плательщик", "отправитель", "страхователь", "выгодоприобретатель",
                "потребитель", "участник", "учредитель", "акционер", "член", "старший", "младший", "лейтенант",
                "капитан", "майор", "сержант", "полковник", "подполковник", "участковый", "оперуполномоченный",
                "генеральный", "исполнительный", "временный", "конкурсный", "финансовый", "арбитражный", "управляющий",
                "бухгалтер", "секретарь", "медсестра", "медбрат", "фельдшер", "главный", "заместитель", "начальник", "менеджер", "кассир", "охранник", "сосед",
                "соседка", "знакомый", "друг", "подруга", "коллега", "лицо", "сторона", "гражданство", "фамилия", "имя",
                "отчество", "подпись", "уполномоченный", "законный", "ответственный", "профессор", "доцент", "академик",
                "депутат", "министр", "генерал", "губернатор", "мэр", "президент", "ректор", "декан", "сенатор",
                "посол", "консул", "прапорщик", "ефрейтор", "рядовой", "старшина", "мичман", "адмирал",
                // The women's forms of the roles above.
                "взыскательница", "должница", "заёмщица", "заемщица", "наследница", "собственница", "владелица",
                "продавщица", "покупательница", "работница", "сотрудница", "исполнительница", "представительница",
                "доверительница", "нанимательница", "поручительница", "участница", "учредительница", "пассажирка",
                "руководительница", "заказчица", "подрядчица", "вкладчица", "клиентка", "пациентка",
                "получательница", "плательщица", "отправительница",
                // The titles of an English paper's signatories: «General
                // Director S.L. Martynenko», «Head of HR T.I. Vedernikova».
                "director", "manager", "ceo", "cfo", "coo", "cto", "hr", "head", "chief", "accountant", "officer",
                "president", "chairman", "chairwoman", "chairperson", "secretary", "executive", "deputy", "vice",
                "lawyer", "attorney", "counsel", "notary", "engineer", "specialist", "inspector", "supervisor",
                "coordinator", "assistant", "consultant", "treasurer", "auditor", "founder", "employee", "applicant",
                "representative", "signatory", "clerk", "administrator", "advocate", "solicitor", "general" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    return words;
}

bool role_word_uncached(const QString& word);

// A joint party's role: «со» before a role of five letters or more
// («Созаёмщика», «Соарендатор», «Соответчик»), a word the dictionary may lack.
bool joint_role(const QString& lower)
{
    return lower.size() >= 7 && lower.startsWith(QStringLiteral("со")) && role_word_uncached(lower.mid(2));
}

bool one_part_may_be_surname(const QString& part)
{
    if (part.size() < 2 || !part.at(0).isUpper())
        return false;
    if (name_roles(part).contains(NameRoles::Surn))
        return true;
    const QString lower = util::lower(part);
    const std::vector<Parse> readings = morph().parse(lower);
    if (role_words().contains(lower) || joint_role(lower))
        return false;
    for (const Parse& p : readings)
        if (role_words().contains(p.normal_form))
            return false;
    if (!known(part))
        return true;
    // Surnames that are ordinary words are animate nouns (Волк, Сорока, Орёл)
    // or adjectives (Гладкая, Белых, Кривых); an inanimate noun at the start
    // of a sentence («Заявление Ивана Петровича») is none.
    for (const Parse& p : readings) {
        if (p.tag.has("ADJF") || p.tag.has("LATN") || p.tag.has("UNKN"))
            return true;
        // Towns and surnames share many names: «Кашин», «Тверской».
        if (p.tag.has("NOUN") && (p.tag.has("anim") || p.tag.has("Fixd") || p.tag.has("Geox")))
            return true;
    }
    return false;
}

bool role_word_uncached(const QString& word)
{
    const QString lower = util::lower(word);
    if (role_words().contains(lower))
        return true;
    for (const Parse& p : morph().parse(lower))
        if (role_words().contains(p.normal_form))
            return true;
    return joint_role(lower);
}

bool may_be_surname_uncached(const QString& word)
{
    if (word.size() < 2 || !word.at(0).isUpper())
        return false;
    // A double surname: every part capitalised, one of them a surname or
    // each of them able to be one («Соколов-Микитов», «Ким-Ланская»).
    const QStringList parts = word.split(QLatin1Char('-'));
    if (parts.size() > 1) {
        if (std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p.isEmpty() || !p.at(0).isUpper(); }))
            return false;
        return std::all_of(parts.begin(), parts.end(),
            [](const QString& p) { return name_roles(p).contains(NameRoles::Surn) || one_part_may_be_surname(p); });
    }
    return one_part_may_be_surname(word);
}

// Passport spellings drop the soft sign and write «э» as «e»: besides the
// letter-for-letter reading, «Olga» may be «Ольга», «Daria» «Дарья»,
// «Ilin» «Ильин», «Eduard» «Эдуард».
std::vector<QString> cyrillic_readings(const QString& cyr)
{
    if (cyr.isEmpty())
        return {};
    static const QString consonants = QStringLiteral("бвгдзклмнпрстфхцчшщ");
    static const QString vowels = QStringLiteral("аеёиоуыэюя");
    std::vector<QString> out { cyr };
    QString soft = cyr; // «л» before a consonant softened: «Олга» → «Ольга»
    for (qsizetype i = soft.size() - 2; i >= 1; --i)
        if (soft.at(i) == u'л' && consonants.contains(soft.at(i + 1)))
            soft.insert(i + 1, u'ь');
    if (soft != cyr)
        out.push_back(soft);
    for (const QString& base : std::vector<QString>(out)) {
        // After a consonant: «ие», «ио» → «ье», «ьо» («Соловиева» → «Соловьева»),
        // «я», «ю» → «ья», «ья» and «ия» («Даря» → «Дарья», «Юля» → «Юлия»), a
        // final «ин» → «ьин» («Илин» → «Ильин»).
        QString soft_sign = base, full_i = base;
        for (qsizetype i = base.size() - 1; i >= 1; --i) {
            if (!consonants.contains(base.at(i - 1)))
                continue;
            const QChar c = base.at(i);
            if (c == u'и' && i + 1 < base.size() && vowels.contains(base.at(i + 1)))
                soft_sign[i] = u'ь';
            else if (c == u'я' || c == u'ю') {
                soft_sign.insert(i, u'ь');
                full_i.insert(i, u'и');
            } else if (c == u'и' && i + 2 == base.size() && base.at(i + 1) == u'н')
                soft_sign.insert(i, u'ь');
        }
        for (const QString& v : { soft_sign, full_i })
            if (v != base)
                out.push_back(v);
    }
    if (cyr.startsWith(u'Е'))
        out.push_back(u'Э' + cyr.mid(1));
    return out;
}

bool place_word_uncached(const QString& word)
{
    const std::vector<Parse> readings = morph().parse(util::lower(word));
    return std::any_of(readings.begin(), readings.end(), [](const Parse& p) { return p.tag.has("Geox"); });
}

} // namespace

bool is_role_word(const QString& word)
{
    struct Use;
    return platform::thread_object<RecentAnswers<bool, Use>>().get(word, [&word] {
        static LruMemo<QString, bool> memo(20000);
        return memo.get(word, [](const QString& w) { return role_word_uncached(w); });
    });
}

bool may_be_surname(const QString& word)
{
    static LruMemo<QString, bool> memo(20000);
    return memo.get(word, [](const QString& w) { return may_be_surname_uncached(w); });
}

bool is_place_word(const QString& word)
{
    static LruMemo<QString, bool> memo(20000);
    return memo.get(word, [](const QString& w) { return place_word_uncached(w); });
}

namespace {

// A car's name in its case forms: a Russian one in «-ия» or «-а» declined as
// a feminine noun, one closed by a consonant as a masculine one, one closed
// by another vowel not at all («Камри»); a Latin one as written.
void add_car_forms(QSet<QString>& out, const QString& name)
{
    out.insert(name);
    if (name.at(0).unicode() < 0x80)
        return;
    static const char* const ija_endings[] = { "ии", "ию", "ией" };
    static const char* const feminine_endings[] = { "ы", "е", "у", "ой" };
    static const char* const masculine_endings[] = { "а", "у", "е", "ом" };
    const auto add = [&](const QString& stem, const auto& endings) {
        for (const char* e : endings)
            out.insert(stem + QString::fromUtf8(e));
    };
    if (name.endsWith(u"ия"))
        add(name.chopped(2), ija_endings);
    else if (name.endsWith(u'а'))
        add(name.chopped(1), feminine_endings);
    else if (!util::one_of(name.back(), u"аеёиоуыэюя"))
        add(name, masculine_endings);
}

constexpr qsizetype kLongestCarName = 14;

// By a capital Russian or Latin first letter, the lengths of the names it
// opens, one bit each: most words share neither with any and are turned
// away before a lower-case copy is hashed. Any other first letter is asked
// of the set.
int car_letter(char16_t c)
{
    if (c >= u'А' && c <= u'Я')
        return c - u'А';
    if (c >= u'A' && c <= u'Z')
        return 32 + (c - u'A');
    return -1;
}

using CarLengths = std::array<std::uint16_t, 58>;

CarLengths car_lengths(const QSet<QString>& names)
{
    CarLengths by_letter {};
    for (const QString& name : names) {
        const QChar upper = name.at(0).toUpper();
        if (const int l = car_letter(upper.unicode()); l >= 0 && name.size() <= kLongestCarName
            && name.at(0) == upper.toLower())
            by_letter[static_cast<std::size_t>(l)] |= static_cast<std::uint16_t>(1u << name.size());
    }
    return by_letter;
}

// Whether `word`, any letter case, is one of `names` (lower case), the gate
// by its first letter and length first.
bool car_name_in(const QString& word, const QSet<QString>& names, const CarLengths& lengths)
{
    if (word.size() < 2 || word.size() > kLongestCarName)
        return false;
    if (const int l = car_letter(word.at(0).toUpper().unicode());
        l >= 0 && (lengths[static_cast<std::size_t>(l)] >> word.size() & 1u) == 0)
        return false;
    return names.contains(util::LowerWord(word).str());
}

} // namespace

bool is_car_make(const QString& word)
{
    // The makes and the case forms of the declined ones («Шкоды», «Тойоте»,
    // «Лады», «Мерседеса»), all in one set: every mention asks.
    static const QSet<QString> makes = [] {
        QSet<QString> m;
        for (const char* s : { "шкода", "тойота", "киа", "хендай", "хендэ", "хундай", "хёндэ", "хэндай", "лада", "ваз",
                 "рено", "ниссан", "фольксваген", "шевроле", "форд", "мазда", "мицубиси", "митсубиси", "хонда",
                 "лексус", "бмв", "мерседес", "мерседес-бенц", "ауди", "опель", "пежо", "ситроен", "субару", "сузуки",
                 "вольво", "джили", "чери", "хавал", "хавейл", "уаз", "газ", "камаз", "инфинити", "порше", "датсун",
                 "дэу", "дэо", "фиат", "ягуар", "москвич", "skoda", "toyota", "kia", "hyundai", "lada", "renault", "nissan",
                 "volkswagen", "chevrolet", "ford", "mazda", "mitsubishi", "honda", "lexus", "bmw", "mercedes",
                 "mercedes-benz", "audi", "opel", "peugeot", "citroen", "subaru", "suzuki", "volvo", "geely", "chery",
                 "haval", "infiniti", "porsche", "datsun", "daewoo", "fiat", "jaguar", "škoda", "citroën" })
            add_car_forms(m, QString::fromUtf8(s));
        return m;
    }();
    static const CarLengths lengths = car_lengths(makes);
    return word.at(0).isUpper() && car_name_in(word, makes, lengths);
}

bool is_car_model(const QString& word)
{
    // Models that are given names or surnames too («Зафира», «Калина»,
    // «Круз») are left out: beside a name part they are the person's.
    static const QSet<QString> models = [] {
        QSet<QString> m;
        for (const char* s : { "октавия", "инсигния", "фабия", "превия", "альмера", "джетта", "селика", "элантра",
                 "тиида", "авенсис", "ярис", "туссан", "крафтер", "камри", "рио", "клио", "мондео", "виано" })
            add_car_forms(m, QString::fromUtf8(s));
        return m;
    }();
    static const CarLengths lengths = car_lengths(models);
    return word.size() >= 3 && word.size() <= 10 && car_name_in(word, models, lengths);
}

namespace {

// Whether two readings hold one grammatical case.
bool share_a_case(const Tag& a, const Tag& b)
{
    static const std::array<int, 6> ids = [] {
        std::array<int, 6> out {};
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = Grammemes::id_of(CASES()[k].toStdString());
        return out;
    }();
    return std::any_of(ids.begin(), ids.end(), [&](int id) { return a.has(id) && b.has(id); });
}

// A capitalised adjective and a lower-case word of part of speech `pos`
// after it that agree in case, number and (in the singular) gender.
bool agrees_with_next(const QString& word, const QString& next, int pos, bool lower_next = true)
{
    if (next.isEmpty() || (lower_next && !next.at(0).isLower()))
        return false;
    static const int adjf = Grammemes::id_of("ADJF"), plur = Grammemes::id_of("plur");
    const std::vector<Parse> a = morph().parse(word);
    const std::vector<Parse> b = morph().parse(next);
    for (const Parse& x : a) {
        if (!x.tag.has(adjf))
            continue;
        for (const Parse& y : b)
            if (y.tag.has(pos)
                && share_a_case(x.tag, y.tag)
                && x.tag.has(plur) == y.tag.has(plur) && (x.tag.has(plur) || x.tag.gender() == y.tag.gender()))
                return true;
    }
    return false;
}

} // namespace

bool agrees_with_next_adjective(const QString& word, const QString& next)
{
    static const int adjf = Grammemes::id_of("ADJF");
    return agrees_with_next(word, next, adjf);
}

bool adjective_before_bracketed_name(const QString& text, qsizetype end, const QString& word)
{
    constexpr qsizetype kBracketed = 32, kGap = 12, kWord = 30;
    const qsizetype i = end;
    if (i + 2 >= text.size() || text.at(i) != u' ' || text.at(i + 1) != u'(' || !text.at(i + 2).isUpper())
        return false;
    // The bracket closes within its reach or the name is none: no scan past it.
    const qsizetype found = QStringView(text).mid(i + 2, kBracketed - 1).indexOf(u')');
    if (found < 0)
        return false;
    const qsizetype close = i + 2 + found;
    for (qsizetype k = i + 2; k < close; ++k)
        if (!text.at(k).isLetter() && text.at(k) != u'-')
            return false;
    qsizetype a = close + 1;
    while (a < text.size() && a - close <= kGap && text.at(a).isSpace())
        ++a;
    if (a == close + 1 || a >= text.size() || !text.at(a).isLower())
        return false;
    qsizetype b = a;
    while (b < text.size() && b - a < kWord && text.at(b).isLetter())
        ++b;
    return agrees_with_next_adjective(word, text.mid(a, b - a));
}

bool agrees_with_next_noun(const QString& word, const QString& next)
{
    static const int noun = Grammemes::id_of("NOUN");
    return agrees_with_next(word, next, noun);
}

bool names_a_place_with(const QString& adjective, const QString& word)
{
    static const int noun = Grammemes::id_of("NOUN");
    return adjective.size() >= 3 && adjective.at(0).isUpper() && name_roles(adjective).empty()
        && agrees_with_next(adjective, word, noun, false);
}

bool adjective_surname_with_name(const QString& adjective, const QString& name, bool after_role)
{
    if (adjective.size() < 4 || name.size() < 2 || !adjective.at(0).isUpper() || !name.at(0).isUpper()
        || adjective.at(0).unicode() < 0x400 || names_detail::all_upper(adjective) || names_detail::all_upper(name))
        return false;
    static const int adjf = Grammemes::id_of("ADJF"), anum = Grammemes::id_of("Anum"), geox = Grammemes::id_of("Geox"),
                     nm = Grammemes::id_of("Name"), plur = Grammemes::id_of("plur");
    static const QSet<QString> epithets = [] {
        QSet<QString> w;
        for (const char* s : { "святой", "преподобный", "великий", "блаженный", "благоверный", "праведный", "пресвятой",
                 "равноапостольный", "грозный", "мудрый", "тишайший", "тёмный", "темный", "кроткий", "красный",
                 // and a place's, before a name part it shares: «Верхний Ларс».
                 "верхний", "нижний", "малый", "большой", "средний", "старый", "новый", "северный", "южный",
                 "западный", "восточный", "дальний", "ближний", "высокий",
                 // and an address's: «Уважаемый Иван».
                 "уважаемый", "глубокоуважаемый", "многоуважаемый", "дорогой", "милый", "любимый" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    const std::vector<Parse> b = morph().parse(util::lower(name));
    const auto given = [](const Parse& p) { return p.tag.has(nm) && !p.predicted; };
    if (b.empty()
        || !(after_role ? std::any_of(b.begin(), b.end(), [](const Parse& p) { return p.tag.has(nm); })
                        : std::all_of(b.begin(), b.end(), given)))
        return false;
    const std::vector<Parse> a = morph().parse(util::lower(adjective));
    if (a.empty() || std::any_of(a.begin(), a.end(), [](const Parse& p) {
            return p.predicted || p.tag.has(anum) || p.tag.has(geox) || epithets.contains(p.normal_form);
        }))
        return false;
    for (const Parse& x : a) {
        if (!x.tag.has(adjf) || x.tag.has(plur))
            continue;
        for (const Parse& y : b)
            if (y.tag.has(nm) && !y.tag.has(plur) && x.tag.gender() == y.tag.gender()
                && share_a_case(x.tag, y.tag))
                return true;
    }
    return false;
}

bool is_pet_word(const QString& lower)
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* s : { "собака", "собаки", "собаке", "собаку", "собакой", "пёс", "пес", "пса", "псу", "псом",
                 "кот", "кота", "коту", "котом", "коте", "кошка", "кошки", "кошке", "кошку", "кошкой", "щенок", "щенка",
                 "щенку", "щенком", "котёнок", "котенок", "котёнка", "котенка", "питомец", "питомца", "питомцу",
                 "питомцем", "лошадь", "лошади", "лошадью", "конь", "коня", "коню", "конём", "конем", "кобыла",
                 "кобылы", "кобылу", "жеребец", "жеребца", "попугай", "попугая", "хомяк", "хомяка", "кролик", "кролика",
                 "животное", "животного", "животному", "овчарка", "овчарки", "овчарке", "овчарку", "овчаркой",
                 "дворняга", "дворняги", "дворнягу", "дворнягой", "кобель", "кобеля", "кобелю", "кобелем", "корова",
                 "коровы", "корове", "корову", "коровой", "коза", "козы", "козу", "козой" })
            w.insert(QString::fromUtf8(s));
        return w;
    }();
    return words.contains(lower);
}

QString latin_folded(const QString& word)
{
    // Letters whose spelling in Russian passports is more than their base
    // letter, and those without a decomposition.
    static const QHash<QChar, QString> special = [] {
        QHash<QChar, QString> m;
        const char* pairs[][2] = { { "š", "sh" }, { "ž", "zh" }, { "č", "ch" }, { "ş", "sh" }, { "ç", "ch" },
            { "ș", "sh" }, { "ț", "ts" }, { "ü", "yu" }, { "ö", "yo" }, { "ı", "i" }, { "ß", "ss" }, { "ł", "l" },
            { "ø", "o" }, { "æ", "ae" }, { "đ", "d" }, { "ŋ", "n" }, { "ð", "d" }, { "þ", "th" } };
        for (const auto& p : pairs)
            m.insert(QString::fromUtf8(p[0]).at(0), QString::fromUtf8(p[1]));
        return m;
    }();
    const QString lower = util::lower(word);
    QString out;
    out.reserve(lower.size());
    for (QChar c : lower) {
        if (c.unicode() < 0x80) {
            if (!c.isLetter())
                return {};
            out += c;
            continue;
        }
        if (!is_latin_letter(c))
            return {};
        if (const auto it = special.constFind(c); it != special.constEnd()) {
            out += *it;
            continue;
        }
        // The base letter of a decomposed one: «ē» → «e», «ņ» → «n».
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        if (base.isEmpty() || base.at(0).unicode() >= 0x80)
            return {};
        out += base.at(0);
    }
    return out;
}

NameRoles latin_name_roles(const QString& word)
{
    if (word.isEmpty() || !is_latin_letter(word.at(0)))
        return {};
    static LruMemo<QString, unsigned> memo(20000);
    return NameRoles(memo.get(word, [](const QString& w) {
        unsigned bits = 0;
        for (const QString& cyr : cyrillic_readings(latin_to_cyrillic(w)))
            bits |= name_roles(cyr).bits();
        return bits;
    }));
}

std::optional<QString> east_asian_surname_base(const QString& word)
{
    // The longest of them with the longest ending, «Нгуеном», has 7 letters.
    if (word.size() < 2 || word.size() > 7 || !word.at(0).isUpper())
        return std::nullopt;
    // Sorted once; a word is read in a buffer of its own, lowered past its
    // first letter: asked of every capitalised word, it makes no copy.
    static const std::vector<std::u16string_view> names = [] {
        std::vector<std::u16string_view> w { u"Ван", u"Ли", u"Чжан", u"Лю", u"Чэнь", u"Чен", u"Ян", u"Хуан", u"Чжао",
            u"Чжоу", u"Сюй", u"Сунь", u"Ма", u"Ху", u"Го", u"Линь", u"Хэ", u"Гао", u"Лян", u"Чжэн", u"Тан", u"Фэн",
            u"Дэн", u"Цао", u"Пэн", u"Цзэн", u"Сяо", u"Тянь", u"Дун", u"Пань", u"Юань", u"Цай", u"Цзян", u"Юй", u"Чэн",
            u"Вэй", u"Люй", u"Дин", u"Шэнь", u"Ким", u"Пак", u"Цой", u"Чхве", u"Хан", u"Кан", u"Юн", u"Чан", u"Нгуен",
            u"Ле", u"Фам", u"Данг", u"Буй", u"Тен", u"Цзинь", u"Шин", u"Син", u"Тё", u"Лим", u"Нам", u"Огай", u"Югай",
            u"Тхай", u"Хван", u"Ни", u"Тян", u"Когай", u"Хегай", u"Тигай", u"Шегай", u"Лигай", u"Дегай", u"Цхай" };
        std::sort(w.begin(), w.end());
        return w;
    }();
    // Every name and every stem of a declined one begins with a name's first
    // two letters: most words are turned away by them.
    static const QSet<quint32> beginnings = [] {
        QSet<quint32> b;
        for (const std::u16string_view n : names)
            b.insert(quint32(n[0]) << 16 | n[1]);
        return b;
    }();
    if (!beginnings.contains(quint32(word.at(0).unicode()) << 16 | word.at(1).toLower().unicode()))
        return std::nullopt;
    char16_t buf[8];
    buf[0] = word.at(0).unicode();
    for (qsizetype k = 1; k < word.size(); ++k)
        buf[k] = word.at(k).toLower().unicode();
    const std::u16string_view title(buf, static_cast<std::size_t>(word.size()));
    const auto known_name = [](std::u16string_view w) { return std::binary_search(names.begin(), names.end(), w); };
    const auto as_qstring = [](std::u16string_view w) {
        return QString(reinterpret_cast<const QChar*>(w.data()), static_cast<qsizetype>(w.size()));
    };
    if (known_name(title))
        return as_qstring(title);
    // A masculine surname ending in a consonant declines: «Паку», «Кимом», «Цоя».
    static const std::array<std::u16string_view, 7> endings { u"у", u"а", u"ом", u"е", u"ем", u"ю", u"я" };
    for (const std::u16string_view e : endings) {
        if (title.size() < e.size() + 2 || title.substr(title.size() - e.size()) != e)
            continue;
        const std::u16string_view stem = title.substr(0, title.size() - e.size());
        if (known_name(stem) && stem.back() != u'й')
            return as_qstring(stem);
        char16_t with_i[8];
        std::copy(stem.begin(), stem.end(), with_i);
        with_i[stem.size()] = u'й';
        const std::u16string_view stem_i(with_i, stem.size() + 1);
        if (known_name(stem_i))
            return as_qstring(stem_i);
    }
    return std::nullopt;
}

bool negation_particle_at(const QString& text, qsizetype s)
{
    if (s + 2 > text.size() || text.at(s) != u'Н' || text.at(s + 1) != u'и'
        || (s + 2 < text.size() && text.at(s + 2).isLetter()))
        return false;
    const auto blank = [&text](qsizetype k) {
        return k < text.size() && (text.at(k) == u' ' || text.at(k) == u'\t' || text.at(k) == u'\u00a0');
    };
    qsizetype w = s + 2;
    while (w - s < 6 && blank(w))
        ++w;
    qsizetype i = w;
    while (i < text.size() && i - w <= 20 && text.at(i).isLetter())
        ++i;
    if (i == w || i - w > 20 || w == s + 2)
        return false;
    if (text.at(w).isLower()) {
        static const int verb = Grammemes::id_of("VERB");
        const std::vector<Parse> rs = morph().parse(text.mid(w, i - w));
        return rs.empty() || !rs.front().tag.has(verb);
    }
    // «Ни Иванов, ни Петров»: a comma, then the particle again.
    qsizetype k = i;
    if (k >= text.size() || text.at(k) != u',')
        return false;
    ++k;
    while (k - i < 4 && blank(k))
        ++k;
    return k + 2 <= text.size() && QStringView(text).mid(k, 2) == u"ни" && (k + 2 == text.size() || !text.at(k + 2).isLetter());
}

bool is_east_asian_surname(const QString& word)
{
    return east_asian_surname_base(word).has_value();
}

bool unmarked_given_name(const QString& word)
{
    static const QSet<QString> names = [] {
        QSet<QString> w;
        // Declined as «Рута»: the stems; undeclined: the names whole.
        for (const char* stem : { "Рут", "Мир", "Мирр", "Милан", "Лиан", "Вид", "Расм", "Ауср" })
            for (const char* ending : { "а", "ы", "е", "у", "ой", "ою" })
                w.insert(QString::fromUtf8(stem) + QString::fromUtf8(ending));
        for (const char* name : { "Эгле", "Нийоле", "Бируте", "Юрате", "Илзе" })
            w.insert(QString::fromUtf8(name));
        return w;
    }();
    // Every name opens with a Cyrillic capital: a word in small letters, as
    // most are, is turned away by it.
    if (word.size() < 4 || word.size() > 7 || word.at(0).unicode() < u'А' || word.at(0).unicode() > u'Я')
        return false;
    // The names' first two letters turn most words away before the set is asked.
    static constexpr std::array<std::u16string_view, 11> beginnings { u"Ру", u"Ми", u"Ли", u"Ви", u"Ра", u"Ау", u"Эг",
        u"Ни", u"Би", u"Юр", u"Ил" };
    const char16_t first = word.at(0).unicode(), second = word.at(1).unicode();
    return std::any_of(beginnings.begin(), beginnings.end(),
               [&](std::u16string_view b) { return b[0] == first && b[1] == second; })
        && names.contains(word);
}

namespace {

// The case endings of the surname shapes, by gender and case, in CASES order
// (nomn, gent, datv, accs, ablt, loct); the nominative ending first.
struct SurnameShape {
    std::vector<QString> stems; // the letters before every ending
    std::vector<QStringList> masc; // per case: the endings it may take
    std::vector<QStringList> femn;
    QString masc_nomn, femn_nomn; // the endings of the nominative given
};

const std::vector<SurnameShape>& surname_shapes()
{
    static const std::vector<SurnameShape> shapes = [] {
        const auto l = [](std::initializer_list<const char*> xs) {
            QStringList out;
            for (const char* x : xs)
                out << QString::fromUtf8(x);
            return out;
        };
        const auto v = [](std::initializer_list<const char*> xs) {
            std::vector<QString> out;
            for (const char* x : xs)
                out.push_back(QString::fromUtf8(x));
            return out;
        };
        std::vector<SurnameShape> s;
        // Possessive: Шелестов, Шелестова, Шелестовой.
        s.push_back({ v({ "ов", "ев", "ёв", "ин", "ын" }),
            { l({ "" }), l({ "а" }), l({ "у" }), l({ "а" }), l({ "ым" }), l({ "е" }) },
            { l({ "а" }), l({ "ой" }), l({ "ой" }), l({ "у" }), l({ "ой" }), l({ "ой" }) }, QString(),
            QStringLiteral("а") });
        // Adjectival: Гвоздецкий, Гвоздецкая, Трубецкой.
        s.push_back({ v({ "ск", "цк" }),
            { l({ "ий", "ой" }), l({ "ого" }), l({ "ому" }), l({ "ого" }), l({ "им" }), l({ "ом" }) },
            { l({ "ая" }), l({ "ой" }), l({ "ой" }), l({ "ую" }), l({ "ой" }), l({ "ой" }) }, QStringLiteral("ий"),
            QStringLiteral("ая") });
        // Declined for men, not for women: Ткачук, Арутюнян.
        s.push_back(
            { v({ "ук", "юк", "ян" }), { l({ "" }), l({ "а" }), l({ "у" }), l({ "а" }), l({ "ом" }), l({ "е" }) },
                { l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }) }, QString(), QString() });
        // Never declined: Долгих, Бойченко, Кикнадзе, Гелашвили.
        s.push_back({ v({ "ых", "их", "енко", "дзе", "швили" }),
            { l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }) },
            { l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }), l({ "" }) }, QString(), QString() });
        return s;
    }();
    return shapes;
}

// The nominative by shape of a word read in the case at `case_index` of
// CASES, or empty.
QString shape_nominative(const QString& word, const QString& gender, int case_index)
{
    if (word.size() < 4 || word.contains(u'-'))
        return {};
    const QString lower = util::lower(word);
    const bool upper = names_detail::all_upper(word);
    const bool femn = gender == QLatin1String("femn");
    for (const SurnameShape& shape : surname_shapes())
        for (const QString& stem : shape.stems)
            for (const QString& ending : (femn ? shape.femn : shape.masc)[static_cast<std::size_t>(case_index)]) {
                const QString tail = stem + ending;
                // At least two letters before the shape's stem.
                if (!lower.endsWith(tail) || lower.size() < tail.size() + 2)
                    continue;
                if (case_index == 0)
                    return word;
                const QString nomn = femn ? shape.femn_nomn : shape.masc_nomn;
                return word.left(word.size() - ending.size()) + (upper ? util::upper(nomn) : nomn);
            }
    return {};
}

} // namespace

QString surname_nominative_by_shape(const QString& word, const QString& gender, const QString& grammatical_case)
{
    const auto& cases = CASES();
    const auto it = std::find(cases.begin(), cases.end(), grammatical_case);
    if (it == cases.end())
        return {};
    return shape_nominative(word, gender, static_cast<int>(it - cases.begin()));
}

namespace {

bool surname_shape(const QString& word)
{
    // An Azerbaijani surname in «-заде», which no case changes: «Гусейн-заде»,
    // «Тагизаде», «МЕХТИ-ЗАДЕ».
    if (word.size() >= 7 && word.at(0).isUpper()) {
        const QStringView tail = QStringView(word).right(4);
        if (tail.compare(u"заде", Qt::CaseInsensitive) == 0) {
            const QChar before = word.at(word.size() - 5);
            return before == u'-' ? word.at(word.size() - 6).isLetter() : before.isLetter();
        }
    }
    // A double surname: each part capitalised, the last or the first of a
    // surname's shape («Прокудину-Горскому», «Новикова-Прибоя»).
    if (word.contains(u'-')) {
        const QStringList parts = word.split(u'-');
        return std::all_of(parts.begin(), parts.end(), [](const QString& p) {
            return p.size() >= 2 && p.at(0).isUpper();
        }) && (has_surname_shape(parts.back()) || has_surname_shape(parts.front()));
    }
    for (const QString& gender : { QStringLiteral("masc"), QStringLiteral("femn") })
        for (int c = 0; c < 6; ++c)
            if (!shape_nominative(word, gender, c).isEmpty())
                return true;
    return false;
}

} // namespace

bool has_surname_shape(const QString& word)
{
    // Asked of the same words by many finders, a word that has no such shape
    // tried in twelve readings each time.
    static LruMemo<QString, bool> memo(20000);
    return memo.get(word, surname_shape);
}

bool has_patronymic_shape(const QString& word)
{
    if (word.size() < 5 || !word.at(0).isUpper())
        return false;
    static const QStringList masc { QStringLiteral("ович"), QStringLiteral("евич"), QStringLiteral("ьич") };
    static const QStringList femn { QStringLiteral("овн"), QStringLiteral("евн"), QStringLiteral("ичн") };
    static const QStringList masc_endings { QString(), QStringLiteral("а"), QStringLiteral("у"), QStringLiteral("ем"),
        QStringLiteral("ом"), QStringLiteral("е") };
    static const QStringList femn_endings { QStringLiteral("а"), QStringLiteral("ы"), QStringLiteral("е"),
        QStringLiteral("у"), QStringLiteral("ой") };
    // Each pair below holds «ч» or «н» among the last four letters, which
    // lowering neither brings nor takes: most words have neither there.
    if (std::none_of(word.end() - 4, word.end(), [](QChar c) { return util::one_of(c, u"чнЧН"); }))
        return false;
    const util::LowerWord lower(word);
    // Asked of every capitalised word: the ending and the stem before it are
    // compared in place, not joined into a string for each pair.
    const QStringView folded(lower.str());
    // Every stem ends in «ич», «вн» or «чн», one or two letters of an ending
    // after it at most: a word with none of them there is turned away at once.
    const auto pair_at = [folded](qsizetype k, QStringView two) {
        return folded.size() >= k && folded.sliced(folded.size() - k, 2) == two;
    };
    if (!pair_at(2, u"ич") && !pair_at(3, u"ич") && !pair_at(4, u"ич") && !pair_at(3, u"вн") && !pair_at(4, u"вн")
        && !pair_at(3, u"чн") && !pair_at(4, u"чн"))
        return false;
    const auto fits = [folded](const QStringList& stems, const QStringList& endings) {
        for (const QString& st : stems)
            for (const QString& e : endings)
                if (folded.size() >= st.size() + e.size() + 2 && folded.endsWith(e)
                    && folded.chopped(e.size()).endsWith(st))
                    return true;
        return false;
    };
    return fits(masc, masc_endings) || fits(femn, femn_endings);
}

bool is_telling_verb(const QString& word)
{
    // Asked of the word after a name alone: most are turned away by their size and last letters.
    if (word.size() < 6 || word.size() > 12 || !(word.endsWith(u"ла") || word.endsWith(u'л')))
        return false;
    static const QSet<QString> stems = [] {
        QSet<QString> w;
        for (const char* v : { "пояснил", "показал", "сообщил", "заявил", "рассказал", "указал", "подтвердил",
                 "уточнил", "добавил", "ответил", "возразил" })
            w.insert(QString::fromUtf8(v));
        return w;
    }();
    return stems.contains(word.endsWith(u'а') ? word.chopped(1) : word);
}

bool short_adjective_surname(const QString& text, qsizetype start, qsizetype end)
{
    // The word after it first: a blank, then small letters alone.
    qsizetype b = end;
    if (b >= text.size() || text.at(b) != u' ')
        return false;
    ++b;
    qsizetype e = b;
    while (e < text.size() && text.at(e).isLower() && e - b <= 20)
        ++e;
    const QString word = text.mid(start, end - start);
    if (e - b < 5 || (e < text.size() && text.at(e).isLetter()) || !has_surname_shape(word))
        return false;
    const QString next = text.mid(b, e - b);
    static const int adjs = Grammemes::id_of("ADJS"), prts = Grammemes::id_of("PRTS");
    const auto only = [](const QString& w, int mark) {
        const std::vector<Parse> rs = morph().parse(util::lower(w));
        return !rs.empty()
            && std::all_of(rs.begin(), rs.end(), [mark](const Parse& p) { return !p.predicted && p.tag.has(mark); });
    };
    return (is_telling_verb(next) || only(next, prts)) && only(word, adjs);
}

bool is_preposition_in_capitals(const QString& word)
{
    if (word.size() != 2 || !util::one_of(word.at(0), u"ИОДНПЗВСК"))
        return false;
    static const QSet<QString> prepositions = [] {
        QSet<QString> w;
        for (const char* p : { "ИЗ", "ОТ", "ДО", "НА", "ПО", "ЗА", "ОБ", "ВО", "СО", "КО", "НЕ" })
            w.insert(QString::fromUtf8(p));
        return w;
    }();
    return prepositions.contains(word);
}

bool is_citizenship_word(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* stem : { "гражданин", "подданн", "уроженц", "уроженк", "гражданк" })
            w.insert(QString::fromUtf8(stem));
        return w;
    }();
    // Asked of every word of every line: the first letter turns most away.
    if (word.size() < 8 || word.size() > 11 || !util::one_of(word.at(0), u"гГпПуУ"))
        return false;
    // And the second letter, before the word is lowered: «о» after «п», «р»
    // after the others.
    if (!util::one_of(word.at(1), util::one_of(word.at(0), u"пП") ? u"оО" : u"рР"))
        return false;
    const QString lower = util::lower(word);
    if (lower == u"уроженец")
        return true;
    if (lower.startsWith(u"гражданин"))
        return lower.size() <= 11; // гражданин, -а, -у, -ом, -е
    for (const QString& stem : words)
        if (lower.startsWith(stem) && lower.size() <= stem.size() + 3)
            return true;
    return false;
}

bool is_state_word(const QString& word)
{
    if (word.size() < 2 || !word.at(0).isUpper())
        return false;
    if (names_detail::all_upper(word) && word.size() <= 5)
        return true; // РФ, КНР, США
    static const QStringList stems { QStringLiteral("республик"), QStringLiteral("федерац"),
        QStringLiteral("королевств"), QStringLiteral("штат"), QStringLiteral("соединен"), QStringLiteral("соединён"),
        QStringLiteral("объединен"), QStringLiteral("объединён"), QStringLiteral("эмират"), QStringLiteral("княжеств"),
        QStringLiteral("государств"), QStringLiteral("содружеств"), QStringLiteral("народн"),
        QStringLiteral("демократическ"), QStringLiteral("социалистическ"), QStringLiteral("исламск"),
        QStringLiteral("арабск"), QStringLiteral("америк") };
    const QString lower = util::lower(word);
    for (const QString& st : stems)
        if (lower.startsWith(st))
            return true;
    // A place, unless the word is a name part too («Тамара», «Виктория»).
    return name_roles(word).empty() && is_place_word(word);
}

bool is_patronymic_particle(const QString& word)
{
    static const QSet<QString> w { QStringLiteral("оглы"), QStringLiteral("оглу"), QStringLiteral("кызы"), QStringLiteral("улы"),
        QStringLiteral("уулу"), QStringLiteral("гызы"), QStringLiteral("угли"), QStringLiteral("ўғли"),
        QStringLiteral("ўгли"), QStringLiteral("қизи"), QStringLiteral("кизи") };
    return w.contains(util::lower(word));
}

QString latin_to_cyrillic(const QString& word)
{
    // Passport spellings first (longest first), then single letters.
    static const std::vector<std::pair<QString, QString>> table = [] {
        std::vector<std::pair<QString, QString>> t;
        const char* pairs[][2] = { { "shch", "щ" }, { "zh", "ж" }, { "kh", "х" }, { "ts", "ц" }, { "ch", "ч" },
            { "sh", "ш" }, { "yu", "ю" }, { "iia", "ия" }, { "iiu", "ию" }, { "iu", "ю" }, { "ya", "я" }, { "ia", "я" }, { "ye", "е" }, { "ie", "ие" },
            { "yo", "ё" }, { "ei", "ей" }, { "ii", "ий" }, { "iy", "ий" }, { "yy", "ый" }, { "a", "а" }, { "b", "б" },
            { "v", "в" }, { "g", "г" }, { "d", "д" }, { "e", "е" }, { "z", "з" }, { "i", "и" }, { "y", "ы" },
            { "k", "к" }, { "l", "л" }, { "m", "м" }, { "n", "н" }, { "o", "о" }, { "p", "п" }, { "r", "р" },
            { "s", "с" }, { "t", "т" }, { "u", "у" }, { "f", "ф" }, { "h", "х" }, { "c", "к" }, { "w", "в" },
            { "x", "кс" }, { "j", "й" }, { "q", "к" } };
        for (const auto& p : pairs)
            t.emplace_back(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]));
        return t;
    }();
    static const QString vowels = QStringLiteral("аеёиоуэюя");
    const QString lower = latin_folded(word);
    QString out;
    qsizetype i = 0;
    while (i < lower.size()) {
        bool hit = false;
        for (const auto& [latin, cyr] : table)
            if (lower.mid(i, latin.size()) == latin) {
                // A final "y" after a vowel or "i" ends a name as «й», and
                // one between a vowel and a consonant is «й» too: «Leyla».
                const bool short_i = latin == u"y" && !out.isEmpty()
                    && (i + 1 == lower.size()
                        || (vowels.contains(out.back()) && !QStringView(u"aeiouy").contains(lower.at(i + 1))));
                out += short_i ? QStringLiteral("й") : cyr;
                i += latin.size();
                hit = true;
                break;
            }
        if (!hit)
            return {};
    }
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

} // namespace verdolina::anon
