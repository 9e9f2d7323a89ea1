// The machinery the detectors share: the folded text and what it tells of a
// text read once (words, gates, runs of digits), against the plain answers
// of Qt and of a word-by-word search.
#include "anon/detect_common.h"

#include <QString>
#include <gtest/gtest.h>

using namespace verdolina::anon;
using namespace verdolina::anon::detect;

namespace {

// Every word's places in the text, one search per word.
std::vector<qsizetype> plain_starts(const std::vector<QString>& words, const QString& text)
{
    std::vector<qsizetype> out;
    for (const QString& w : words)
        for (qsizetype at = text.indexOf(w); at >= 0; at = text.indexOf(w, at + 1))
            out.push_back(at);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

// Folding is Qt's for every code unit, however the common letters are folded.
TEST(DetectCommon, FoldedAsQtFoldsEveryUnit)
{
    QString all(0x10000, Qt::Uninitialized);
    for (int u = 0; u < 0x10000; ++u)
        all[u] = QChar(static_cast<char16_t>(u));
    const Folded f(all);
    for (int u = 0; u < 0x10000; ++u)
        ASSERT_EQ(f.folded.at(u), all.at(u).toCaseFolded()) << std::hex << u;
}

// Words found in one reading are those a search for each finds: words that
// share their first letters, one letter long, at the text's end, and second
// letters that meet modulo 64 (0x430 «а» and 0x30 «0»).
TEST(DetectCommon, WordSetFindsWhatASearchForEachFinds)
{
    const std::vector<QString> words
        = { QStringLiteral("паспорт"), QStringLiteral("патент"), QStringLiteral("п0"), QStringLiteral("полис"),
              QStringLiteral("№"), QStringLiteral("рвп"), QStringLiteral("р."), QStringLiteral("а") };
    const WordSet set(words);
    const QString texts[] = {
        QStringLiteral("паспорт патент полис"),
        QStringLiteral("п0 па пат патен патент"),
        QStringLiteral("№ 5, р. 3, рвп"),
        QStringLiteral("рв"),
        QStringLiteral("п"),
        QStringLiteral("ОВД, паспор"),
        QStringLiteral("№"),
        QStringLiteral(""),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(set.starts_in(text), plain_starts(words, text)) << text.toStdString();
        const std::vector<char> found = set.in(text);
        bool any = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(found[i] != 0, text.contains(words[i])) << text.toStdString() << " " << i;
            any = any || text.contains(words[i]);
        }
        EXPECT_EQ(set.any_in(text), any) << text.toStdString();
    }
}

// Groups read along with words ahead of them find what each reading alone
// finds: the groups' places as without them, the words ahead as a word set
// of their own, in the order met, a word that is in both lists in both.
TEST(DetectCommon, GroupsReadWithWordsAheadFindWhatEachAloneFinds)
{
    const std::vector<std::vector<QString>> groups
        = { { QStringLiteral("паспорт"), QStringLiteral("п.") }, { QStringLiteral("ул."), QStringLiteral("а") } };
    const std::vector<QString> ahead
        = { QStringLiteral("тел"), QStringLiteral("паспорт"), QStringLiteral("а"), QStringLiteral("инн") };
    const WordGroups alone(groups);
    const WordGroups joint(groups, ahead);
    const WordSet ahead_alone(ahead);
    for (const QString& text : { QStringLiteral("паспорт, тел. 5, ул. а"), QStringLiteral("инн п. тел паспорт"),
             QStringLiteral("а"), QStringLiteral("") }) {
        std::vector<char> found;
        std::vector<std::size_t> listed, listed_alone;
        const WordGroups::Found both = joint.found_in(text, found, listed);
        const WordGroups::Found one = alone.found_in(text);
        for (std::size_t g = 0; g < groups.size(); ++g)
            EXPECT_EQ(both.of(g), one.of(g)) << text.toStdString() << " " << g;
        EXPECT_EQ(found, ahead_alone.in(text, &listed_alone)) << text.toStdString();
        EXPECT_EQ(listed, listed_alone) << text.toStdString();
    }
}

// A gate opens where one of its words stands, in the folded text or as
// written; a run of digits counts the digits of any script.
TEST(DetectCommon, GatesAndDigitRuns)
{
    detectors();
    const MayMatch phone_word = any_word({ u"тел" });
    const MayMatch label = any_written({ u"ИНН", u"КПП" });
    const std::pair<const char*, std::pair<bool, bool>> rows[] = {
        { "ТЕЛ. 123", { true, false } },
        { "инн 7707083893", { false, false } },
        { "ИНН 7707083893", { false, true } },
        { "кпп, Тел", { true, false } },
        { "КПП", { false, true } },
        { "", { false, false } },
    };
    for (const auto& [text, open] : rows) {
        const QString t = QString::fromUtf8(text); // a Folded refers to its text
        const Folded f(t);
        EXPECT_EQ(phone_word(f), open.first) << text;
        EXPECT_EQ(label(f), open.second) << text;
    }
    const MayMatch six = digit_run(6);
    const std::pair<QString, bool> runs[] = {
        { QStringLiteral("№ 123456"), true },
        { QStringLiteral("№ 12345, 6"), false },
        { QString::fromUtf16(u"١٢٣٤٥٦"), true },
        { QString::fromUtf16(u"12\U0001D7CE\U0001D7CF"), true },
        { QString::fromUtf16(u"²³⁴⁵⁶⁷"), false },
    };
    for (const auto& [text, run] : runs)
        EXPECT_EQ(six(Folded(text)), run) << text.toStdString();
}

// Detectors 23 and 25 begun only in their windows find what their scans of
// the whole text find: the papers by every branch, their words inside other
// words, in capitals, runs of letters a skipping branch passes over whole,
// and series of every length before «№».
TEST(DetectCommon, DocumentWindowsFindWhatAWholeScanFinds)
{
    const QStringList texts = {
        QStringLiteral("Полис ОСАГО серии ХХХ № 0123456789 выдан; полисом № АТ66-0248113/23."),
        QStringLiteral("Свидетельство о рождении I-СТ № 123456, св-во № 1462 о регистрации по месту жительства."),
        QStringLiteral("Медицинская карта № 14-3321, карта амбулаторного больного № 1234, история болезни № 4521/24."),
        QStringLiteral(
            "Номер квалификационного аттестата 52-12-0871; в государственном реестре экспертов-техников 6812."),
        QStringLiteral("Регистрационный номер 12345 в сводном государственном реестре арбитражных управляющих."),
        QStringLiteral("Парковочное разрешение № 78-0041837, свидетельство № 1462 о регистрации по месту пребывания."),
        QStringLiteral("Диплом о среднем профессиональном образовании серия 117724 № 1234567, вкладыш ВТ-I № 1234567."),
        QStringLiteral("Трудовая книжка ТК-IV № 1234567, военный билет АВ № 1234567, ВНЖ 82 № 1234567."),
        QStringLiteral("Паспорт транспортного средства 77 УН 123456, СТС 99 27 481536, ЭПТС 164301012345678."),
        QStringLiteral(
            "Лист нетрудоспособности № 910012345678, удостоверение личности 123456789, патент 77 № 1234567890."),
        QStringLiteral(
            "Акт освидетельствования № 123456; мегаполис № 1234567890; видеокарта амбулаторного больного № 12."),
        QStringLiteral(
            "БЛАНКПОЛИС № 12345678901, полисполис 1234567890, переаттестата 52-12-0871, Томск ОМС 1234567890123456."),
        QStringLiteral(
            "бланк\nсвидетельства\n\n№ 123456 удостоверенияпаспорт 4510 123456 патентвид на жительство 82 1234567"),
        QStringLiteral(
            "№ 1, III-АН № 604219, I-СТ№123456, XIII-ЖЕ\u00a0№ 123456, ІХ-АБ №1234567, IIIII-АБ № 123456 II-АБ №"),
        QStringLiteral(
            "серии\nIII-КБ\n№ 517347, XIII-КБ        \r\n        № 517348, III-КБ  № 517349 IV-АБ\n\n№ 123456"),
        QStringLiteral("членская книжка № 318, охотничий билет 77 № 0451289, картаRUD 0000 0077 8541 0, "
                       "зачётная книжка 21 04 73, справки формы 095/у №№ 1247 и РОХа № 17854236"),
    };
    for (const int number : { 23, 25 }) {
        SCOPED_TRACE(number);
        const Det& det = detectors().at(static_cast<std::size_t>(number));
        ASSERT_TRUE(det.windows);
        const auto spans = [&det](const QString& text, bool windowed) {
            const verdolina::util::Regex& re = det.regex.on(true);
            std::vector<std::pair<qsizetype, qsizetype>> out;
            const auto take = [&out](verdolina::util::RegexMatch&& m) { out.emplace_back(m.start(), m.end()); };
            if (windowed)
                for_each_match_in(text, re, det.windows(Folded(text), true), take);
            else
                re.for_each_match(text, take);
            return out;
        };
        QString all;
        std::size_t found = 0;
        for (const QString& t : texts) {
            const auto whole = spans(t, false);
            EXPECT_EQ(spans(t, true), whole) << t.toStdString();
            found += whole.size();
            all += t + u' ';
        }
        EXPECT_EQ(spans(all, true), spans(all, false));
        EXPECT_GE(found, 4u);
    }
}

// A firm's form tried only at the starts of words that may open it finds
// what the pattern's own search along the text finds: every kind of form, in
// capitals and small letters, a sender's name after its words, a form right
// after a digit, an underscore or a character outside the basic plane, and
// firms one after another.
TEST(DetectCommon, FirmsBegunAtWordStartsAsTheSearchFinds)
{
    const QStringList texts = {
        QStringLiteral("ООО «Ромашка», АО «Вектор-М» и ПАО «Северный ветер»; ИП Петров П.П."),
        QStringLiteral("Обществом с ограниченной ответственностью «Альфа» и ОБЩЕСТВО С ОГРАНИЧЕННОЙ "
                       "ОТВЕТСТВЕННОСТЬЮ «БЕТА»; акционерного общества\n«Гамма»"),
        QStringLiteral("SMS с номера \"Dolg-Stop\" и отправитель «FinCollect», от имени 'Ко-Мани'"),
        QStringLiteral("1ООО «Один», _АО «Два», 😀ООО «Три», 𝐀ООО «Четыре», «ООО «Пять»»"),
        QStringLiteral("товарищество собственников жилья «Дом», садоводческое некоммерческое товарищество "
                       "«Сад», фонду «Наследие», коллегия адвокатов «Защита», ЧУЗ «Клиника»"),
        QStringLiteral("полное наименование: ООО <<Рога и копыта>>, ООО 'Север'ООО \"Юг\" ООО «Запад» «Восток»»"),
    };
    for (const QString& text : texts) {
        const auto searched = org_re().find_all(text);
        const auto begun = org_matches(text);
        ASSERT_EQ(begun.size(), searched.size()) << text.toStdString();
        EXPECT_FALSE(searched.empty());
        for (std::size_t k = 0; k < searched.size(); ++k) {
            EXPECT_EQ(begun[k].start(), searched[k].start()) << text.toStdString();
            EXPECT_EQ(begun[k].end(), searched[k].end()) << text.toStdString();
        }
    }
}
