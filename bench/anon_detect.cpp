// find_regex_spans over about 1 MB of generated legal text dense with
// requisites (MB/s of its UTF-8), against one pass of a single plain pattern
// over the same text; then the slowest inputs per 100 KB: the three slowest
// of the fuzz corpus, each repeated to 100 KB, and hand-made long runs.
#include "anon/detectors.h"
#include "anon/spans.h"
#include "anon/validators.h"
#include "anon_detect_input.h"
#include "util/regex.h"

#include <QByteArray>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

// 102400 bytes, counted in UTF-8 and not in QString units. A Cyrillic letter takes two bytes, so
// 51200 of them fill it.
constexpr qsizetype kHundredKB = 100 * 1024;

// Source of the random parts of legal_text. One engine serves all the draws, so adding or removing
// a call shifts the values drawn after it and changes the text being measured.
class Gen {
public:
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + static_cast<int>(rng_() % 10));
        return s;
    }
    // The array is taken by reference so that N is deduced from it; a plain pointer does not
    // compile here.
    template<class T, std::size_t N> const T& pick(const T (&a)[N]) { return a[rng_() % N]; }
    // Both ends are included: num(10, 28) takes the remainder by 19, 0 to 18, and gives 10 to 28.
    // hi must not be below lo, as hi = lo - 1 would make the divisor zero.
    int num(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }

    // The body completed by the first check digit that the validator accepts.
    template<class Valid> QString completed(const QString& body, Valid valid)
    {
        for (int d = 0; d < 10; ++d)
            if (valid(body + QChar(u'0' + d)))
                return body + QChar(u'0' + d);
        // Reached when the validator rejects all ten digits. The result still has the full length,
        // but fails the check.
        return body + u'0';
    }
    // Returns twenty digits when head has eight: the head, the key digit and a tail of eleven. The
    // tail is drawn once and kept, so only the key changes between tries.
    QString account(const QString& head, const QString& bik)
    {
        // The key digit is the ninth; try each until the account validates.
        const QString tail = digits(11);
        for (int d = 0; d < 10; ++d) {
            const QString acc = head + QChar(u'0' + d) + tail;
            // Either check is enough, so one method serves both settlement and correspondent
            // accounts. Both checks also take the bik, so the account has to be printed beside the
            // same bik it was made with.
            if (settlement_account_valid(acc, bik) || corr_account_valid(acc, bik))
                return acc;
        }
        return head + u'0' + tail;
    }

private:
    // The fixed seed gives the same sequence of numbers on each run, which keeps timings
    // comparable from run to run.
    std::mt19937 rng_ { 20240501 };
};

