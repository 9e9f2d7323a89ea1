#include "anon/morph.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <QCryptographicHash>

#include "anon/morph_lru.h"
#include "support/dictionary_words.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace verdolina::anon;

namespace {

const fs::path kDictDir = fs::path(VERDOLINA_DEPS_DIR) / "morph-dicts";

const MorphAnalyzer& analyser()
{
    static const auto a = MorphAnalyzer::open(kDictDir);
    return *a;
}

bool any_reading(const QString& word, std::string_view grammeme)
{
    for (const Parse& p : analyser().parse(word))
        if (p.tag.has(grammeme))
            return true;
    return false;
}

const Parse* first_with(const std::vector<Parse>& rs, std::initializer_list<std::string_view> gs)
{
    for (const Parse& p : rs)
        if (p.tag.grammemes().contains(Grammemes(gs)))
            return &p;
    return nullptr;
}

}  // namespace

// The words the name finders lean on, with the marks they rely on.
TEST(Morph, FixtureWordsCarryTheirNameMarks)
{
    struct Case {
        const char* word;
        unsigned roles;  // NameRoles bits that must be present; 0 = none at all
        bool known;
    };
    const Case cases[] = {
        {"Иванов", NameRoles::Surn, true},     {"Иванова", NameRoles::Surn, true},
        {"Петров", NameRoles::Surn, true},     {"Иван", NameRoles::Name, true},
        {"Иванович", NameRoles::Patr, true},   {"Ивановна", NameRoles::Patr, true},
        {"Займодавец", 0, false},              {"Договор", 0, true},
        {"займа", 0, true},                    {"Истец", 0, true},
    };
    for (const Case& c : cases) {
        const QString w = QString::fromUtf8(c.word);
        const NameRoles roles = name_roles(w);
        if (c.roles == 0)
            EXPECT_TRUE(roles.empty()) << c.word;
        else
            EXPECT_EQ(roles.bits() & c.roles, c.roles) << c.word;
        EXPECT_EQ(known(w), c.known) << c.word;
        EXPECT_EQ(analyser().known(w), c.known) << c.word;
    }
    EXPECT_FALSE(name_roles(QStringLiteral("Иван")).contains("Surn"));
}

TEST(Morph, ReadingsAreSortedAndCarryTheirGrammar)
{
    const auto rs = analyser().parse(u"Ивановой");
    ASSERT_FALSE(rs.empty());
    for (std::size_t i = 1; i < rs.size(); ++i)
        EXPECT_GE(rs[i - 1].score, rs[i].score);
    const Parse* surn = first_with(rs, {"Surn", "ablt"});
    ASSERT_NE(surn, nullptr);
    EXPECT_EQ(surn->word, QStringLiteral("ивановой"));
    EXPECT_EQ(surn->normal_form, QStringLiteral("иванов"));
    EXPECT_EQ(surn->tag.gender(), "femn");
    EXPECT_EQ(surn->tag.number(), "sing");
    EXPECT_EQ(surn->tag.grammatical_case(), "ablt");
    EXPECT_EQ(surn->tag.pos(), "NOUN");
    EXPECT_FALSE(surn->predicted);

    // The corpus probabilities put the common reading first.
    const auto moscow = analyser().parse(u"Москве");
    ASSERT_FALSE(moscow.empty());
    EXPECT_TRUE(moscow[0].tag.has("Geox"));
    EXPECT_EQ(moscow[0].tag.grammatical_case(), "loct");
    EXPECT_TRUE(any_reading(QStringLiteral("ООО"), "Orgn"));
}

TEST(Morph, LetterCaseIsIgnoredAndYoMatchesYe)
{
    auto texts = [](const std::vector<Parse>& rs) {
        QStringList out;
        for (const Parse& p : rs)
            out << p.word + QLatin1Char(' ') + p.tag.text();
        return out;
    };
    EXPECT_EQ(texts(analyser().parse(u"ИВАНОВА")), texts(analyser().parse(u"иванова")));
    EXPECT_EQ(texts(analyser().parse(u"Иванова")), texts(analyser().parse(u"иванова")));
    // «Королев» is both the surname Королёв and a form of «королева».
    const auto rs = analyser().parse(u"Королев");
    const Parse* surn = first_with(rs, {"Surn"});
    ASSERT_NE(surn, nullptr);
    EXPECT_EQ(surn->word, QStringLiteral("королёв"));
    EXPECT_NE(first_with(rs, {"plur", "gent"}), nullptr);
    // A «ё» the dictionary writes «е».
    EXPECT_TRUE(any_reading(QStringLiteral("Ёлкин"), "Surn"));
    EXPECT_TRUE(analyser().known(u"Ёлкин"));
}

