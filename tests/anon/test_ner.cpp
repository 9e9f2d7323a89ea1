#include "anon/ner.h"

#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "anon/morph.h"

using namespace verdolina::anon;

namespace {

// A tagger that reports each chunk it is given as one entity over the whole
// chunk, so the chunks can be read back from the result.
class ChunkEcho : public NerTagger {
public:
    std::vector<NerEntity> tag(const QString& chunk) const override { return {{0, chunk.size(), "LOC"}}; }
};

std::vector<std::pair<qsizetype, qsizetype>> chunks_of(const QString& text)
{
    NamedEntityRecognizer r([] { return std::make_shared<const ChunkEcho>(); });
    std::vector<std::pair<qsizetype, qsizetype>> out;
    for (const NerSpan& s : r.extract(text))
        out.emplace_back(s.start, s.end);
    return out;
}

QString with_line_feed_at(qsizetype size, qsizetype at)
{
    QString t(size, QLatin1Char('a'));
    if (at >= 0)
        t[at] = QLatin1Char('\n');
    return t;
}

using Chunks = std::vector<std::pair<qsizetype, qsizetype>>;

}  // namespace

TEST(Ner, ChunksEndAfterALineFeedInTheirSecondHalf)
{
    EXPECT_EQ(chunks_of(with_line_feed_at(20000, 100)), (Chunks{{0, 20000}}));
    EXPECT_EQ(chunks_of(with_line_feed_at(20001, 15000)), (Chunks{{0, 15001}, {15001, 20001}}));
    EXPECT_EQ(chunks_of(with_line_feed_at(20001, 10000)), (Chunks{{0, 20000}, {20000, 20001}}));
    EXPECT_EQ(chunks_of(with_line_feed_at(20001, 10001)), (Chunks{{0, 10002}, {10002, 20001}}));
    EXPECT_EQ(chunks_of(with_line_feed_at(20001, -1)), (Chunks{{0, 20000}, {20000, 20001}}));
    // In a later chunk the half is counted from that chunk's start: a line
    // feed at 25000 lies within 10000 of the second chunk's start (20000).
    QString t = with_line_feed_at(45000, 25000);
    t[35000] = QLatin1Char('\n');
    EXPECT_EQ(chunks_of(t), (Chunks{{0, 20000}, {20000, 35001}, {35001, 45000}}));
    EXPECT_TRUE(chunks_of(QString()).empty());
}

TEST(Ner, SpansOfLaterChunksPointIntoTheWholeText)
{
    const QString filler = QString(19990, QLatin1Char(' ')) + QLatin1Char('\n');
    const QString text = filler + u"Ответчик Петров Иван Сергеевич не явился. ООО «Ромашка» в г. Казани."_qs;
    const std::vector<NerSpan> spans = extract(text);
    ASSERT_FALSE(spans.empty());
    bool person = false;
    for (const NerSpan& s : spans) {
        EXPECT_EQ(s.text, text.mid(s.start, s.end - s.start));
        EXPECT_GE(s.start, filler.size());
        person = person || (s.type == u"PER" && s.text == u"Петров Иван Сергеевич"_qs);
    }
    EXPECT_TRUE(person);
}

TEST(Ner, TheSelfTestSentenceHasAPerson)
{
    const QString text = u"Иванов Иван Петрович работает в ООО «Ромашка» в Москве."_qs;
    const std::vector<NerSpan> spans = extract(text);
    std::vector<QString> seen;
    for (const NerSpan& s : spans)
        seen.push_back(s.type + u':' + s.text);
    EXPECT_EQ(seen, (std::vector<QString>{u"PER:Иванов Иван Петрович"_qs, u"ORG:ООО «Ромашка»"_qs, u"LOC:Москве"_qs}));
    EXPECT_TRUE(extract(QString()).empty());
}

TEST(Ner, RecognisesTheShapesOfCaseFiles)
{
    struct Case {
        const char* text;
        std::vector<QString> expected;  // "TYPE:text" in text order
    };
    const Case cases[] = {
        // A lone surname inside a sentence, and one in the genitive.
        {"Взыскать с Сидорова в пользу истца 100 000 руб.", {u"PER:Сидорова"_qs}},
        // Given name and surname, initials before the surname.
        {"Договор подписали Мария Шнайдер и Е.А. Козлова.", {u"PER:Мария Шнайдер"_qs, u"PER:Е.А. Козлова"_qs}},
        // Capitalised role and contract words are nobody.
        {"Заказчик обязуется принять и оплатить услуги Исполнителя.", {}},
        {"Надежда на мирное урегулирование спора сохраняется.", {}},
        // A street named after a person is an address, not a person.
        {"Адрес: г. Самара, ул. Гагарина, д. 41.", {u"LOC:г. Самара"_qs}},
        // A legal form written out and declined, with its quoted name.
        {"Обществом с ограниченной ответственностью «Альфа-Строй» получена претензия.",
         {u"ORG:Обществом с ограниченной ответственностью «Альфа-Строй»"_qs}},
        // A legal form with an unquoted name; regions and districts.
        {"Кредит выдан ПАО Сбербанк в Одинцовском районе Московской области.",
         {u"ORG:ПАО Сбербанк"_qs, u"LOC:Одинцовском районе"_qs, u"LOC:Московской области"_qs}},
        // A word marked as an organisation; a country.
        {"Поставки Газпрома в Республику Беларусь.", {u"ORG:Газпрома"_qs, u"LOC:Республику Беларусь"_qs}},
        // Not after a street's type word, nor cut short with a dot.
        {"Офис на ул. Газпрома закрыт.", {}},
        {"Исп. Петрова А.А.", {u"PER:Петрова А.А."_qs}},
    };
    for (const Case& c : cases) {
        std::vector<QString> seen;
        for (const NerSpan& s : extract(QString::fromUtf8(c.text)))
            seen.push_back(s.type + u':' + s.text);
        EXPECT_EQ(seen, c.expected) << c.text;
    }
}

TEST(Ner, AFailedLoadIsRetriedAndNothingIsKept)
{
    std::atomic<int> attempts{0};
    bool available = false;
    NamedEntityRecognizer r([&]() -> std::shared_ptr<const NerTagger> {
        ++attempts;
        if (!available)
            throw MorphError(u"Не найден морфологический словарь."_qs);
        return std::make_shared<const ChunkEcho>();
    });
    EXPECT_THROW(r.extract(u"текст"_qs), MorphError);
    EXPECT_THROW(r.extract(QString()), MorphError);  // even an empty text loads
    EXPECT_EQ(attempts, 2);
    available = true;
    EXPECT_EQ(r.extract(u"текст"_qs).size(), 1u);
    EXPECT_EQ(r.extract(u"текст"_qs).size(), 1u);
    EXPECT_EQ(attempts, 3);
    EXPECT_THROW(r.extract(u"текст"_qs, 0), std::invalid_argument);
}

TEST(Ner, ConcurrentCallersLoadOnceAndAgree)
{
    std::atomic<int> loads{0};
    NamedEntityRecognizer r([&] {
        ++loads;
        return make_rule_tagger();
    });
    const QString text = u"Истец Петрова М.С. обратилась в суд г. Казани с иском к ООО «Вектор»."_qs;
    std::vector<std::vector<NerSpan>> got(4);
    std::vector<std::thread> threads;
    for (auto& g : got)
        threads.emplace_back([&] { g = r.extract(text); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(loads, 1);
    for (const auto& g : got)
        EXPECT_EQ(g, got[0]);
    EXPECT_EQ(got[0].size(), 3u);
}