// Appends whole blocks until the size is reached, so the result may exceed utf8_bytes by less than
// one block and is not cut in the middle of a requisite.
QString legal_text(qsizetype utf8_bytes)
{
    static const char* const surnames[] = { "Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов" };
    static const char* const names[] = { "Иван", "Пётр", "Сергей", "Алексей", "Дмитрий", "Андрей" };
    static const char* const patrs[] = { "Иванович", "Петрович", "Сергеевич", "Алексеевич", "Олегович" };
    static const char* const firms[] = { "Вектор", "Ромашка", "СтройИнвест", "Альфа-Трейд", "Северный ветер" };
    static const char* const cities[] = { "Москва", "Тула", "Казань", "Подольск", "Самара" };
    static const char* const streets[] = { "Ленина", "Садовая", "Мира", "Победы", "Гагарина" };
    static const char* const regions[] = { "Московская обл.", "Тульская обл.", "Республика Татарстан" };
    static const char* const filler[] = {
        "Стороны пришли к соглашению о порядке исполнения обязательств, предусмотренных настоящим договором, "
        "в соответствии со статьями 309 и 310 ГК РФ.",
        "Поставщик обязуется передать товар в срок не позднее 30 (тридцати) календарных дней с даты оплаты.",
        "В случае просрочки оплаты Покупатель уплачивает неустойку в размере 0,1 % от неоплаченной суммы за "
        "каждый день просрочки.",
        "Споры рассматриваются в Арбитражном суде города Москвы в установленном законом порядке.",
    };
    Gen g;
    QString out;
    QByteArray size_probe;
    qsizetype bytes = 0;
    while (bytes < utf8_bytes) {
        // One bik per block: it is printed in the text and is also what both account numbers of
        // the block are checked against.
        const QString bik = QStringLiteral("04") + g.digits(7);
        const QString inn = make_inn10(g.digits(9));
        const QString ogrn = g.completed(QStringLiteral("1") + g.digits(11), ogrn_valid);
        const QString snils_body = QStringLiteral("1") + g.digits(8);
        QString snils;
        // The control number has two digits, so completed() does not fit; 00 to 99 are tried, and
        // the loop ends once snils is filled. The eleven digits are then spaced as in print:
        // 12345678901 would become 123-456-789 01.
        for (int c = 0; c < 100 && snils.isEmpty(); ++c) {
            const QString v = snils_body + QString::number(c).rightJustified(2, u'0');
            if (snils_valid(v))
                snils = v.left(3) + u'-' + v.mid(3, 3) + u'-' + v.mid(6, 3) + u' ' + v.right(2);
        }
        const QString card = g.completed(QStringLiteral("4276") + g.digits(11), luhn_valid);
        const QString person = QString::fromUtf8(g.pick(surnames)) + u' ' + QString::fromUtf8(g.pick(names)) + u' '
            + QString::fromUtf8(g.pick(patrs));
        // The call with six strings fills %1 to %6 in one pass; the single calls after it take the
        // lowest marker left, so their order matters. Day and month are drawn from 10 upwards and
        // need no padding: 15, 11 and 67 give 15.11.1967.
        QString block
            = QStringLiteral("Общество с ограниченной ответственностью «%1» (ОГРН %2, ИНН %3, КПП %4), в лице "
                             "генерального директора %5, действующего на основании Устава, и гражданин %6, %7.%8.19%9 "
                             "года рождения, ")
                  .arg(QString::fromUtf8(g.pick(firms)), ogrn, inn, inn.left(4) + QStringLiteral("01001"),
                      QString::fromUtf8(g.pick(surnames)), person)
                  .arg(g.num(10, 28))
                  .arg(g.num(10, 12))
                  .arg(g.num(50, 99));
        block += QStringLiteral("паспорт серия %1 %2 № %3, код подразделения %4-%5, СНИЛС %6, зарегистрированный по "
                                "адресу: %7, %8, г. %9, ")
                     .arg(g.digits(2), g.digits(2), g.digits(6), g.digits(3), g.digits(3), snils, g.digits(6),
                         QString::fromUtf8(g.pick(regions)), QString::fromUtf8(g.pick(cities)));
        // Two drawn digits follow the fixed 9 of the area code, so 12, 345, 67 and 89 give +7
        // (912) 345-67-89.
        block += QStringLiteral("ул. %1, д. %2, кв. %3, тел. +7 (9%4) %5-%6-%7, эл. почта user%8@mail.ru, ")
                     .arg(QString::fromUtf8(g.pick(streets)))
                     .arg(g.num(1, 99))
                     .arg(g.num(1, 300))
                     .arg(g.digits(2), g.digits(3), g.digits(2), g.digits(2))
                     .arg(g.num(1, 9999));
        // Nine strings for nine markers, in order. The seven digits of %6 bring the ten fixed
        // characters of the VIN to seventeen.
        block += QStringLiteral("заключили договор. Реквизиты: р/с %1 в ПАО «Банк», БИК %2, к/с %3; карта %4. "
                                "Автомобиль А%5ВС77, VIN XTA2109904%6, участок 50:21:%7:%8. Дело № А40-%9/2023. ")
                     .arg(g.account(QStringLiteral("40702810"), bik), bik, g.account(QStringLiteral("30101810"), bik),
                         card, g.digits(3), g.digits(7), g.digits(7), g.digits(3), g.digits(5));
        block += QString::fromUtf8(g.pick(filler)) + u' ' + QString::fromUtf8(g.pick(filler)) + u'\n';
        // The size is taken per block and summed, which avoids converting the growing text again
        // on each round.
        bytes += block.toUtf8().size();
        out += block;
    }
    return out;
}

