#include "util/russian.h"

#include "util/text.h"

namespace verdolina::util {

CountForm count_form(std::int64_t n)
{
    // The magnitude in unsigned arithmetic: the lowest value has no positive
    // counterpart in std::int64_t.
    const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const std::uint64_t last = m % 10, last_two = m % 100;
    if (last_two >= 11 && last_two <= 14)
        return CountForm::Many;
    if (last == 1)
        return CountForm::One;
    if (last >= 2 && last <= 4)
        return CountForm::Few;
    return CountForm::Many;
}

QString agree(std::int64_t n, const QString& one, const QString& few, const QString& many)
{
    switch (count_form(n)) {
    case CountForm::One:
        return one;
    case CountForm::Few:
        return few;
    case CountForm::Many:
        break;
    }
    return many;
}

QString counted(std::int64_t n, const QString& one, const QString& few, const QString& many)
{
    return QString::number(n) + u' ' + agree(n, one, few, many);
}

namespace {

// The first run of letters of `name`, lower-cased: quotes, numbers and
// punctuation before it are skipped.
QString first_word(const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && !name.at(start).isLetter())
        ++start;
    qsizetype end = start;
    while (end < name.size() && (name.at(end).isLetter() || name.at(end) == u'-'))
        ++end;
    return lower(name.mid(start, end - start));
}

} // namespace

Gender gender_of(const QString& name)
{
    const QString w = first_word(name);
    if (w.isEmpty())
        return Gender::Masculine;
    // Adjectives first, by their endings: -ые/-ие plural («Письменные»),
    // -ая/-яя feminine, -ое/-ее neuter, -ый/-ий/-ой masculine. A noun in
    // -ие («Заключение», «Соглашение») is neuter, and adjectives in -ие are
    // rare at the head of a name, so -ие is read as the noun.
    if (w.endsWith(u"ые"))
        return Gender::Plural;
    if (w.endsWith(u"ая") || w.endsWith(u"яя"))
        return Gender::Feminine;
    if (w.endsWith(u"ое") || w.endsWith(u"ее"))
        return Gender::Neuter;
    // The plural of nouns in -ние («Возражения», «Пояснения»); a feminine
    // noun in -ния is all but unknown among the names of documents.
    if (w.endsWith(u"ния"))
        return Gender::Plural;
    const QChar last = w.back();
    if (last == u'а' || last == u'я')
        return Gender::Feminine;
    if (last == u'о' || last == u'е' || last == u'ё')
        return Gender::Neuter;
    if (last == u'ы' || last == u'и')
        return Gender::Plural;
    if (last == u'ь') {
        // Feminine: -ость/-есть («Доверенность»), -пись («Опись»), a
        // hushing consonant before it («Речь»); other nouns in -ь at the
        // head of a name («Календарь», «Табель») are masculine.
        if (w.endsWith(u"ость") || w.endsWith(u"есть") || w.endsWith(u"пись"))
            return Gender::Feminine;
        const QChar before = w.size() > 1 ? w.at(w.size() - 2) : QChar();
        if (before == u'ж' || before == u'ш' || before == u'ч' || before == u'щ')
            return Gender::Feminine;
    }
    return Gender::Masculine;
}

QString by_gender(
    Gender g, const QString& masculine, const QString& feminine, const QString& neuter, const QString& plural)
{
    switch (g) {
    case Gender::Feminine:
        return feminine;
    case Gender::Neuter:
        return neuter;
    case Gender::Plural:
        return plural;
    case Gender::Masculine:
        break;
    }
    return masculine;
}

} // namespace verdolina::util
