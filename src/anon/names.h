#pragma once
// Russian full names: reading a mention into scored readings, putting a name
// into a grammatical case, and finding person mentions in text. Every word
// goes through the shared analyser (anon/morph.h); its failure (MorphError)
// reaches the caller.
//
// API in short:
//   parse_person(u"Ивановым И.П.")      // readings, best first: surname «Иванов»,
//                                       // initials «И», «П», gender "masc", case_ "ablt"
//   inflect_person(person, "рд")        // «Иванова Ивана Петровича»; a case grammeme
//                                       // ("gent") or a placeholder mark ("рд")
//   all_forms(person)                   // every written form in the six cases
//   refine_person_span(text, s, e)      // the mentions inside a recognised entity
//   find_person_spans(text)             // names found line by line
// Offsets are QString indices; pairs are half-open [start, end). Everything
// here is stateless and may run on any thread.
#include "anon/morph.h"
#include "anon/name_tables.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace verdolina::anon {

using OffsetPair = std::pair<qsizetype, qsizetype>;

// Readings of a short text meant to be one person's name, most plausible
// first; empty when it holds no capitalised word of two or more letters.
std::vector<PersonName> parse_person(const QString& text);
// The same readings, shared and never copied, for the finders that only
// look at them.
std::shared_ptr<const std::vector<PersonName>> readings_of(const QString& text);

// A reading serves a gender when its tag has none, holds that gender, or is
// of common gender (Ms-f).
bool gender_ok(const Tag& tag, const QString& gender);
// A reading of a common noun a surname of that gender declines by: one that
// serves the gender, and a feminine noun in «-а»/«-я» for a man too («Зима
// Артём», «Зиме Артёму»).
bool surname_noun_ok(const Parse& reading, const QString& gender);

// One name part (`role` "Surn", "Name" or "Patr") in a case grammeme; the
// word unchanged when the analyser has no such form.
QString inflect_word(
    const QString& word, const QString& role, const std::optional<QString>& gender, const QString& grammatical_case);
QString inflect_person(const PersonName& person, const QString& grammatical_case);
// The forms longer than 3 characters: the full name, the surname alone and
// with initials before and after it, in each of the six cases.
std::set<QString> all_forms(const PersonName& person);

namespace names_detail {
struct TextLines;
}

std::vector<OffsetPair> refine_person_span(const QString& text, qsizetype start, qsizetype end);
// `lines`, when given, keeps the tokens of the text's lines for the cutting
// of known places in the same text (LineTokens).
std::vector<OffsetPair> find_person_spans(const QString& text, names_detail::TextLines* lines = nullptr);
// The Latin spelling of a name in brackets right after a mention ending at
// `end`: «Кайя Тамм (Kaja Tamm)» gives the stretch of «Kaja Tamm».
std::optional<OffsetPair> latin_duplicate(const QString& text, qsizetype end);
// A former surname in brackets right after a mention ending at `end`:
// «Сорокина (Дубова) Анна», «КОВАЛЬЧУК (ЛЕЩЕНКО)» give the bracketed word.
std::optional<OffsetPair> former_surname_in_brackets(const QString& text, qsizetype end);
// The Latin words of `text` (four letters or more, each in capitals or with
// its capital alone) that spell one of the Cyrillic `names` that is a
// surname as a passport or a device's printout writes it: «GARIPOV» of
// «Гарипов». Words inside an address, a file's or a site's name are none.
std::vector<OffsetPair> latin_spellings(const QString& text, const std::vector<QString>& names);
// Whether `text` holds four blanks (spaces) in a row, as a table set by
// blanks aligns its columns with.
bool has_four_blanks(QStringView text);
// Where the first Latin letter stands that three more may follow, as in a
// Latin word of four letters or more; text.size() for a text with none,
// which latin_spellings finds nothing in.
qsizetype first_latin_word(const QString& text);
// The text with the line break inside a full name broken between two of its
// words turned into blanks («ЗАХАРЧЕНКО ВЛАДИСЛАВА⏎ЮРЬЕВИЧА»), offsets kept:
// three words that agree in letter case and read as one name in one case and
// gender, where neither line holds a whole name of its own; a surname and
// its initials, or the two initials, on either side of the break
// («Подгорной Е.⏎А.»); a surname above its given name and patronymic
// («Черновол⏎Валентине Ивановне»). Empty when no line break joins.
std::optional<QString> join_name_lines(const QString& text);

// The analyser's lower-case `form` with its first letter raised, and the
// first letter of each later hyphen part raised where the same part of
// `written` begins with a capital: «ивановой-петровой» after «Иванова-Петрова»
// gives «Ивановой-Петровой».
QString capitalise_like(const QString& form, const QString& written);

