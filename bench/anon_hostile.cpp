// Hostile texts through the whole analysis, each at 0.25, 1 and 4 MB of
// UTF-8 (10^6 bytes): a unit repeated, such as a list of persons with their
// passports, runs of capitals, initials, digits with separators or address
// words, and lines of 4 MB with no break (of full names, of firms, of
// addresses, of a whole claim). The 1 and 4 MB texts are the 0.25 MB one
// repeated 4 and 16 times. The counters are milliseconds
// per MB at each size and their ratio at 4 MB to that at 0.25 MB; a ratio
// above 1.5 means some step of the analysis does more work at a place the
// longer the text is. Each size is timed on a fresh dictionary, the best of
// three rounds over the sizes. Every text runs as bench/anon_anonymizer runs
// the analysis (no recogniser), and again with the offline recogniser.
#include "anon/anonymizer.h"
#include "bench_support.h"

#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

std::vector<NerSpan> no_entities(const QString&)
{
    return {};
}

// `unit` repeated to at least `bytes` of UTF-8.
QString repeated_to(const QString& unit, qsizetype bytes)
{
    const qsizetype unit_bytes = unit.toUtf8().size();
    return unit.repeated((bytes + unit_bytes - 1) / unit_bytes);
}

constexpr int kRounds = 3;

// One analysis of `text` on a fresh dictionary, in milliseconds per MB.
double ms_per_mb(const QString& text, bool recogniser)
{
    AnonStore store(1);
    Anonymizer anon(store, recogniser ? AnonymizerOptions {} : AnonymizerOptions { .ner = no_entities });
    const double seconds = bench::seconds_of([&] { benchmark::DoNotOptimize(anon.analyze(text, { .save = false })); });
    return 1000 * seconds / (static_cast<double>(text.toUtf8().size()) / 1e6);
}