TEST(Morph, InflectsWithinTheLexeme)
{
    struct Case {
        const char* word;
        std::initializer_list<std::string_view> reading;  // which reading to inflect
        std::initializer_list<std::string_view> to;
        const char* expected;  // nullptr: no such form
    };
    const Case cases[] = {
        {"Иванович", {"Patr"}, {"ablt", "sing"}, "ивановичем"},
        // The patronymic lives in the lexeme of the given name; the closest
        // form is still the patronymic.
        {"Ивановичем", {"Patr"}, {"nomn", "sing", "masc"}, "иванович"},
        {"Ивановной", {"Patr"}, {"nomn", "sing", "femn"}, "ивановна"},
        {"Ивановой", {"Surn", "gent"}, {"nomn", "sing", "femn"}, "иванова"},
        {"Ивановым", {"Surn"}, {"nomn", "sing"}, "иванов"},
        {"Иван", {"Name"}, {"gent", "sing"}, "ивана"},
        {"займа", {"NOUN"}, {"nomn", "sing"}, "заём"},
        {"договор", {"NOUN"}, {"loct", "plur"}, "договорах"},
        {"Иван", {"Name"}, {"neut"}, nullptr},
        {"договор", {"NOUN"}, {"no-such-grammeme"}, nullptr},
    };
    for (const Case& c : cases) {
        const auto rs = analyser().parse(QString::fromUtf8(c.word));
        const Parse* p = first_with(rs, c.reading);
        ASSERT_NE(p, nullptr) << c.word;
        const auto f = p->inflect(Grammemes(c.to));
        if (!c.expected) {
            EXPECT_FALSE(f.has_value()) << c.word;
            continue;
        }
        ASSERT_TRUE(f.has_value()) << c.word;
        EXPECT_EQ(f->word, QString::fromUtf8(c.expected)) << c.word;
        EXPECT_TRUE(f->tag.grammemes().contains(Grammemes(c.to))) << c.word;
        EXPECT_EQ(f->normal_form, p->normal_form) << c.word;
    }
}

TEST(Morph, UnknownWordsArePredictedByTheirEnding)
{
    const auto rs = analyser().parse(u"Займодавцу");
    ASSERT_FALSE(rs.empty());
    for (const Parse& p : rs)
        EXPECT_TRUE(p.predicted);
    const Parse* dat = first_with(rs, {"NOUN", "datv"});
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->normal_form, QStringLiteral("займодавец"));
    EXPECT_EQ(dat->inflect({"ablt", "sing"})->word, QStringLiteral("займодавцем"));

    // An indeclinable foreign surname is guessed as one.
    EXPECT_FALSE(analyser().known(u"Гогоберидзе"));
    EXPECT_TRUE(any_reading(QStringLiteral("Гогоберидзе"), "Surn"));

    // Other alphabets and numbers get one reading; punctuation none.
    EXPECT_EQ(analyser().parse(u"iPhone").at(0).tag.pos(), "LATN");
    EXPECT_EQ(analyser().parse(u"2024").at(0).tag.pos(), "NUMB");
    EXPECT_TRUE(analyser().parse(u"—").empty());
    EXPECT_TRUE(analyser().parse(u"").empty());
}

TEST(Morph, HyphenatedWordsAreOneUnit)
{
    // Both halves of a double surname decline together.
    const auto rs = analyser().parse(u"Иванова-Петрова");
    const Parse* femn = first_with(rs, {"Surn", "femn", "nomn"});
    ASSERT_NE(femn, nullptr);
    EXPECT_EQ(femn->inflect({"ablt", "sing"})->word, QStringLiteral("ивановой-петровой"));
    const Parse* masc = first_with(rs, {"Surn", "masc", "gent"});
    ASSERT_NE(masc, nullptr);
    EXPECT_EQ(masc->normal_form, QStringLiteral("иванов-петров"));
    EXPECT_EQ(masc->inflect({"datv", "sing"})->word, QStringLiteral("иванову-петрову"));
    EXPECT_TRUE(analyser().known(u"Иванова-Петрова"));
    EXPECT_TRUE(name_roles(QStringLiteral("Иванова-Петрова")).contains("Surn"));

    // A word the dictionary holds whole stays as it is there.
    EXPECT_TRUE(analyser().known(u"интернет-магазина"));
    // A fixed first half and a declining second one.
    const auto centres = analyser().parse(u"фитнес-центра");
    const Parse* centre = first_with(centres, {"NOUN", "gent"});
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->inflect({"ablt", "sing"})->word, QStringLiteral("фитнес-центром"));
}