// Word tests beside the dictionary's name marks.
// A role, kinship or title word that stands before names («Истец»,
// «Уважаемая», «Несовершеннолетний»), by the word or its dictionary form.
bool is_role_word(const QString& word);
// A capitalised word that may be a surname beside a given name, patronymic
// or initials: one marked Surn, one the dictionary lacks, an animate noun or
// an adjective («Волк», «Гладкая», «Белых») that is no role word, or a
// hyphenated word each part of which may be one.
bool may_be_surname(const QString& word);
// One of the common one-syllable Chinese, Korean and Vietnamese surnames in
// their Russian spelling («Ван», «Цой», «Ким»).
bool is_east_asian_surname(const QString& word);
// A woman's given name the dictionary knows only as a common word or a
// place («Рута», «Мире», «Миланы»), in any case; asked only beside a surname.
bool unmarked_given_name(const QString& word);
// Whether «Ни» at `s` is the particle, not the Korean surname: before a
// small word that is no verb («Ни один»), or opening «Ни Иванов, ни …».
bool negation_particle_at(const QString& text, qsizetype s);
// Its dictionary form, also for a declined masculine one («Паку» → «Пак»).
std::optional<QString> east_asian_surname_base(const QString& word);
// A word shaped as a Russian surname in some case, by its own endings
// (-ов/-ев/-ин, -ский/-цкий/-ской, -ых/-их, -енко, -ук, -ян, -дзе and
// their case forms): «Шелестову», «Гвоздецкой», «Крутояров».
bool has_surname_shape(const QString& word);
// A word shaped as a patronymic in some case (-ович/-евич/-ьич, -овна/-евна/
// -ична): «Бахтиёровичу», «Сережаевна».
bool has_patronymic_shape(const QString& word);
// The nominative of a surname of one of the shapes above read in
// `grammatical_case` and `gender` («Шелестову», masc, datv → «Шелестов»;
// «Гвоздецкой», femn, gent → «Гвоздецкая»); empty when its ending is no
// form of that case and gender.
QString surname_nominative_by_shape(const QString& word, const QString& gender, const QString& grammatical_case);
// «гражданин», «гражданке», «подданного»: a word that puts a citizenship
// before a name.
bool is_citizenship_word(const QString& word);
// A verb in the past of a person's telling in court, either gender's:
// «пояснила», «показал», «сообщила». A name alone opening a sentence
// before it is a person's («Роза показала, что …»).
bool is_telling_verb(const QString& word);
// The word at [start, end) of `text` has a surname's shape and the
// dictionary reads it only as a short adjective, and a verb of telling or a
// participle of what a person is follows it: «Каштанова пояснила»,
// «Каштанова зарегистрирована». It is the surname, at a sentence's start too.
bool short_adjective_surname(const QString& text, qsizetype start, qsizetype end);
// A preposition of two letters in capitals, which no surname in capitals is
// («ИЗ», «ОТ», «НА», «ПО»): «ВЫСЕЛИТЬ ЗУЕВА ИЗ ЖИЛОГО ПОМЕЩЕНИЯ».
bool is_preposition_in_capitals(const QString& word);
// A word of a state's name after a citizenship word: a place, a form of
// «Республика», «Федерация», «Королевство»..., or an abbreviation in capitals.
bool is_state_word(const QString& word);
// «оглы», «кызы» and their kin, which close a Turkic patronymic.
bool is_patronymic_particle(const QString& word);
// A name in Latin letters in Cyrillic by the passport spellings («PETROVA» →
// «Петрова»); empty when a letter is not Latin.
QString latin_to_cyrillic(const QString& word);
// A word the dictionary reads as a place name (Geox) in some reading.
bool is_place_word(const QString& word);
// A make of cars in Cyrillic or Latin letters, in any case form («Шкоды»,
// «Тойота», «Hyundai»): the word after it is a model, not a person.
bool is_car_make(const QString& word);
// A car's model the dictionary reads as a name part or does not know, in
// its case forms, in any letter case: alone, with no name part beside it, it
// is the car («Октавия по объявлению ещё продаётся?», «Продаю Авенсис»).
bool is_car_model(const QString& word);
// A capitalised adjective before a lower-case adjective that agrees with it
// names a body, not a person: «Московского городского суда».
bool agrees_with_next_adjective(const QString& word, const QString& next);
// Whether `word`, ending at `end`, is an adjective of a body's name with its
// second name in brackets after it and the rest in small letters agreeing
// with it, past a blank or a line's break: «Казанским (Приволжским)
// федеральным университетом». Reads a few dozen characters after it only.
bool adjective_before_bracketed_name(const QString& text, qsizetype end, const QString& word);
// The same before a lower-case noun it agrees with: «Судебные расходы»,
// «Государственную пошлину» are a thing, not a surname.
bool agrees_with_next_noun(const QString& word, const QString& next);
// A capitalised adjective that is no name part before a capitalised word it
// agrees with as a noun, its name readings counted: the two make a place's
// or a thing's name («Верхний Ларс», «Старый Оскол»), no person's.
bool names_a_place_with(const QString& adjective, const QString& word);
// Two words, in any case, that name a town after «г.»: an adjective and the
// place or noun it goes with («НИЖНЕМ НОВГОРОДЕ», «Набережных Челнах»).
bool town_of_two_words(const QString& first, const QString& second);
// A capitalised adjective the dictionary knows as no name part beside a word
// that reads only as a given name and agrees with it: a surname of an
// adjective's shape («Рыжая Анна», «Луговую Анну», «Анна Полевая»). A place's
// adjective, an ordinal, a saint's or a ruler's epithet, a place's
// adjective of size or side and a letter's address stay out («Святая Анна»,
// «Пётр Первый», «Верхний Ларс», «Уважаемый Иван»), as does a given name that is a common word too («Белая
// Роза», «Трудовая Слава») or one the dictionary lacks, unless `after_role`
// (a role word stands before the two: «свидетель Крутая Любовь»).
bool adjective_surname_with_name(const QString& adjective, const QString& name, bool after_role = false);
// A word for a pet or another animal in lower case, in any case form
// («собака», «кота», «питомцем»): a capitalised word after it is its name.
bool is_pet_word(const QString& lower);
// The word at [start, end) of `text` names an animal by the word before it
// («собака Найда», «Кот Маруся выпал», «по кличке Граф»), as the finders of
// persons read it there.
bool names_an_animal(const QString& text, qsizetype start, qsizetype end);
// The person at [start, end) of `text` is one a lawyer cites, no party: an
// author of a book with its place and year of print after the name
// («Брагинский М.И. Договорное право. М.: Статут, 2001»), an editor («под
// ред. А.П. Сергеева»), a scholar or a writer by his initials after the word
// of his work («в трудах И.А. Покровского») or the applicant a case of the
// European Court is named after («Бурдов против России»).
bool cited_in_literature(const QString& text, qsizetype start, qsizetype end);
// The one word at [start, end) of `text` ends its line and is no name part,
// and the next line opens with a small word it agrees with as an adjective:
// a body's or a thing's name wrapped («Ответчик: Центральный⏎районный суд»,
// «Федеральная⏎антимонопольная служба»), no surname.
bool adjective_wrapped_before_its_noun(const QString& text, qsizetype start, qsizetype end);
// The one word at [start, end) of `text` is the adjective of a rural or
// urban settlement's or a municipal district's name before its unit words
// («администрацией Горицкого сельского поселения», «Горицкий сельсовет»),
// no surname.
bool before_municipal_unit(const QString& text, qsizetype start, qsizetype end);
// The words at [start, end) of `text` are a place's adjective and the letters
// of a body or a municipal unit it names («Аргаяшская СОШ», «Хасанский МО»
// among the places of an address), no surname and initials.
bool adjective_before_body_abbreviation(const QString& text, qsizetype start, qsizetype end);
// A letter of the Latin script, with or without diacritics («ē», «ı», «ß»).
// Inline: read at every character of a text by the finders of Latin words.
inline bool is_latin_letter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0xc0 && u <= 0x24f && u != 0xd7 && u != 0xf7);
}
// A Latin word in lower case ASCII, each letter with diacritics by its base
// letter or its passport spelling («Bērziņa» → «berzina», «Šulc» → «shulc»);
// empty when a character is no Latin letter.
QString latin_folded(const QString& word);
// name_roles of the Cyrillic reading of a Latin word; empty for any other.
NameRoles latin_name_roles(const QString& word);

