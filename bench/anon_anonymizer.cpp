// Speed of the anonymizer on a long case document against dictionaries of
// 0, 200 and 1000 entries, on 5 MB (UTF-8) of it at once and sentence by
// sentence, and of leak control on 100 KB of text. "MB/s" counts megabytes
// (10^6 bytes) of the text in UTF-8.
//
// The recogniser is left out (a recogniser that finds nothing) except in one
// case: its cost is the recogniser's, not the anonymizer's. Everything else
// of an analysis runs:
// the detectors, the rule-based person finder, registration in the
// dictionary, the search for the dictionary's values and rendering.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <random>

#include "anon/anonymizer.h"
#include "anon/leaks.h"
#include "anon/names.h"

using namespace verdolina::anon;

namespace {

const QStringList kSurnames = {
    QStringLiteral("Иванов"),   QStringLiteral("Петров"),   QStringLiteral("Сидоров"),  QStringLiteral("Смирнов"),
    QStringLiteral("Кузнецов"), QStringLiteral("Попов"),    QStringLiteral("Васильев"), QStringLiteral("Соколов"),
    QStringLiteral("Михайлов"), QStringLiteral("Новиков"),  QStringLiteral("Фёдоров"),  QStringLiteral("Морозов"),
    QStringLiteral("Волков"),   QStringLiteral("Алексеев"), QStringLiteral("Лебедев"),  QStringLiteral("Семёнов"),
    QStringLiteral("Егоров"),   QStringLiteral("Павлов"),   QStringLiteral("Козлов"),   QStringLiteral("Степанов"),
};
const QStringList kNames = {
    QStringLiteral("Иван"),  QStringLiteral("Пётр"),  QStringLiteral("Сергей"), QStringLiteral("Алексей"),
    QStringLiteral("Андрей"), QStringLiteral("Дмитрий"), QStringLiteral("Михаил"), QStringLiteral("Николай"),
};
const QStringList kPatronymics = {
    QStringLiteral("Иванович"), QStringLiteral("Петрович"), QStringLiteral("Сергеевич"),
    QStringLiteral("Андреевич"), QStringLiteral("Николаевич"),
};
const QStringList kOrgWords = {
    QStringLiteral("Ромашка"), QStringLiteral("Вектор"), QStringLiteral("Гранит"), QStringLiteral("Север"),
    QStringLiteral("Альянс"),  QStringLiteral("Импульс"), QStringLiteral("Меридиан"), QStringLiteral("Сфера"),
};

QString person(int i)
{
    return kSurnames[i % kSurnames.size()] + u' ' + kNames[(i / kSurnames.size()) % kNames.size()] + u' ' +
           kPatronymics[(i / (kSurnames.size() * kNames.size())) % kPatronymics.size()];
}

QString org(int i)
{
    return QStringLiteral("ООО «%1-%2»").arg(kOrgWords[i % kOrgWords.size()]).arg(i);
}

// A ten-digit taxpayer number with its check digit.
QString inn(int i)
{
    static const int w[9] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    QString d = QStringLiteral("77%1").arg(100000 + i * 37 % 900000, 7, 10, QChar(u'0')).left(9);
    int sum = 0;
    for (int k = 0; k < 9; ++k)
        sum += (d[k].unicode() - u'0') * w[k];
    return d + QString::number(sum % 11 % 10);
}

QString phone(int i) { return QStringLiteral("+7 916 %1-%2-%3").arg(100 + i % 900).arg(10 + i % 90).arg(10 + i / 90 % 90); }

// A dictionary of n entries: persons, organisations, taxpayer numbers and
// telephone numbers in turn.
void fill(AnonStore& store, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0: {
            const QString p = person(i / 4);
            store.get_or_add_person(p, parse_person(p));
            break;
        }
        case 1:
            store.get_or_add(QStringLiteral("ОРГ"), org(i / 4));
            break;
        case 2:
            store.get_or_add(QStringLiteral("ИНН"), inn(i / 4));
            break;
        default:
            store.get_or_add(QStringLiteral("ТЕЛ"), phone(i / 4));
        }
    }
}