TEST(Morph, NameRolesIgnoreCaseAndShortWords)
{
    EXPECT_TRUE(name_roles(QStringLiteral("И")).empty());
    EXPECT_TRUE(name_roles(QString()).empty());
    EXPECT_EQ(name_roles(QStringLiteral("ПЕТРОВ")), name_roles(QStringLiteral("петров")));
    EXPECT_TRUE(name_roles(QStringLiteral("ПЕТРОВ")).contains("Surn"));
    EXPECT_EQ(known(QStringLiteral("ДоГоВоР")), known(QStringLiteral("договор")));
}

TEST(Morph, MemoEvictsTheLeastRecentlyUsedEntry)
{
    LruMemo<QString, int> memo(3);
    int computed = 0;
    auto length = [&](const QString& w) {
        ++computed;
        return static_cast<int>(w.size());
    };
    for (const char* w : {"a", "bb", "ccc"})
        memo.get(QString::fromLatin1(w), length);
    memo.get(QStringLiteral("a"), length);     // refreshes «a»
    memo.get(QStringLiteral("dddd"), length);  // evicts «bb»
    EXPECT_EQ(computed, 4);
    EXPECT_EQ(memo.size(), 3u);
    memo.get(QStringLiteral("a"), length);
    memo.get(QStringLiteral("ccc"), length);
    EXPECT_EQ(computed, 4);
    EXPECT_EQ(memo.get(QStringLiteral("bb"), length), 2);
    EXPECT_EQ(computed, 5);

    // A computation that throws leaves nothing behind.
    EXPECT_THROW(memo.get(QStringLiteral("x"), [](const QString&) -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_EQ(memo.get(QStringLiteral("x"), length), 1);
}

TEST(Morph, ConcurrentReadersSeeTheSameReadings)
{
    const QStringList words = {"Иванову", "договора", "Петровой", "займодавцем", "Гогоберидзе",
                               "Иванова-Петрова", "Москве", "ООО", "истцом", "Ивановичу"};
    auto all = [&] {
        QStringList out;
        for (const QString& w : words)
            for (const Parse& p : analyser().parse(w))
                out << p.word + p.tag.text() + p.normal_form;
        return out;
    };
    const QStringList expected = all();
    std::vector<QStringList> got(4);
    std::vector<std::thread> threads;
    for (auto& g : got)
        threads.emplace_back([&g, &all] {
            for (int i = 0; i < 5; ++i)
                g = all();
        });
    for (auto& t : threads)
        t.join();
    for (const auto& g : got)
        EXPECT_EQ(g, expected);
}

// Readings a thread keeps of the words it read last belong to the analyser
// that read them: another one, even one opened where a closed one was, reads
// the word for itself.
TEST(Morph, RecentReadingsAreEachAnalysersOwn)
{
    auto other = MorphAnalyzer::open(kDictDir);
    for (int round = 0; round < 2; ++round) {
        const std::vector<Parse> mine = analyser().parse(u"Иванову");
        const std::vector<Parse> theirs = other->parse(u"Иванову");
        ASSERT_FALSE(mine.empty());
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].analyzer, &analyser());
            EXPECT_EQ(theirs[i].analyzer, other.get());
            EXPECT_EQ(mine[i].word + mine[i].tag.text(), theirs[i].word + theirs[i].tag.text());
        }
    }
    other.reset();
    const auto again = MorphAnalyzer::open(kDictDir);
    const std::vector<Parse> fresh = again->parse(u"Иванову");
    ASSERT_FALSE(fresh.empty());
    for (const Parse& p : fresh)
        EXPECT_EQ(p.analyzer, again.get());
    const auto nominative = first_with(fresh, {"Surn", "masc"})->inflect({"nomn"});
    ASSERT_TRUE(nominative);
    EXPECT_EQ(nominative->word, QStringLiteral("иванов"));
}