// The steps of the above, open for their tests.
namespace names_detail {
// At least one cased letter and no lower-case one.
bool all_upper(const QString& s);
struct Tokens {
    std::vector<QString> words;
    std::vector<QString> initials;
};
Tokens tokens(const QString& text);
// An initial of two letters for a sound of one, without its dot: «Дж».
bool two_letter_initial(const QString& core);
std::vector<QString> drop_common_words(const std::vector<QString>& words, bool patronymic_after = false);
OffsetPair line_bounds(const QString& text, qsizetype pos);
std::vector<Tok> tokens_in(const QString& text, qsizetype a, qsizetype b);
// Whether only blanks stand between two tokens, and one at least unless
// `allow_empty`. Inline: the finders ask of every pair of tokens side by side.
inline bool adjacent(const QString& text, const Tok& left, const Tok& right, bool allow_empty = false)
{
    const qsizetype gap = right.start - left.end;
    if (gap < 0 || (gap == 0 && !allow_empty))
        return false;
    for (qsizetype i = left.end; i < right.start; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u' ' && c != u'\t' && c != u'\u00a0')
            return false;
    }
    return true;
}
bool is_name_tok(const Tok& t);
// The groups are views of `toks`, which must outlive them.
std::vector<std::span<const Tok>> split_groups(const std::vector<Tok>& toks);
std::vector<std::span<const Tok>> split_groups(std::vector<Tok>&&) = delete;
// The tokens of the lines of one text as the person finder read them, in
// text order, up to kMaxTokens in all: a long text is tokenised once for
// the finder and the cutting of known places alike.
struct TextLines {
    // Tokens are kept up to the first cap; past it a line's tokens are read
    // again when asked, but its judgements (a byte a token) are still kept,
    // up to the second.
    static constexpr std::size_t kMaxTokens = std::size_t { 1 } << 19;
    static constexpr std::size_t kMaxJudged = std::size_t { 1 } << 24;
    const QChar* data = nullptr; // the text they were read from
    qsizetype size = -1;
    // A kept line, all of it in one place: a text of one line, as a
    // sentence analysed alone is, keeps one list, not one a field.
    struct Line {
        qsizetype start = 0;
        bool toks_kept = false;
        std::vector<Tok> toks; // empty where the tokens were not kept
        // For each of its tokens whether it can be no part of a name: judged
        // once, for the line's mentions and the known places on it.
        std::vector<char> no_name;
    };
    std::vector<Line> kept; // in text order
    std::size_t count = 0; // tokens kept
    std::size_t judged = 0; // judgements kept
    // Where a common noun opening a sentence was found to be the surname
    // of the given name and patronymic after it, ascending.
    std::vector<qsizetype> noun_surnames;
    // The place among the kept lines of the line that begins at `start`, or -1.
    std::ptrdiff_t at(const QString& text, qsizetype start) const;
    // Whether a noun surname of the same text begins at `start`.
    bool noun_surname_at(const QString& text, qsizetype start) const
    {
        return text.constData() == data && text.size() == size
            && std::binary_search(noun_surnames.begin(), noun_surnames.end(), start);
    }
};
// The tokens of one line of a text, kept while a caller walks the mentions
// on it in text order; `of` reads a new line only when `pos` leaves it, and
// takes it from `lines` when they hold it. It holds a pointer to the text:
// use it for one text only, while that lives.
struct LineTokens {
    const QString* text = nullptr;
    qsizetype start = -1, end = -1;
    std::vector<Tok> toks; // read here for a line `lines` does not hold
    const TextLines* lines = nullptr;
    // The judgement of each of the line's tokens kept with them, or null.
    const std::vector<char>* no_name = nullptr;
    // The line's tokens as `lines` keeps them, read in place, not copied;
    // null where they are `toks`.
    const std::vector<Tok>* held = nullptr;
    const std::vector<Tok>& tokens() const { return held ? *held : toks; }
    const std::vector<Tok>& of(const QString& text, qsizetype pos);
    // Whether the `k`-th of `toks` can be no part of a name: the kept
    // judgement, else judged here once per token of a line that was not kept
    // (a line past the cap of kept tokens is walked as cheaply as a kept one).
    bool no_name_at(std::size_t k);
    std::vector<signed char> judged {}; // by no_name_at, -1 where not judged yet
};
OffsetPair extend(const QString& text, qsizetype a, qsizetype b);
OffsetPair extend(const QString& text, qsizetype a, qsizetype b, LineTokens& line);
std::vector<OffsetPair> refine_person_span(const QString& text, qsizetype start, qsizetype end, LineTokens& line);
// The parts of a double surname after each was changed on its own: a part
// the analyser left as it was takes the change of ending of a changed part
// that ends as it does («Соколову» beside «Микитов» gives «Микитову»).
QStringList follow_parts(const QStringList& before, QStringList after);
// `form`, another form of `reading`, with the «ё» of `written` back where
// the dictionary found the word only as spelt with «е» («Карасёву» read as
// «карасеву» gives «Карасёв», not «Карасев»), in the beginning both share.
// A word the dictionary spells with «ё» keeps its own forms («Пётр»,
// «Петром»).
QString with_written_yo(const QString& form, const Parse& reading, const QString& written);
} // namespace names_detail

} // namespace verdolina::anon