// About `chars` characters of claim-like paragraphs naming persons,
// organisations and their requisites, some of them in the dictionary.
QString document(qsizetype chars)
{
    std::mt19937 rng(7);
    QString out;
    int k = 0;
    while (out.size() < chars) {
        const int i = static_cast<int>(rng() % 400);
        out += QStringLiteral("%1. Между %2 (ИНН %3) и гражданином %4 заключён договор поставки. "
                              "Поставщик обязался передать товар в срок, указанный в спецификации, а покупатель "
                              "принять его и оплатить. Телефон для связи %5, адрес: г. Москва, ул. Ленина, д. %6.\n"
                              "Претензия, направленная покупателю, оставлена без ответа; задолженность составляет "
                              "%7 рублей. Представитель %8 пояснил, что оплата будет произведена позднее.\n\n")
                   .arg(++k)
                   .arg(org(i), inn(i), person(i), phone(i))
                   .arg(1 + i % 90)
                   .arg(10000 + i * 13)
                   .arg(person(i + 1));
    }
    return out.left(chars);
}

std::vector<NerSpan> no_entities(const QString&) { return {}; }

double utf8_megabytes(const QString& text) { return static_cast<double>(text.toUtf8().size()) / 1e6; }

// The document cut to 5 MB in UTF-8.
const QString& five_megabytes()
{
    static const QString text = [] {
        QString t = document(3'000'000);
        qsizetype bytes = 0, cut = 0;
        for (; cut < t.size() && bytes < 5'000'000; ++cut)
            bytes += t.at(cut).unicode() < 0x80 ? 1 : t.at(cut).unicode() < 0x800 ? 2 : 3;
        t.truncate(cut);
        return t;
    }();
    return text;
}

// The text cut after every ". " and every line feed.
QStringList sentences_of(const QString& text)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool end = text.at(i) == u'\n' || (text.at(i) == u' ' && i > 0 && text.at(i - 1) == u'.');
        if (end) {
            out.push_back(text.mid(from, i + 1 - from));
            from = i + 1;
        }
    }
    if (from < text.size())
        out.push_back(text.mid(from));
    return out;
}