qsizetype utf8_size(const QString& s)
{
    return s.toUtf8().size();
}

// `unit` repeated and cut to 100 KB of UTF-8 (never inside a surrogate pair).
QString to_hundred_kb(const QString& unit)
{
    // Repeating cannot lengthen an empty text. register_corpus_worst skips an input that comes
    // back empty.
    if (unit.isEmpty())
        return unit;
    // The division rounds down, so one more copy is added to reach the size. A unit of 24 bytes is
    // repeated 4267 times, 102408 bytes, and then cut; a unit longer than 100 KB is taken once.
    const QString text = unit.repeated(kHundredKB / std::max<qsizetype>(1, utf8_size(unit)) + 1);
    qsizetype bytes = 0, i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // UTF-8 length of the character at i: 1 for a digit, 2 for a Cyrillic letter, 3 for the
        // sign №, 4 for a surrogate pair.
        const int len = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Tested before adding, so the limit is not exceeded; the result can fall up to three
        // bytes short when the next character does not fit.
        if (bytes + len > kHundredKB)
            break;
        bytes += len;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// Built at the first call and then shared. The benchmarks call it before their loops, so
// generating the text is not timed.
const QString& dense_text()
{
    static const QString text = legal_text(1024 * 1024);
    return text;
}

void BM_DetectDenseLegalText1MB(benchmark::State& state)
{
    const QString& text = dense_text();
    std::size_t found = 0;
    for (auto _ : state) {
        auto spans = find_regex_spans(text, true);
        found = spans.size();
        benchmark::DoNotOptimize(spans);
    }
    state.counters["spans"] = static_cast<double>(found);
    // The real size is used because legal_text overshoots the size asked for. The library divides
    // the total by the time to show bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8_size(text));
}
BENCHMARK(BM_DetectDenseLegalText1MB)->Unit(benchmark::kMillisecond);

// Runs the same search as the benchmark above and adds resolve_overlaps, so the difference between
// the two times is the cost of choosing among overlapping spans.
void BM_DetectAndResolveDenseLegalText1MB(benchmark::State& state)
{
    const QString& text = dense_text();
    for (auto _ : state) {
        auto chosen = resolve_overlaps(find_regex_spans(text, true));
        benchmark::DoNotOptimize(chosen);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8_size(text));
}
BENCHMARK(BM_DetectAndResolveDenseLegalText1MB)->Unit(benchmark::kMillisecond);

// Baseline: one pass of one plain pattern over the same text.
void BM_BaselineOnePlainPattern1MB(benchmark::State& state)
{
    const QString& text = dense_text();
    // Static, so compiling the pattern stays outside the timed loop. The lookarounds demand
    // exactly ten digits: a run of eleven gives no match.
    static const util::Regex re(QStringLiteral(R"((?<!\d)\d{10}(?!\d))"));
    for (auto _ : state) {
        auto all = re.find_all(text);
        benchmark::DoNotOptimize(all);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8_size(text));
}
BENCHMARK(BM_BaselineOnePlainPattern1MB)->Unit(benchmark::kMillisecond);

// Each input is 100 KB of UTF-8, so the time shown is the time per 100 KB.
void run_hundred_kb(benchmark::State& state, const QString& text, bool hide)
{
    for (auto _ : state) {
        auto spans = find_regex_spans(text, hide);
        benchmark::DoNotOptimize(spans);
    }
}

// A corpus input together with its measured time, which decides whether it gets a benchmark.
struct Input {
    std::string name;
    QString text;
    bool hide = false;
    double seconds = 0;
};

// A single run on the wall clock, good enough for ranking but noisy: inputs of nearly equal cost
// may change places between runs.
double time_once(const Input& in)
{
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(find_regex_spans(in.text, in.hide));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The three slowest corpus inputs, each repeated to 100 KB, are registered as
// benchmarks of their own. ANON_DETECT_CORPUS in the environment names another
// corpus folder, such as one just grown by the fuzzer.
int register_corpus_worst()
{
    std::vector<Input> inputs;
    // With an error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception. This runs before main, where an uncaught exception would end the program.
    std::error_code ec;
    // The quoted name is looked up in the environment; the bare one in the loop is a macro fixed
    // at build time. A variable that is set but empty still replaces the macro, as only a null
    // pointer selects it.
    const char* folder = std::getenv("ANON_DETECT_CORPUS");
    for (const auto& e : std::filesystem::directory_iterator(folder ? folder : ANON_DETECT_CORPUS, ec)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream f(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        Input in;
        in.name = e.path().filename().string();
        in.text = to_hundred_kb(
            fuzzing::decode_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), in.hide));
        if (in.text.isEmpty())
            continue;
        // Timed after the repetition to 100 KB, so a short input and a long one are ranked at
        // about the same size.
        in.seconds = time_once(in);
        inputs.push_back(std::move(in));
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.seconds > b.seconds; });
    // The minimum keeps resize from growing the list: with two inputs it stays at two, with no
    // blank third one.
    inputs.resize(std::min<std::size_t>(inputs.size(), 3));
    // The lambda copies the input, because the benchmark runs long after this vector is gone.
    // Names are cut to 16 characters to keep the report narrow.
    for (const Input& in : inputs)
        benchmark::RegisterBenchmark(("BM_FuzzCorpusSlowest100KB/" + in.name.substr(0, 16)).c_str(),
            [in](benchmark::State& state) { run_hundred_kb(state, in.text, in.hide); })
            ->Unit(benchmark::kMillisecond);
    return 0;
}
// The initialiser does the registering before main starts; the value itself means nothing. The
// corpus is therefore read and timed at each start of the program, even when a filter selects
// other benchmarks.
const int corpus_registered = register_corpus_worst();