// Every 100th word of the dictionary, as spelled, in capitals and with «е»
// for «ё», read in full (spelling, tag, dictionary form, score, pieces)
// against the digest of the readings that the analyser gave before its
// lookups were made faster. The whole word list was compared the same way.
TEST(Morph, ReadingsOfDictionaryWordsAreThoseOfBefore)
{
    const std::vector<QString> words = verdolina::testing::dictionary_words(kDictDir, 100);
    ASSERT_GT(words.size(), 30000u);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString& w : words) {
        for (const QString& form : {w, w.toUpper(), QString(w).replace(u'ё', u'е')}) {
            QString line = form;
            for (const Parse& p : analyser().parse(form)) {
                line += u'|' + p.word + u' ' + p.tag.text() + u' ' + p.normal_form + u' '
                        + QString::number(p.score, 'g', 17) + (p.predicted ? u'P' : u'D');
                for (const auto& pc : p.pieces)
                    line += u' ' + pc.before + u'/' + pc.stem + u'/' + QString::number(pc.paradigm) + u'/'
                            + QString::number(pc.form);
                line += u' ' + p.after;
            }
            digest.addData((line + u'\n').toUtf8());
        }
    }
    EXPECT_EQ(digest.result().toHex().toStdString(), "28bf1922ea2efeac602a249c45767d6b9b5b76550ceaf887bc15ebd6d4bbca9d");
}

TEST(Morph, TheSharedAnalyserIsFoundBesideTheBuild)
{
    const fs::path dir = find_morph_dir();
    EXPECT_TRUE(fs::exists(dir / "words.dawg"));
    // The build copies the dictionary beside its programs, and that copy wins
    // over the fetched folder.
    EXPECT_EQ(dir.filename(), "morph");
    EXPECT_EQ(&morph(), &morph());
    EXPECT_EQ(morph().dir(), dir);
}

// A dictionary that is missing or damaged must stop everything loudly.
class MorphDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cyrillic with spaces, as under a Windows account named so.
        dir_ = tmp_ / fs::path(u8"Словари Ивана Петрова");
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(kDictDir))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir_ / e.path().filename());
    }
    void expect_refused() { EXPECT_THROW(MorphAnalyzer::open(dir_), MorphError); }
    void truncate(const char* file, std::uintmax_t keep) { fs::resize_file(dir_ / file, keep); }
    void scramble(const char* file, std::streamoff at, int count)
    {
        std::fstream f(dir_ / file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        std::mt19937 rng(7);
        for (int i = 0; i < count; ++i)
            f.put(static_cast<char>(rng() & 0xFF));
    }

    verdolina::testing::TempDir tmp_;
    fs::path dir_;
};

TEST_F(MorphDamage, IntactCopyOpens)
{
    const auto a = MorphAnalyzer::open(dir_);
    EXPECT_FALSE(a->parse(u"договор").empty());
}

TEST_F(MorphDamage, MissingFolderOrFileFails)
{
    EXPECT_THROW(MorphAnalyzer::open(dir_ / "nowhere"), MorphError);
    fs::remove(dir_ / "paradigms.array");
    expect_refused();
}

TEST_F(MorphDamage, TruncatedWordsFail)
{
    truncate("words.dawg", fs::file_size(dir_ / "words.dawg") / 2);
    expect_refused();
}

TEST_F(MorphDamage, ScrambledWordsFail)
{
    scramble("words.dawg", 400000, 4096);
    expect_refused();
}

TEST_F(MorphDamage, RootThatIsALeafFails)
{
    // The top bit of the first unit (little-endian, after the unit count)
    // marks a leaf, whose bits a walk from the root would take for an offset.
    std::fstream f(dir_ / "words.dawg", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(7);
    const int top = f.get();
    f.seekp(7);
    f.put(static_cast<char>(top | 0x80));
    f.close();
    expect_refused();
}

TEST_F(MorphDamage, TruncatedParadigmsFail)
{
    truncate("paradigms.array", 1000);
    expect_refused();
}

TEST_F(MorphDamage, BrokenJsonFails)
{
    std::ofstream(dir_ / "gramtab-opencorpora-int.json") << "[\"NOUN,anim";
    expect_refused();
}

TEST_F(MorphDamage, ErrorIsOneOfOurs)
{
    fs::remove(dir_ / "words.dawg");
    try {
        MorphAnalyzer::open(dir_);
        FAIL();
    } catch (const verdolina::Error& e) {
        EXPECT_STREQ(e.type_name(), "MorphError");
        EXPECT_FALSE(e.message().isEmpty());
    }
}