void BM_Analyze(benchmark::State& state)
{
    const QString text = document(150000);
    AnonStore store(1);
    fill(store, static_cast<int>(state.range(0)));
    Anonymizer anon(store, {.ner = no_entities});
    anon.analyze(text, {.save = false});  // the document's own values join the dictionary once
    for (auto _ : state)
        benchmark::DoNotOptimize(anon.analyze(text, {.save = false}));
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(text.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(store.entities().size());
}
BENCHMARK(BM_Analyze)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// `text` at once against a dictionary of `entries` more.
void at_once(benchmark::State& state, const QString& text, int entries)
{
    AnonStore store(1);
    fill(store, entries);
    Anonymizer anon(store, {.ner = no_entities});
    anon.analyze(text, {.save = false});
    for (auto _ : state)
        benchmark::DoNotOptimize(anon.analyze(text, {.save = false}));
    state.counters["MB/s"] = benchmark::Counter(utf8_megabytes(text) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(store.entities().size());
}

// 5 MB at once: the time must not grow with the dictionary.
void BM_AnalyzeFiveMegabytes(benchmark::State& state)
{
    at_once(state, five_megabytes(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_AnalyzeFiveMegabytes)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// One analysis per sentence of `text`, as the chat and the short entries
// call it, against a dictionary of `entries` more.
void sentence_by_sentence(benchmark::State& state, const QString& text, int entries)
{
    const QStringList parts = sentences_of(text);
    AnonStore store(1);
    fill(store, entries);
    Anonymizer anon(store, {.ner = no_entities});
    for (const QString& s : parts)
        anon.analyze(s, {.save = false});
    for (auto _ : state)
        for (const QString& s : parts)
            benchmark::DoNotOptimize(anon.analyze(s, {.save = false}));
    state.counters["MB/s"] = benchmark::Counter(utf8_megabytes(text) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["sentences"] = static_cast<double>(parts.size());
    state.counters["entries"] = static_cast<double>(store.entities().size());
}

// The same 5 MB, one analysis per sentence.
void BM_AnalyzeSentenceBySentence(benchmark::State& state)
{
    sentence_by_sentence(state, five_megabytes(), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_AnalyzeSentenceBySentence)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the offline recogniser, whose cost adds to the analysis.
void BM_AnalyzeWithRecogniser(benchmark::State& state)
{
    const QString text = document(150000);
    AnonStore store(1);
    fill(store, static_cast<int>(state.range(0)));
    Anonymizer anon(store);
    anon.analyze(text, {.save = false});
    for (auto _ : state)
        benchmark::DoNotOptimize(anon.analyze(text, {.save = false}));
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(text.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzeWithRecogniser)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first analysis with a fresh dictionary object: every value's forms
// are made and compiled for the first time.
void BM_AnalyzeFreshDictionary(benchmark::State& state)
{
    const QString text = document(150000);
    for (auto _ : state) {
        state.PauseTiming();
        AnonStore store(1);
        fill(store, static_cast<int>(state.range(0)));
        Anonymizer anon(store, {.ner = no_entities});
        state.ResumeTiming();
        benchmark::DoNotOptimize(anon.analyze(text, {.save = false}));
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(text.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzeFreshDictionary)->Arg(0)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Dense legal text: sentences of claims, decisions and contracts with a
// person, an address or a requisite about every 130 bytes, as court
// documents and contracts hold them; names in every grammatical case.
QString dense_document(qsizetype bytes)
{
    static const QStringList streets = {
        QStringLiteral("ул. Ленина"), QStringLiteral("ул. Садовая"), QStringLiteral("пр-кт Мира"),
        QStringLiteral("ул. Гагарина"), QStringLiteral("пер. Тихий"), QStringLiteral("Каширское ш."),
        QStringLiteral("ул. Максима Горького"), QStringLiteral("наб. реки Фонтанки"),
    };
    static const QStringList towns = {
        QStringLiteral("г. Москва"), QStringLiteral("г. Казань"), QStringLiteral("г. Томск"),
        QStringLiteral("г. Самара"), QStringLiteral("г. Санкт-Петербург"), QStringLiteral("г. Ростов-на-Дону"),
    };
    std::vector<PersonName> people;
    for (int i = 0; i < 160; ++i)
        people.push_back(parse_person(person(i * 7)).front());
    std::mt19937 rng(11);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto in_case = [&](const char* c) {
        return inflect_person(people[static_cast<std::size_t>(pick(static_cast<int>(people.size())))],
                              QString::fromLatin1(c));
    };
    const auto initials = [&]() {
        const PersonName& p = people[static_cast<std::size_t>(pick(static_cast<int>(people.size())))];
        return *p.surname + u' ' + p.n_init().value_or(QString()) + u'.' + p.p_init().value_or(QString()) + u'.';
    };
    const auto address = [&]() {
        return QStringLiteral("%1, %2, д. %3, кв. %4")
            .arg(towns[pick(static_cast<int>(towns.size()))], streets[pick(static_cast<int>(streets.size()))])
            .arg(1 + pick(120))
            .arg(1 + pick(300));
    };
    const auto date = [&]() {
        return QStringLiteral("%1.%2.%3").arg(1 + pick(28), 2, 10, QChar(u'0')).arg(1 + pick(12), 2, 10, QChar(u'0'))
            .arg(2015 + pick(10));
    };
    QString out;
    qsizetype size = 0;
    while (size < bytes) {
        const int i = pick(400);
        QString s;
        switch (pick(10)) {
        case 0: s = QStringLiteral("Истец %1 обратился в суд с иском к %2 о взыскании долга по договору займа от %3. ")
                    .arg(in_case("nomn"), in_case("datv"), date()); break;
        case 1: s = QStringLiteral("Ответчик зарегистрирован по адресу: %1, в заседание не явился. ").arg(address()); break;
        case 2: s = QStringLiteral("Представитель истца %1 (ИНН %2) требования поддержал в полном объёме. ")
                    .arg(initials(), inn(i)); break;
        case 3: s = QStringLiteral("Денежные средства перечислены на расчётный счёт 40702810%1 в банке, БИК 044525%2. ")
                    .arg(100000000000LL + i * 7919LL).arg(100 + i % 900); break;
        case 4: s = QStringLiteral("Копию решения направить %1 по адресу %2. ").arg(in_case("datv"), address()); break;
        case 5: s = QStringLiteral("Договор подписан %1 и генеральным директором %2 %3. ")
                    .arg(in_case("ablt"), org(i), initials()); break;
        case 6: s = QStringLiteral("Свидетель %1 пояснил, что телефон %2 принадлежит ответчику. ")
                    .arg(initials(), phone(i)); break;
        case 7: s = QStringLiteral("Паспорт серии 45 %1 № %2 выдан отделом УФМС %3. ")
                    .arg(10 + i % 90).arg(100000 + i * 977 % 900000).arg(date()); break;
        case 8: s = QStringLiteral("Суд взыскал с %1 в пользу %2 неустойку в размере %3 рублей.\n")
                    .arg(in_case("gent"), in_case("gent")).arg(1000 + i * 37); break;
        default: s = QStringLiteral("Автомобиль %1 с г/н А%2ВС77 передан %3 на хранение. ")
                    .arg(i % 2 ? QStringLiteral("Киа Рио") : QStringLiteral("Лада Веста")).arg(100 + i % 900)
                    .arg(in_case("datv")); break;
        }
        out += s;
        size += s.toUtf8().size();
    }
    return out;
}

const QString& dense_five_megabytes()
{
    static const QString text = dense_document(5'000'000);
    return text;
}

// Dense text at once; the median of the repetitions is the figure.
void BM_AnalyzeDense(benchmark::State& state)
{
    at_once(state, dense_five_megabytes(), 0);
}
BENCHMARK(BM_AnalyzeDense)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Dense text sentence by sentence.
void BM_AnalyzeDenseSentenceBySentence(benchmark::State& state)
{
    sentence_by_sentence(state, dense_five_megabytes(), 0);
}
BENCHMARK(BM_AnalyzeDenseSentenceBySentence)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Dense text sentence by sentence into a new dictionary, as a case's first
// documents and chat go: the values of each sentence join the dictionary as
// they come, so its forms change between most analyses.
void BM_AnalyzeDenseSentenceBySentenceNewDictionary(benchmark::State& state)
{
    const QStringList parts = sentences_of(dense_five_megabytes());
    std::size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AnonStore store(1);
        Anonymizer anon(store, {.ner = no_entities});
        state.ResumeTiming();
        for (const QString& s : parts)
            benchmark::DoNotOptimize(anon.analyze(s, {.save = false}));
        entries = store.entities().size();
    }
    state.counters["MB/s"] = benchmark::Counter(utf8_megabytes(dense_five_megabytes()) *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_AnalyzeDenseSentenceBySentenceNewDictionary)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Leak control on 100 KB (UTF-8) of anonymised text.
void BM_FindLeaks(benchmark::State& state)
{
    AnonStore store(1);
    Anonymizer anon(store, {.ner = no_entities});
    QString text = anon.analyze(document(80000), {.save = false}).text;
    while (text.toUtf8().size() < 100 * 1024)
        text += text;
    qsizetype bytes = 0;
    qsizetype cut = 0;
    for (; cut < text.size(); ++cut) {
        const char16_t c = text.at(cut).unicode();
        bytes += c < 0x80 ? 1 : c < 0x800 || QChar::isSurrogate(c) ? 2 : 3;
        if (bytes > 100 * 1024)
            break;
    }
    text.truncate(cut);
    for (auto _ : state)
        benchmark::DoNotOptimize(find_leaks(text));
}
BENCHMARK(BM_FindLeaks)->Unit(benchmark::kMillisecond);

}  // namespace