// Unlike the corpus inputs, these are registered without being timed first, so the list of
// benchmarks is the same on each run.
int register_long_runs()
{
    const std::pair<const char*, QString> runs[] = {
        { "digits", QStringLiteral("1") },
        { "spaces", QStringLiteral(" ") },
        { "hyphens", QStringLiteral("-") },
        { "mixed_case", QStringLiteral("аА") },
        { "digit_hyphen", QStringLiteral("1-") },
        { "host_labels", QStringLiteral("a-a.") },
        { "passport_words", QStringLiteral("паспорт1") },
        { "regions", QStringLiteral("Московская обл., ") },
        { "address_line", QStringLiteral("г. Москва, ул. Ленина, д. 1, ") },
        { "accounts_without_bik", QStringLiteral("р/с 40702810438000060471 ") },
        { "org_quotes", QStringLiteral("ООО «") },
        { "org_form_wrapped", QStringLiteral("Общество с ограниченной ответственностью «Ромашка\n") },
        { "area_codes", QStringLiteral("(495) ") },
        { "phone_wraps", QStringLiteral("8 555-\n") },
        { "treasury_requisites", QStringLiteral("УФК ИНН 7707089101 КПП 770701001 ") },
    };
    // A unit becomes one unbroken repetition: "1" gives a single run of 102400 digits, "1-" gives
    // 51200 pairs.
    for (const auto& [name, unit] : runs) {
        const QString text = to_hundred_kb(unit);
        // The text is captured by value, since the local one is destroyed at the end of this pass
        // of the loop.
        benchmark::RegisterBenchmark((std::string("BM_LongRun100KB/") + name).c_str(), [text](benchmark::State& state) {
            run_hundred_kb(state, text, true);
        })->Unit(benchmark::kMillisecond);
    }
    return 0;
}
const int runs_registered = register_long_runs();

} // namespace