void hostile(benchmark::State& state, const QString& unit, bool recogniser)
{
    // The dictionaries and the recogniser load on the first analysis, not in a timed one.
    static const bool loaded = [] {
        AnonStore store(1);
        Anonymizer(store).analyze(QStringLiteral("Иванов Иван Иванович, г. Москва"), { .save = false });
        return true;
    }();
    (void)loaded;
    // The larger texts are the smallest repeated exactly: each MB of them
    // then holds as many values as of the smallest, and only the length of
    // the text differs.
    const QString smallest = repeated_to(unit, 250'000);
    const QString texts[] = { smallest, smallest.repeated(4), smallest.repeated(16) };
    for (auto _ : state) {
        // Rounds over the three sizes, the best of each kept: the load of a
        // shared machine then weighs on every size alike.
        double best[3];
        std::fill(std::begin(best), std::end(best), std::numeric_limits<double>::infinity());
        for (int round = 0; round < kRounds; ++round)
            for (int k = 0; k < 3; ++k)
                best[k] = std::min(best[k], ms_per_mb(texts[k], recogniser));
        state.counters["ms/MB 0.25MB"] = best[0];
        state.counters["ms/MB 1MB"] = best[1];
        state.counters["ms/MB 4MB"] = best[2];
        state.counters["4MB/0.25MB"] = best[2] / best[0];
    }
}

int register_hostile_texts()
{
    const std::pair<const char*, QString> texts[] = {
        { "passport_lines",
            QStringLiteral(
                "Петров Пётр Петрович паспорт 4510 123456 выдан ОВД Тверского района г. Москвы 12.03.2010\n") },
        { "passport_issued", QStringLiteral("паспорт 4510 123456 выдан ") },
        { "surname_initials_caps", QStringLiteral("ИВАНОВ И.И. ") },
        { "capital_words", QStringLiteral("ИВАНОВ ПЕТРОВ СИДОРОВ ") },
        { "capital_letters", QStringLiteral("АБВГДЕЖЗИКЛМНОП") },
        { "initials", QStringLiteral("И.И. ") },
        { "initials_together", QStringLiteral("А.Б.В.Г.") },
        { "dates", QStringLiteral("12.03.2010 ") },
        { "digit_groups", QStringLiteral("4510 123456 ") },
        { "digits_hyphens", QStringLiteral("1-2-3-4-") },
        { "phones", QStringLiteral("+7 (916) 123-45-67, ") },
        { "serials_accounts_fiscal",
            QStringLiteral(
                "ружьё ИЖ-27 № 04 мотор № номер корпуса | счёт № 4510 1234 5678 9012 ФН № 4510 лодка Р 12-64 "
                "МО тел. +7 (916) 123-45-67 доб. 12 Почта России ИНН 7707083893 чек\n| Калибр | Серия, номер "
                "оружия |\n| 12/70 | ГЕ 0412 |\n") },
        { "street_house_words", QStringLiteral("ул. д. ") },
        { "street_houses", QStringLiteral("ул. Ленина, д. 1, кв. 2, ") },
        { "case_words", QStringLiteral("дело № 4510 123456 отделом разделе ") },
        { "latin_names", QStringLiteral("Mr John Smith ") },
        { "mentions_side_by_side", QStringLiteral("Иванов И.И. Иванов И.И. Ms Jane Doe Mr John Smith ") },
        { "latin_spellings", QStringLiteral("Гарипов Ильдар Ринатович, GARIPOV ILDAR, Garipov ") },
        { "form_blanks", QStringLiteral("Фамилия ____ ИВАНОВ ____ Имя ____ ИГОРЬ ____ Отчество ____ ПЕТРОВИЧ ____\n") },
        { "receipt_initials", QStringLiteral("Получатель: ТИМОФЕЕВ А Ю\n") },
        { "labels_open_brackets", QStringLiteral("Имя (без скобки\nФамилия (при наличии\n") },
        { "quoted_vessels", QStringLiteral("т/х «Нева-Лайн», МАПП Верхний Ларс Северо-Осетинской таможни, ") },
        { "paper_labels",
            QStringLiteral("карта водителя (форма № 2) удостоверение МН лицензия ЛОа справок ф. 095/у №№ зачётная "
                           "книжка ") },
        { "full_names_line",
            QStringLiteral("Иванов Иван Иванович, Петрова Мария Сергеевна, Сидоров Пётр Ильич, Кузнецова Анна "
                           "Павловна, ") },
        { "noun_before_name",
            QStringLiteral("Уведомление Иван Петрович не получал. Постановление Мария Ивановна обжаловала в суд. ") },
        { "oblique_initials",
            QStringLiteral("Взыскать с ответчика Волка Д.Е. Расходы по уплате госпошлины отнести на Зайца К.М. ") },
        { "firms_line", QStringLiteral("ООО «Ромашка», АО «Вектор-М», ПАО «Северный ветер», ИП Петров П.П., ") },
        { "addresses_line",
            QStringLiteral(
                "г. Москва, ул. Ленина, д. 5, кв. 12; Московская обл., г. Химки, пр-т Мира, д. 7, корп. 2; ") },
        { "oblique_addresses",
            QStringLiteral("квартира 5 в доме 7 корпус 1 литера А по Ленинскому проспекту в г. Нижнем Новгороде "
                           "Пестречинского района РТ, на ул. Мира, в дом 4, дом сорок два, квартира восемь, ") },
        { "table_without_bars",
            QStringLiteral("7 | Симонова А. П. | 115516, г. Москва, Кавказский б-р, д. 44, | нет\n   |  | корп. 3, кв. "
                           "118 |\n") },
        // A post's list: a long column of six-digit cells under addresses,
        // each sought among the addresses above it.
        { "postcodes_in_column",
            QStringLiteral("| 1 | Семёнову О.И.                  | 18000045 |\n"
                           "|   | Г ОСТРОВ УЛ ГАГАРИНА Д 5 КВ 3  |          |\n"
                           "|   | 181350                         |          |\n"
                           "| 2 | Претензия по договору          | 18000046 |\n"
                           "|   | 181351                         |          |\n") },
        { "passports_in_columns", QStringLiteral("паспорт 4510 123456    Петров П.П.    серия 4510    ") },
        { "former_street_names", QStringLiteral("г. Тверь, ул. Мира (бывш. ул. Ленина), д. 5; ") },
        // A register cut at a fixed width: its text read again with the cuts taken out.
        { "register_cut_at_width",
            QStringLiteral("1. ЗБ № АБ-001 ОТ 01.03.2025. ЗАЛОГОДАТЕЛЬ: КОЛЕ\n"
                           "СНИЧЕНКО ВАЛЕНТИНА ПЕТРОВНА, ПАСПОРТ 45 03 № 716\n"
                           "533 ВЫДАН ТВЕРСКИМ РУВД Г. МОСКВЫ 22.05.2003 К/П\n"
                           "772-004, АДРЕС: Г. МОСКВА, УЛ. ТВЕРСКАЯ, Д. 27,К\n"
                           ". 118, ТЕЛ. 8-902-941-17-66. ЗАЙМ 24 000 РУБ. НА\n") },
        // A caption under a date and a closing quote before initials, on one
        // line with no break and no opening quote: each read back as far as its reach.
        { "birth_captions_line", QStringLiteral("____12.03.1985____ (дата рождения) ") },
        { "closing_quotes_initials", QStringLiteral("книга» А.С. Пушкина, ") },
        // Neighbours' houses on the same street after many addresses, a
        // bracket after an adjective that never closes, and trade words
        // opening sentences before verbs: each checked in its own reach.
        { "same_street_houses", QStringLiteral("г. Тверь, ул. Мира, д. 5; в доме 9 той же улицы жил Петров; ") },
        { "open_brackets_after_adjectives", QStringLiteral("Казанским (Приволжским федеральным университетом ") },
        { "trade_words_before_verbs", QStringLiteral("Мельник согласился с иском. Грач ушла. Мороз ударил. ") },
        { "one_line",
            QStringLiteral("Истец Иванов Иван Иванович (паспорт 4510 123456 выдан ОВД Тверского района г. Москвы "
                           "12.03.2010, код подразделения 770-001), проживающий по адресу: г. Москва, ул. Ленина, "
                           "д. 5, кв. 12, тел. +7 916 123-45-67, обратился в суд с иском к ООО «Ромашка» (ИНН "
                           "7707083893) о взыскании 500 000 руб. Ответчик Петров П.П. в заседание не явился. ") },
    };
    for (const auto& [name, unit] : texts)
        for (const bool recogniser : { false, true })
            benchmark::RegisterBenchmark(
                (std::string(recogniser ? "BM_HostileTextWithRecogniser/" : "BM_HostileText/") + name).c_str(),
                [unit, recogniser](benchmark::State& state) { hostile(state, unit, recogniser); })
                ->Unit(benchmark::kSecond)
                ->Iterations(1);
    return 0;
}
const int hostile_registered = register_hostile_texts();

} // namespace
