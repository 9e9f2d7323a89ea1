#include "anon/morph.h"

#include <dawgdic/dictionary.h>
#include <dawgdic/guide.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <span>
#include <sstream>
#include <string>

#include "anon/morph_lru.h"
#include "platform/thread_object.h"
#include "util/json.h"
#include "util/path.h"
#include "util/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace verdolina::anon {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Grammemes. The OpenCorpora tag set is fixed; its names are listed here so
// that callers can test a grammeme without an analyser at hand, and the
// dictionary's own grammeme list is checked against it when it is opened.

namespace {

enum Category : std::uint8_t {
    kNoCategory, kPOST, kANim, kGNdr, kNMbr, kCAse, kASpc, kTRns, kPErs, kTEns, kMOod, kINvl, kVOic
};

struct GrammemeInfo {
    const char* name;
    Category category;
};

// The dictionary's grammemes, then the few that only our own readings carry
// (words of Latin letters, numbers, words without letters of either alphabet).
constexpr GrammemeInfo kGrammemes[] = {
    {"POST", kNoCategory}, {"NOUN", kPOST}, {"ADJF", kPOST}, {"ADJS", kPOST}, {"COMP", kPOST},
    {"VERB", kPOST}, {"INFN", kPOST}, {"PRTF", kPOST}, {"PRTS", kPOST}, {"GRND", kPOST},
    {"NUMR", kPOST}, {"ADVB", kPOST}, {"NPRO", kPOST}, {"PRED", kPOST}, {"PREP", kPOST},
    {"CONJ", kPOST}, {"PRCL", kPOST}, {"INTJ", kPOST}, {"ANim", kNoCategory}, {"anim", kANim},
    {"inan", kANim}, {"GNdr", kNoCategory}, {"masc", kGNdr}, {"femn", kGNdr}, {"neut", kGNdr},
    // Common gender stands in for a gender when a form of another is asked.
    {"Ms-f", kGNdr}, {"NMbr", kNoCategory}, {"sing", kNMbr}, {"plur", kNMbr},
    {"Sgtm", kNoCategory}, {"Pltm", kNoCategory}, {"Fixd", kNoCategory}, {"CAse", kNoCategory},
    {"nomn", kCAse}, {"gent", kCAse}, {"datv", kCAse}, {"accs", kCAse}, {"ablt", kCAse},
    {"loct", kCAse}, {"voct", kCAse}, {"gen1", kCAse}, {"gen2", kCAse}, {"acc2", kCAse},
    {"loc1", kCAse}, {"loc2", kCAse}, {"Abbr", kNoCategory}, {"Name", kNoCategory},
    {"Surn", kNoCategory}, {"Patr", kNoCategory}, {"Geox", kNoCategory}, {"Orgn", kNoCategory},
    {"Trad", kNoCategory}, {"Subx", kNoCategory}, {"Supr", kNoCategory}, {"Qual", kNoCategory},
    {"Apro", kNoCategory}, {"Anum", kNoCategory}, {"Poss", kNoCategory}, {"V-ey", kNoCategory},
    {"V-oy", kNoCategory}, {"Cmp2", kNoCategory}, {"V-ej", kNoCategory}, {"ASpc", kNoCategory},
    {"perf", kASpc}, {"impf", kASpc}, {"TRns", kNoCategory}, {"tran", kTRns}, {"intr", kTRns},
    {"Impe", kNoCategory}, {"Impx", kNoCategory}, {"Mult", kNoCategory}, {"Refl", kNoCategory},
    {"PErs", kNoCategory}, {"1per", kPErs}, {"2per", kPErs}, {"3per", kPErs},
    {"TEns", kNoCategory}, {"pres", kTEns}, {"past", kTEns}, {"futr", kTEns},
    {"MOod", kNoCategory}, {"indc", kMOod}, {"impr", kMOod}, {"INvl", kNoCategory},
    {"incl", kINvl}, {"excl", kINvl}, {"VOic", kNoCategory}, {"actv", kVOic}, {"pssv", kVOic},
    {"Infr", kNoCategory}, {"Slng", kNoCategory}, {"Arch", kNoCategory}, {"Litr", kNoCategory},
    {"Erro", kNoCategory}, {"Dist", kNoCategory}, {"Ques", kNoCategory}, {"Dmns", kNoCategory},
    {"Prnt", kNoCategory}, {"V-be", kNoCategory}, {"V-en", kNoCategory}, {"V-ie", kNoCategory},
    {"V-bi", kNoCategory}, {"Fimp", kNoCategory}, {"Prdx", kNoCategory}, {"Coun", kNoCategory},
    {"Coll", kNoCategory}, {"V-sh", kNoCategory}, {"Af-p", kNoCategory}, {"Inmx", kNoCategory},
    {"Vpre", kNoCategory}, {"Anph", kNoCategory}, {"Init", kNoCategory}, {"Adjx", kNoCategory},
    {"LATN", kPOST}, {"NUMB", kPOST}, {"UNKN", kPOST},
};
constexpr int kGrammemeCount = static_cast<int>(std::size(kGrammemes));
// The member that stands for a name outside the tag set.
constexpr int kForeignGrammeme = Grammemes::kCapacity - 1;
static_assert(kGrammemeCount < kForeignGrammeme);
static_assert([] {
    for (const GrammemeInfo& g : kGrammemes)
        if (std::string_view(g.name).size() != 4)
            return false;
    return true;
}());

// Every grammeme name has four characters: a name is looked up as one
// 32-bit number in an open-addressed table, since callers test grammemes by
// name in their inner loops.
constexpr std::uint32_t pack4(std::string_view name)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0]))
           | static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8
           | static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16
           | static_cast<std::uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}

struct GrammemeTable {
    static constexpr std::size_t kSlots = 512;  // a power of two, over 4 x the names
    std::array<std::uint32_t, kSlots> keys{};   // 0: empty (no name packs to 0)
    std::array<std::int16_t, kSlots> ids{};

    static std::size_t slot(std::uint32_t key) { return (key * 2654435761u) >> 23 & (kSlots - 1); }

    GrammemeTable()
    {
        for (int i = 0; i < kGrammemeCount; ++i) {
            const std::uint32_t key = pack4(kGrammemes[i].name);
            std::size_t at = slot(key);
            while (keys[at] != 0)
                at = (at + 1) & (kSlots - 1);
            keys[at] = key;
            ids[at] = static_cast<std::int16_t>(i);
        }
    }

    int find(std::string_view name) const
    {
        if (name.size() != 4)
            return -1;
        const std::uint32_t key = pack4(name);
        for (std::size_t at = slot(key);; at = (at + 1) & (kSlots - 1)) {
            if (keys[at] == key)
                return ids[at];
            if (keys[at] == 0)
                return -1;
        }
    }
};

const GrammemeTable& grammeme_table()
{
    static const GrammemeTable table;
    return table;
}

int gid(std::string_view name) { return Grammemes::id_of(name); }

}  // namespace

int Grammemes::id_of(std::string_view name) { return grammeme_table().find(name); }

std::string_view Grammemes::name_of(int id)
{
    return id >= 0 && id < kGrammemeCount ? kGrammemes[id].name : std::string_view{};
}

Grammemes::Grammemes(std::initializer_list<std::string_view> names)
{
    for (auto n : names)
        add(n);
}

void Grammemes::add(std::string_view name)
{
    const int id = id_of(name);
    bits_.set(static_cast<std::size_t>(id < 0 ? kForeignGrammeme : id));
}

bool Grammemes::has(std::string_view name) const { return has(id_of(name)); }

std::vector<std::string_view> Grammemes::names() const
{
    std::vector<std::string_view> out;
    for (int i = 0; i < kGrammemeCount; ++i)
        if (bits_.test(static_cast<std::size_t>(i)))
            out.push_back(kGrammemes[i].name);
    return out;
}

// ---------------------------------------------------------------------------
// Tags

struct Tag::Data {
    Grammemes grammemes;
    QString text;
    std::string key;  // the text in the bytes of the probability keys
    int gender = -1, number = -1, kase = -1, pos = -1;
    bool productive = true;  // may be guessed for an unknown word
};

namespace {

Tag::Data make_tag(const QString& text)
{
    Tag::Data d;
    d.text = text;
    d.key = text.toStdString();
    for (const QString& part : QString(text).replace(QLatin1Char(' '), QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::string name = part.toStdString();
        const int id = gid(name);
        if (id < 0)
            throw MorphError(QStringLiteral("Морфологический словарь повреждён: неизвестная граммема %1.").arg(part));
        d.grammemes.add(id);
        switch (kGrammemes[id].category) {
        case kGNdr: d.gender = id; break;
        case kNMbr: d.number = id; break;
        case kCAse: d.kase = id; break;
        case kPOST: d.pos = id; break;
        default: break;
        }
    }
    static const int unproductive[] = {gid("NUMR"), gid("NPRO"), gid("PRED"), gid("PREP"),
                                       gid("CONJ"), gid("PRCL"), gid("INTJ"), gid("Apro")};
    for (int id : unproductive)
        if (d.grammemes.has(id))
            d.productive = false;
    return d;
}

const Grammemes& empty_grammemes()
{
    static const Grammemes g;
    return g;
}

std::string_view name_or_empty(int id) { return id < 0 ? std::string_view{} : kGrammemes[id].name; }

}  // namespace

bool Tag::has(std::string_view grammeme) const { return d_ && d_->grammemes.has(grammeme); }
bool Tag::has(int id) const { return d_ && d_->grammemes.has(id); }
const Grammemes& Tag::grammemes() const { return d_ ? d_->grammemes : empty_grammemes(); }
std::string_view Tag::gender() const { return d_ ? name_or_empty(d_->gender) : std::string_view{}; }
std::string_view Tag::number() const { return d_ ? name_or_empty(d_->number) : std::string_view{}; }
std::string_view Tag::grammatical_case() const { return d_ ? name_or_empty(d_->kase) : std::string_view{}; }
std::string_view Tag::pos() const { return d_ ? name_or_empty(d_->pos) : std::string_view{}; }
QString Tag::text() const { return d_ ? d_->text : QString(); }

// ---------------------------------------------------------------------------
// CP1251, the encoding of the dictionary's keys.

namespace {

constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr unsigned char kSmallE = 0xE5;   // е
constexpr unsigned char kSmallYo = 0xB8;  // ё
constexpr unsigned char kSeparator = 0x01;

// False when a character has no CP1251 byte (or is a control character, which
// would clash with the key separator): such a word is in no dictionary.
bool to_cp1251(QStringView s, std::string& out)
{
    out.resize(static_cast<std::size_t>(s.size()));
    char* d = out.data();
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c >= 0x0430 && c <= 0x044F) {
            *d++ = static_cast<char>(0xE0 + (c - 0x0430));
        } else if (c >= 0x20 && c < 0x80) {
            *d++ = static_cast<char>(c);
        } else if (c >= 0x0410 && c <= 0x042F) {
            *d++ = static_cast<char>(0xC0 + (c - 0x0410));
        } else {
            const char16_t* hit = std::find(std::begin(kCp1251High), std::end(kCp1251High), c);
            if (c == 0 || hit == std::end(kCp1251High))
                return false;
            *d++ = static_cast<char>(0x80 + (hit - std::begin(kCp1251High)));
        }
    }
    return true;
}

// Every byte's character, for decoding one table read per byte.
constexpr std::array<char16_t, 256> kFromCp1251 = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = b < 0x80    ? static_cast<char16_t>(b)
                                         : b >= 0xC0 ? static_cast<char16_t>(0x0410 + (b - 0xC0))
                                                     : kCp1251High[b - 0x80];
    return t;
}();

QString from_cp1251(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (char ch : bytes)
        *d++ = kFromCp1251[static_cast<unsigned char>(ch)];
    return out;
}

// Two key bytes hold one number: ((b0 ^ 1) << 6) + (b1 >> 1).
int decode_pair(const unsigned char* b) { return ((b[0] ^ 1) << 6) + (b[1] >> 1); }

[[noreturn]] void damaged(const QString& what)
{
    throw MorphError(QStringLiteral("Морфологический словарь повреждён: %1. Переустановите программу.").arg(what));
}

// ---------------------------------------------------------------------------
// One DAWG file: a dawgdic Dictionary, and for most files its Guide after it.

class Dawg {
public:
    void load(const fs::path& path, bool with_guide)
    {
        name_ = util::path_to_qstring(path.filename());
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw MorphError(QStringLiteral("Не найден файл морфологического словаря %1.").arg(name_));
        in.seekg(0, std::ios::end);
        const auto file_size = static_cast<std::uint64_t>(in.tellg());
        in.seekg(0);
        std::uint32_t n = 0;
        if (!in.read(reinterpret_cast<char*>(&n), 4) || n == 0 || n % 256 != 0
            || 4 + std::uint64_t(n) * 4 > file_size)
            damaged(name_);
        in.seekg(0);
        if (!dic_.Read(&in))
            damaged(name_);
        std::uint64_t expected = 4 + std::uint64_t(n) * 4;
        if (with_guide) {
            std::uint32_t m = 0;
            const auto at = in.tellg();
            if (!in.read(reinterpret_cast<char*>(&m), 4) || m != n)
                damaged(name_);
            in.seekg(at);
            if (!guide_.Read(&in))
                damaged(name_);
            expected += 4 + std::uint64_t(m) * 2;
        }
        if (expected != file_size)
            damaged(name_);
        // Every transition lands inside the unit array: the root is no leaf
        // and each non-leaf unit's block of 256 children must lie within it.
        // Then no lookup can read outside the file, whatever its bytes.
        const dawgdic::DictionaryUnit* u = dic_.units();
        if (u[0].label() & dawgdic::DictionaryUnit::IS_LEAF_BIT)
            damaged(name_);
        for (std::uint32_t i = 0; i < n; ++i)
            if ((u[i].label() & dawgdic::DictionaryUnit::IS_LEAF_BIT) == 0 && (i ^ u[i].offset()) >= n)
                damaged(name_);
    }

    bool follow(unsigned char c, dawgdic::BaseType& index) const { return dic_.Follow(static_cast<char>(c), &index); }
    bool follow(std::string_view s, dawgdic::BaseType& index) const
    {
        for (char c : s)
            if (!dic_.Follow(c, &index))
                return false;
        return true;
    }
    bool has_value(dawgdic::BaseType index) const { return dic_.has_value(index); }
    int value(dawgdic::BaseType index) const { return dic_.value(index); }
    int find(std::string_view key) const
    {
        dawgdic::BaseType index = dic_.root();
        return follow(key, index) && has_value(index) ? value(index) : -1;
    }

    // Calls `sink(bytes)` for every key continuation of exactly `len` bytes
    // (1 to 16) below `index`: the payload after a separator. Depth and
    // breadth are bounded, so even a damaged guide cannot make this loop for
    // ever.
    template <class Sink>
    void complete(dawgdic::BaseType index, int len, Sink&& sink) const
    {
        // Depth first in the guide's order, without recursion: at[d] is the
        // unit at depth d, label[d] the next label to take from it and
        // tried[d] how many it has given.
        constexpr int kMaxLen = 16;
        if (len < 1 || len > kMaxLen)
            return;
        unsigned char buf[kMaxLen] = {};
        dawgdic::BaseType at[kMaxLen];
        unsigned char label[kMaxLen];
        int tried[kMaxLen];
        int d = 0;
        at[0] = index;
        label[0] = guide_.child(index);
        tried[0] = 0;
        while (d >= 0) {
            if (label[d] == 0 || tried[d] >= 256) {
                if (--d >= 0)
                    label[d] = guide_.sibling(at[d + 1]);
                continue;
            }
            ++tried[d];
            dawgdic::BaseType next = at[d];
            if (!dic_.Follow(static_cast<char>(label[d]), &next))
                damaged(name_);
            buf[d] = label[d];
            if (d + 1 == len) {
                if (has_value(next))
                    sink(static_cast<const unsigned char*>(buf));
                label[d] = guide_.sibling(next);
                continue;
            }
            ++d;
            at[d] = next;
            label[d] = guide_.child(next);
            tried[d] = 0;
        }
    }

    dawgdic::BaseType root() const { return dic_.root(); }

private:
    QString name_;
    dawgdic::Dictionary dic_;
    dawgdic::Guide guide_;
};

QByteArray read_file(const fs::path& path)
{
    QFile f(util::path_to_qstring(path));
    if (!f.open(QIODevice::ReadOnly))
        throw MorphError(QStringLiteral("Не найден файл морфологического словаря %1.")
                             .arg(util::path_to_qstring(path.filename())));
    return f.readAll();
}

util::Json read_json(const fs::path& path)
{
    try {
        return util::parse(read_file(path));
    } catch (const nlohmann::json::exception&) {
        damaged(util::path_to_qstring(path.filename()));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The analyser

struct MorphAnalyzer::Impl {
    // Told apart from every other analyser opened in the process, even one
    // at the same address later.
    std::uint64_t serial = next_serial();
    static std::uint64_t next_serial()
    {
        static std::atomic<std::uint64_t> last { 0 };
        return ++last;
    }
    fs::path dir;
    Dawg words, probabilities;
    std::vector<std::unique_ptr<Dawg>> predictions;  // one per paradigm prefix
    std::vector<QString> prefixes;   // paradigm prefixes: "", "по", "наи"
    // The paradigms laid flat at load: every form's suffix, tag and prefix
    // in one array, paradigm after paradigm, and the suffixes' letters in
    // one text, so that reading a form touches little memory.
    struct Form {
        std::uint32_t suffix;  // where in suffix_text << 8 | its length
        std::uint16_t tag;
        std::uint16_t prefix;
    };
    using Paradigm = std::span<const Form>;
    std::vector<Form> paradigm_forms;
    std::vector<std::uint32_t> paradigm_starts;  // one more than there are paradigms
    std::u16string suffix_text;
    std::vector<Tag::Data> tags;     // the gramtab, then our own tags
    int max_suffix_length = 5;
    const Tag::Data* latn = nullptr;
    const Tag::Data* numb = nullptr;
    const Tag::Data* unkn = nullptr;

    Paradigm paradigm(int id) const
    {
        if (id < 0 || id + 1 >= static_cast<int>(paradigm_starts.size()))
            damaged(QStringLiteral("words.dawg"));
        const std::uint32_t start = paradigm_starts[static_cast<std::size_t>(id)];
        return Paradigm(paradigm_forms).subspan(start, paradigm_starts[static_cast<std::size_t>(id) + 1] - start);
    }
    static int forms(Paradigm p) { return static_cast<int>(p.size()); }
    QStringView suffix_of(Paradigm p, int form) const
    {
        const std::uint32_t at = p[static_cast<std::size_t>(form)].suffix;
        return QStringView(suffix_text).mid(at >> 8, at & 0xFF);
    }
    const Tag::Data& tag_of(Paradigm p, int form) const { return tags[p[static_cast<std::size_t>(form)].tag]; }
    const QString& prefix_of(Paradigm p, int form) const { return prefixes[p[static_cast<std::size_t>(form)].prefix]; }

    void load(const fs::path& folder);
    // The payloads found under the spellings of one key. Every spelling is as
    // long as the key, so one is found by where it starts in `spellings`.
    struct Hits {
        struct Hit {
            std::size_t at;
            std::array<int, 3> v;
        };
        std::vector<Hit> list;
        std::string spellings;
        std::string walk;  // the spelling being walked
        void clear()
        {
            list.clear();
            spellings.clear();
        }
        std::string_view spelling(const Hit& h) const { return std::string_view(spellings).substr(h.at, walk.size()); }
    };
    void lookup(std::string_view key, const Dawg& dawg, int payload, Hits& out) const;
    std::vector<Parse> dictionary(QStringView word, const MorphAnalyzer* owner) const;
    std::vector<Parse> predict(QStringView word, const MorphAnalyzer* owner) const;
    std::vector<Parse> hyphenated(QStringView word, const MorphAnalyzer* owner) const;
    std::vector<Parse> analyse(QStringView word, const MorphAnalyzer* owner) const;
    bool in_dictionary(QStringView word) const;
    bool fill(Parse& r, const QString& fixed, int paradigm, int form, const MorphAnalyzer* owner,
              std::span<const Parse> earlier) const;
};

void MorphAnalyzer::Impl::load(const fs::path& folder)
{
    dir = folder;
    if (!fs::is_directory(folder))
        throw MorphError(QStringLiteral("Не найден морфологический словарь (%1).")
                             .arg(util::path_to_qstring(folder)));

    // meta.json: a list of [key, value] pairs.
    const util::Json meta_list = read_json(folder / "meta.json");
    util::Json meta = util::Json::object();
    if (!meta_list.is_array())
        damaged(QStringLiteral("meta.json"));
    for (const auto& kv : meta_list)
        if (kv.is_array() && kv.size() == 2 && kv[0].is_string())
            meta[kv[0].get<std::string>()] = kv[1];
    if (meta.value("format_version", std::string()) != "2.4" || meta.value("language_code", std::string()) != "ru")
        damaged(QStringLiteral("meta.json"));
    try {
        const auto& options = meta.at("compile_options");
        max_suffix_length = options.at("max_suffix_length").get<int>();
        for (const auto& p : options.at("paradigm_prefixes"))
            prefixes.push_back(QString::fromStdString(p.get<std::string>()));
    } catch (const nlohmann::json::exception&) {
        damaged(QStringLiteral("meta.json"));
    }
    if (prefixes.empty() || !prefixes[0].isEmpty() || max_suffix_length < 1 || max_suffix_length > 10)
        damaged(QStringLiteral("meta.json"));
    auto expect_count = [&](const char* key, std::size_t got, const char* file) {
        if (!meta.contains(key) || !meta[key].is_number_integer() || meta[key].get<std::size_t>() != got)
            damaged(QString::fromLatin1(file));
    };

    const util::Json gramtab = read_json(folder / "gramtab-opencorpora-int.json");
    if (!gramtab.is_array())
        damaged(QStringLiteral("gramtab-opencorpora-int.json"));
    tags.reserve(gramtab.size() + 3);
    for (const auto& t : gramtab) {
        if (!t.is_string())
            damaged(QStringLiteral("gramtab-opencorpora-int.json"));
        tags.push_back(make_tag(QString::fromStdString(t.get<std::string>())));
    }
    expect_count("gramtab_length", tags.size(), "gramtab-opencorpora-int.json");
    const std::size_t dictionary_tags = tags.size();
    tags.push_back(make_tag(QStringLiteral("LATN")));
    tags.push_back(make_tag(QStringLiteral("NUMB")));
    tags.push_back(make_tag(QStringLiteral("UNKN")));
    latn = &tags[dictionary_tags];
    numb = &tags[dictionary_tags + 1];
    unkn = &tags[dictionary_tags + 2];

    const util::Json suffix_list = read_json(folder / "suffixes.json");
    if (!suffix_list.is_array())
        damaged(QStringLiteral("suffixes.json"));
    std::vector<std::uint32_t> suffixes;  // as in Form::suffix
    for (const auto& s : suffix_list) {
        if (!s.is_string())
            damaged(QStringLiteral("suffixes.json"));
        const QString suffix = QString::fromStdString(s.get<std::string>());
        if (suffix.size() > 0xFF || suffix_text.size() + std::size_t(suffix.size()) >= (std::size_t(1) << 24))
            damaged(QStringLiteral("suffixes.json"));
        suffixes.push_back(static_cast<std::uint32_t>(suffix_text.size() << 8 | std::size_t(suffix.size())));
        suffix_text.append(reinterpret_cast<const char16_t*>(suffix.utf16()), std::size_t(suffix.size()));
    }
    expect_count("suffixes_length", suffixes.size(), "suffixes.json");

    // paradigms.array: a little-endian uint16 count, then per paradigm its
    // length and that many uint16: suffix ids, tag ids, prefix ids, one third each.
    const QByteArray raw = read_file(folder / "paradigms.array");
    const auto* p = reinterpret_cast<const unsigned char*>(raw.constData());
    const std::size_t size = static_cast<std::size_t>(raw.size());
    std::size_t at = 0;
    auto u16 = [&](std::size_t i) -> std::uint16_t {
        if (i + 2 > size)
            damaged(QStringLiteral("paradigms.array"));
        return static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8));
    };
    const std::uint16_t count = u16(at);
    at += 2;
    paradigm_starts.reserve(std::size_t(count) + 1);
    paradigm_forms.reserve(size / 6);
    for (std::uint16_t k = 0; k < count; ++k) {
        const std::uint16_t len = u16(at);
        if (len == 0 || len % 3 != 0)
            damaged(QStringLiteral("paradigms.array"));
        const std::size_t n = len / 3, base = at + 2;
        at = base + 2 * std::size_t(len);
        paradigm_starts.push_back(static_cast<std::uint32_t>(paradigm_forms.size()));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint16_t suffix = u16(base + 2 * i), tag = u16(base + 2 * (n + i)),
                                prefix = u16(base + 2 * (2 * n + i));
            if (suffix >= suffixes.size() || tag >= dictionary_tags || prefix >= prefixes.size())
                damaged(QStringLiteral("paradigms.array"));
            paradigm_forms.push_back({suffixes[suffix], tag, prefix});
        }
    }
    paradigm_starts.push_back(static_cast<std::uint32_t>(paradigm_forms.size()));
    if (at != size)
        damaged(QStringLiteral("paradigms.array"));
    expect_count("paradigms_length", count, "paradigms.array");

    words.load(folder / "words.dawg", true);
    probabilities.load(folder / "p_t_given_w.intdawg", true);
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        predictions.push_back(std::make_unique<Dawg>());
        predictions.back()->load(folder / ("prediction-suffixes-" + std::to_string(i) + ".dawg"), true);
    }

    // The files agree with each other: a plain word reads as it should.
    for (const char* probe : {"договор", "иванов"}) {
        const auto rs = dictionary(QString::fromUtf8(probe), nullptr);
        if (rs.empty())
            damaged(QStringLiteral("words.dawg"));
    }
}

namespace {

// The walk of lookup(): one step per key byte, and a second branch at each
// «е», where the dictionary may spell «ё».
struct KeyWalk {
    const Dawg& dawg;
    std::string_view key;
    int payload;
    MorphAnalyzer::Impl::Hits& out;

    void from(std::size_t pos, dawgdic::BaseType index) const
    {
        for (; pos < key.size(); ++pos) {
            const auto c = static_cast<unsigned char>(key[pos]);
            if (c == kSmallE) {
                dawgdic::BaseType yo = index;
                if (dawg.follow(c, index)) {
                    out.walk[pos] = static_cast<char>(c);
                    from(pos + 1, index);
                }
                if (dawg.follow(kSmallYo, yo)) {
                    out.walk[pos] = static_cast<char>(kSmallYo);
                    from(pos + 1, yo);
                }
                return;
            }
            if (!dawg.follow(c, index))
                return;
        }
        if (!dawg.follow(kSeparator, index))
            return;
        const std::size_t at = out.spellings.size();
        out.spellings.append(out.walk);
        dawg.complete(index, payload, [&](const unsigned char* b) {
            std::array<int, 3> v{};
            for (int i = 0; i < payload / 2; ++i)
                v[static_cast<std::size_t>(i)] = decode_pair(b + 2 * i);
            out.list.push_back({at, v});
        });
    }
};

// Whether `fixed` starts with `prefix` and ends with `suffix`, apart.
bool has_affixes(QStringView fixed, QStringView prefix, QStringView suffix)
{
    return fixed.size() >= prefix.size() + suffix.size()
           && std::equal(prefix.begin(), prefix.end(), fixed.begin())
           && std::equal(suffix.begin(), suffix.end(), fixed.end() - suffix.size());
}

// Equal texts, told apart without a call where they are the same memory.
bool same_text(QStringView a, QStringView b)
{
    return a.size() == b.size() && (a.data() == b.data() || std::equal(a.begin(), a.end(), b.begin()));
}

// Readings of one spelling often share a stem, or a lexeme and so its
// dictionary form: those are taken from the few readings made before this one.
constexpr std::size_t kSharedLookBack = 16;

}  // namespace

// Walks `key` in `dawg`, letting «е» also match «ё», then the separator, and
// collects every payload of `payload` bytes with the spelling that the
// dictionary holds, in the order of the dictionary.
void MorphAnalyzer::Impl::lookup(std::string_view key, const Dawg& dawg, int payload, Hits& out) const
{
    out.walk.assign(key);
    KeyWalk{dawg, key, payload, out}.from(0, dawg.root());
}

// Fills `r` as the reading of `fixed` in form `form` of the paradigm, all
// but its spelling, which the caller moves in where it can; false when the
// spelling does not have the affixes of that form. Readings in `earlier`
// lend their strings where they are the same.
bool MorphAnalyzer::Impl::fill(Parse& r, const QString& fixed, int paradigm_id, int form,
                               const MorphAnalyzer* owner, std::span<const Parse> earlier) const
{
    const auto para = paradigm(paradigm_id);
    if (form < 0 || form >= forms(para))
        damaged(QStringLiteral("words.dawg"));
    const QStringView suffix = suffix_of(para, form);
    const QString& prefix = prefix_of(para, form);
    if (!has_affixes(fixed, prefix, suffix))
        return false;
    const QStringView stem = QStringView(fixed).mid(prefix.size(), fixed.size() - prefix.size() - suffix.size());
    const QString& prefix0 = prefix_of(para, 0);
    const QStringView suffix0 = suffix_of(para, 0);
    const Form& f = para[static_cast<std::size_t>(form)];
    const bool normal = form == 0 || (para[0].prefix == f.prefix && para[0].suffix == f.suffix)
                        || (same_text(prefix0, prefix) && same_text(suffix0, suffix));
    const Parse* same_stem = nullptr;
    const Parse* same_lexeme = nullptr;
    for (std::size_t i = earlier.size() > kSharedLookBack ? earlier.size() - kSharedLookBack : 0;
         i < earlier.size() && !same_lexeme && !(normal && same_stem); ++i) {
        const Parse& o = earlier[i];
        if (o.pieces.size() != 1 || !o.pieces[0].before.isEmpty() || !same_text(o.pieces[0].stem, stem))
            continue;
        same_stem = &o;
        if (o.pieces[0].paradigm == paradigm_id && !normal)
            same_lexeme = &o;
    }
    // Shared, not copied, where the stem or the dictionary form is the word
    // or the stem.
    QString stem_text;
    if (prefix.isEmpty() && suffix.isEmpty())
        stem_text = fixed;
    else if (same_stem)
        stem_text = same_stem->pieces[0].stem;
    else
        stem_text = stem.toString();
    r.tag = Tag(&tag_of(para, form));
    if (normal) {
        r.normal_form = fixed;
    } else if (same_lexeme) {
        r.normal_form = same_lexeme->normal_form;
    } else if (prefix0.isEmpty() && suffix0.isEmpty()) {
        r.normal_form = stem_text;
    } else {
        r.normal_form = QString(prefix0.size() + stem.size() + suffix0.size(), Qt::Uninitialized);
        QChar* d = r.normal_form.data();
        d = std::copy(prefix0.begin(), prefix0.end(), d);
        d = std::copy(stem.begin(), stem.end(), d);
        std::copy(suffix0.begin(), suffix0.end(), d);
    }
    r.analyzer = owner;
    r.pieces.push_back({QString(), std::move(stem_text), paradigm_id, form});
    return true;
}

namespace {

// Keeps the first of readings equal in tag, spelling and dictionary form.
void dedupe(std::vector<Parse>& rs)
{
    if (rs.size() < 2)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const Parse& r = rs[i];
        const bool seen = std::any_of(rs.begin(), rs.begin() + static_cast<std::ptrdiff_t>(kept), [&](const Parse& o) {
            return o.tag == r.tag && o.word == r.word && o.normal_form == r.normal_form;
        });
        if (seen)
            continue;
        if (kept != i)
            rs[kept] = std::move(rs[i]);
        ++kept;
    }
    rs.erase(rs.begin() + static_cast<std::ptrdiff_t>(kept), rs.end());
}

// Stable, as std::stable_sort, but without its buffer: a word has few readings.
void sort_by_score(std::vector<Parse>& rs)
{
    if (rs.size() > 16) {
        std::stable_sort(rs.begin(), rs.end(), [](const Parse& a, const Parse& b) { return a.score > b.score; });
        return;
    }
    for (std::size_t i = 1; i < rs.size(); ++i) {
        if (!(rs[i].score > rs[i - 1].score))
            continue;
        Parse r = std::move(rs[i]);
        std::size_t j = i;
        for (; j > 0 && r.score > rs[j - 1].score; --j)
            rs[j] = std::move(rs[j - 1]);
        rs[j] = std::move(r);
    }
}

}  // namespace

std::vector<Parse> MorphAnalyzer::Impl::dictionary(QStringView word, const MorphAnalyzer* owner) const
{
    // Scratch of this thread, kept between words: nothing here calls
    // dictionary() again while it is in use.
    struct DictionaryScratch {
        std::string key;
        Hits hits;
    };
    auto& [key, hits] = platform::thread_object<DictionaryScratch>();
    if (!to_cp1251(word, key))
        return {};
    hits.clear();
    lookup(key, words, 4, hits);
    // Every hit is a reading: they are made in place.
    std::vector<Parse> rs(hits.list.size());
    // P(tag | word) from the corpus, keyed by spelling, ":" and tag text; a
    // spelling's readings come together, so its key start is walked once, and
    // a tag met again in them is not walked again.
    // Equal readings get equal scores, so scoring before dedupe changes none.
    QString spelled;
    dawgdic::BaseType at = 0;
    bool has_at = false;
    std::size_t spelling_start = 0;
    for (std::size_t i = 0; i < hits.list.size(); ++i) {
        const auto& [from, v] = hits.list[i];
        if (i == 0 || from != hits.list[i - 1].at) {
            const std::string_view spelling = hits.spelling(hits.list[i]);
            spelled = from_cp1251(spelling);
            at = probabilities.root();
            has_at = probabilities.follow(spelling, at) && probabilities.follow(static_cast<unsigned char>(':'), at);
            spelling_start = i;
        }
        Parse& r = rs[i];
        if (!fill(r, spelled, v[0], v[1], owner, std::span<const Parse>(rs.data(), i)))
            damaged(QStringLiteral("words.dawg"));
        if (i + 1 == hits.list.size() || hits.list[i + 1].at != from)
            r.word = std::move(spelled);  // the spelling's last reading
        else
            r.word = spelled;
        if (!has_at)
            continue;
        const auto mine = rs.begin() + static_cast<std::ptrdiff_t>(i);
        const auto same_tag = std::find_if(rs.begin() + static_cast<std::ptrdiff_t>(spelling_start), mine,
                                           [&](const Parse& o) { return o.tag == r.tag; });
        if (same_tag != mine) {
            r.score = same_tag->score;
            continue;
        }
        int p = -1;
        dawgdic::BaseType t = at;
        if (probabilities.follow(tag_of(paradigm(v[0]), v[1]).key, t) && probabilities.has_value(t))
            p = probabilities.value(t);
        r.score = p > 0 ? p / 1000000.0 : 0.0;
    }
    dedupe(rs);
    if (rs.empty())
        return rs;

    // An even share where the corpus knows none.
    double total = 0.0;
    for (const auto& r : rs)
        total += r.score;
    if (total <= 0.0)
        for (auto& r : rs)
            r.score = 1.0 / static_cast<double>(rs.size());
    sort_by_score(rs);
    return rs;
}

bool MorphAnalyzer::Impl::in_dictionary(QStringView word) const
{
    std::string key;
    if (word.isEmpty() || !to_cp1251(word, key))
        return false;
    // A key is in the dictionary when the separator follows some spelling.
    struct Walk {
        const Dawg& d;
        const std::string& key;
        bool at(std::size_t pos, dawgdic::BaseType index) const
        {
            if (pos == key.size())
                return d.follow(kSeparator, index);
            const auto c = static_cast<unsigned char>(key[pos]);
            dawgdic::BaseType next = index;
            if (d.follow(c, next) && at(pos + 1, next))
                return true;
            next = index;
            return c == kSmallE && d.follow(kSmallYo, next) && at(pos + 1, next);
        }
    };
    return Walk{words, key}.at(0, words.root());
}

// Readings guessed from the longest ending that the dictionary's words share
// with this one, each weighted by how many dictionary words it comes from.
std::vector<Parse> MorphAnalyzer::Impl::predict(QStringView word, const MorphAnalyzer* owner) const
{
    std::vector<Parse> rs;
    for (std::size_t pid = 0; pid < prefixes.size(); ++pid) {
        const QString& prefix = prefixes[pid];
        if (!word.startsWith(prefix) || word.size() - prefix.size() < 2)
            continue;
        std::vector<Parse> found;
        double total = 0.0;
        const qsizetype longest = std::min<qsizetype>(max_suffix_length, word.size() - prefix.size() - 1);
        // The longest ending shared by more than one dictionary word decides.
        for (qsizetype len = longest; len >= 1 && total <= 1.0; --len) {
            const QStringView end = word.right(len);
            std::string key;
            if (!to_cp1251(end, key))
                return {};
            Hits hits;
            lookup(key, *predictions[pid], 6, hits);
            const QString start = word.left(word.size() - len).toString();
            for (const auto& hit : hits.list) {
                const auto& v = hit.v;
                const int count = v[0];
                const auto para = paradigm(v[1]);
                if (v[2] < 0 || v[2] >= forms(para))
                    damaged(QStringLiteral("prediction-suffixes"));
                if (!tag_of(para, v[2]).productive)
                    continue;
                Parse r;
                QString fixed = start + from_cp1251(hits.spelling(hit));
                if (!fill(r, fixed, v[1], v[2], owner, found) || r.pieces[0].stem.isEmpty())
                    continue;
                r.word = std::move(fixed);
                r.score = count;
                r.predicted = true;
                total += count;
                found.push_back(std::move(r));
            }
        }
        for (auto& r : found) {
            r.score = total > 0 ? r.score / total : 0.0;
            rs.push_back(std::move(r));
        }
    }
    // The same reading from several dictionary words counts once, with the
    // weights added up.
    std::vector<Parse> merged;
    for (auto& r : rs) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const Parse& o) {
            return o.tag == r.tag && o.word == r.word && o.normal_form == r.normal_form;
        });
        if (it == merged.end())
            merged.push_back(std::move(r));
        else
            it->score += r.score;
    }
    sort_by_score(merged);
    return merged;
}

namespace {

// Particles written after a hyphen that leave the word before them as it is.
bool is_particle(QStringView s)
{
    static const char16_t* const particles[] = {u"то", u"либо", u"нибудь", u"ка", u"таки", u"де", u"с"};
    for (const char16_t* p : particles)
        if (s == QStringView(p))
            return true;
    return false;
}

bool proper(const Tag& t)
{
    static const int marks[] = {gid("Surn"), gid("Name"), gid("Patr"), gid("Geox"), gid("Orgn")};
    return std::any_of(std::begin(marks), std::end(marks), [&](int id) { return t.has(id); });
}

// Two readings that decline together: the same part of speech, case and
// number, and no clash of genders.
bool agree(const Tag& a, const Tag& b)
{
    if (a.pos() != b.pos() || a.grammatical_case() != b.grammatical_case() || a.number() != b.number())
        return false;
    const auto ga = a.gender(), gb = b.gender();
    return ga.empty() || gb.empty() || ga == gb || ga == "Ms-f" || gb == "Ms-f";
}

constexpr std::size_t kMaxHyphenReadings = 48;
constexpr qsizetype kMaxHyphens = 4;

}  // namespace

// A hyphenated word outside the dictionary: either both sides decline
// together («Иванова-Петрова», «Петрова-Водкина»), or the left side stays as it
// is and the right one declines («бизнес-центра»), or a particle follows.
std::vector<Parse> MorphAnalyzer::Impl::hyphenated(QStringView word, const MorphAnalyzer* owner) const
{
    const qsizetype cut = word.indexOf(QLatin1Char('-'));
    const QStringView left = word.left(cut);
    const QStringView right = word.mid(cut + 1);
    std::vector<Parse> out;
    if (is_particle(right)) {
        for (Parse r : analyse(left, owner)) {
            r.word += QLatin1Char('-') + right.toString();
            r.normal_form += QLatin1Char('-') + right.toString();
            r.after += QLatin1Char('-') + right.toString();
            out.push_back(std::move(r));
        }
        return out;
    }
    const std::vector<Parse> ls = analyse(left, owner);
    const std::vector<Parse> rs = analyse(right, owner);
    const bool names = std::any_of(ls.begin(), ls.end(), [](const Parse& p) { return proper(p.tag); })
                       && std::any_of(rs.begin(), rs.end(), [](const Parse& p) { return proper(p.tag); });
    // Names decline on both sides; other words mostly keep the left side.
    const double fixed_weight = names ? 0.25 : 1.0;
    for (const Parse& l : ls) {
        if (l.pieces.empty() || !l.after.isEmpty())
            continue;
        for (const Parse& r : rs) {
            if (!agree(l.tag, r.tag))
                continue;
            Parse c = r;
            c.word = l.word + QLatin1Char('-') + r.word;
            c.normal_form = l.normal_form + QLatin1Char('-') + r.normal_form;
            c.score = l.score * r.score * (proper(l.tag) && proper(r.tag) ? 1.0 : 0.5);
            c.predicted = l.predicted || r.predicted;
            c.pieces = l.pieces;
            for (std::size_t i = 0; i < r.pieces.size(); ++i) {
                Parse::Piece p = r.pieces[i];
                if (i == 0)
                    p.before = QLatin1Char('-') + p.before;
                c.pieces.push_back(std::move(p));
            }
            out.push_back(std::move(c));
        }
    }
    const QString fixed_left = left.toString() + QLatin1Char('-');
    for (Parse r : rs) {
        r.word = fixed_left + r.word;
        r.normal_form = fixed_left + r.normal_form;
        r.score *= fixed_weight;
        if (r.pieces.empty())
            r.after = fixed_left + r.after;
        else
            r.pieces[0].before = fixed_left + r.pieces[0].before;
        out.push_back(std::move(r));
    }
    dedupe(out);
    sort_by_score(out);
    if (out.size() > kMaxHyphenReadings)
        out.resize(kMaxHyphenReadings);
    return out;
}

std::vector<Parse> MorphAnalyzer::Impl::analyse(QStringView word, const MorphAnalyzer* owner) const
{
    if (word.isEmpty())
        return {};
    std::vector<Parse> rs = dictionary(word, owner);
    if (!rs.empty())
        return rs;
    if (word.contains(u'ё')) {
        // A «ё» the dictionary spells «е».
        QString plain = word.toString();
        plain.replace(u'ё', u'е');
        rs = dictionary(plain, owner);
        if (!rs.empty())
            return rs;
    }
    const qsizetype hyphen = word.indexOf(QLatin1Char('-'));
    if (hyphen > 0 && hyphen < word.size() - 1 && word.count(QLatin1Char('-')) <= kMaxHyphens) {
        rs = hyphenated(word, owner);
        if (!rs.empty())
            return rs;
    }
    bool cyrillic = true, latin = false, digit = false, letter = false;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        const bool cyr = (u >= 0x0430 && u <= 0x044F) || u == 0x0451;
        cyrillic = cyrillic && (cyr || u == '-');
        latin = latin || (u >= 'a' && u <= 'z');
        digit = digit || c.isDigit();
        letter = letter || c.isLetter();
    }
    if (cyrillic) {
        rs = predict(word, owner);
        if (!rs.empty())
            return rs;
    }
    const Tag::Data* tag = latin ? latn : (digit && !letter) ? numb : (letter || digit) ? unkn : nullptr;
    if (!tag)
        return {};
    Parse r;
    r.word = word.toString();
    r.normal_form = r.word;
    r.tag = Tag(tag);
    r.score = 1.0;
    r.predicted = true;
    r.analyzer = owner;
    r.after = r.word;
    return {r};
}

MorphAnalyzer::MorphAnalyzer() : impl_(std::make_unique<Impl>()) {}
MorphAnalyzer::~MorphAnalyzer() = default;

std::shared_ptr<const MorphAnalyzer> MorphAnalyzer::open(const fs::path& dir)
{
    std::shared_ptr<MorphAnalyzer> a(new MorphAnalyzer());
    a->impl_->load(dir);
    return a;
}

const fs::path& MorphAnalyzer::dir() const { return impl_->dir; }

namespace {

// The readings of the words a thread read last, by the word's hash: a word is
// often read again soon (each grammatical case of a name is made from the
// readings of its parts, a name's words recur along a text).
struct RecentParses {
    static constexpr std::size_t kSlots = 512;
    struct Slot {
        std::uint64_t analyser = 0; // Impl::serial; 0 for none
        QString word;
        std::vector<Parse> parses;
    };
    std::array<Slot, kSlots> recent;
};

} // namespace

std::vector<Parse> MorphAnalyzer::parse(QStringView word) const
{
    auto& slot = platform::thread_object<RecentParses>().recent[qHash(word) % RecentParses::kSlots];
    if (slot.analyser == impl_->serial && slot.word == word)
        return slot.parses;
    std::vector<Parse> parses = read(word);
    slot.analyser = 0; // so that a copy that throws leaves no slot half made
    slot.word = word.toString();
    slot.parses = parses;
    slot.analyser = impl_->serial;
    return parses;
}

std::vector<Parse> MorphAnalyzer::read(QStringView word) const
{
    // Most words come in lower case already: no copy for them.
    const bool lower = std::all_of(word.begin(), word.end(), [](QChar c) {
        // Lower-case Cyrillic and ASCII without asking the Unicode tables.
        const char16_t u = c.unicode();
        if ((u >= 0x0430 && u <= 0x044F) || u == 0x0451 || (u >= 'a' && u <= 'z') || u == '-')
            return true;
        if ((u >= 0x0410 && u <= 0x042F) || (u >= 'A' && u <= 'Z'))
            return false;
        return !c.isSurrogate() && c.toLower() == c;
    });
    if (lower)
        return impl_->analyse(word, this);
    return impl_->analyse(util::lower(word.toString()), this);
}

bool MorphAnalyzer::known(QStringView word) const
{
    QString w = util::lower(word.toString());
    // As in parse: a «ё» that the dictionary spells «е» still counts.
    auto held = [&](const QString& x) {
        return impl_->in_dictionary(x) || (x.contains(u'ё') && impl_->in_dictionary(QString(x).replace(u'ё', u'е')));
    };
    if (held(w))
        return true;
    const QStringList parts = w.split(QLatin1Char('-'));
    return parts.size() > 1 && std::all_of(parts.begin(), parts.end(), held);
}

// ---------------------------------------------------------------------------
// Inflection

namespace {

// The grammemes of each grammeme's category, none for one of no category.
const std::array<Grammemes, kGrammemeCount>& category_members()
{
    static const std::array<Grammemes, kGrammemeCount> members = [] {
        std::array<Grammemes, kGrammemeCount> out;
        for (int id = 0; id < kGrammemeCount; ++id)
            for (int other = 0; kGrammemes[id].category != kNoCategory && other < kGrammemeCount; ++other)
                if (kGrammemes[other].category == kGrammemes[id].category)
                    out[static_cast<std::size_t>(id)].add(other);
        return out;
    }();
    return members;
}

// The grammemes of `tag` with those of each category named in `required`
// replaced by the required ones: the form that inflection aims at.
Grammemes aimed_at(const Grammemes& tag, const Grammemes& required)
{
    const auto& members = category_members();
    Grammemes g = tag;
    for (int id = 0; id < kGrammemeCount; ++id)
        if (required.has(id))
            g = g ^ (g & members[static_cast<std::size_t>(id)]);
    return g | required;
}

}  // namespace

std::optional<Parse> Parse::inflect(const Grammemes& required) const
{
    if (pieces.empty() || !analyzer)
        return tag.grammemes().contains(required) ? std::optional<Parse>(*this) : std::nullopt;
    const auto& impl = analyzer->impl();
    Parse out = *this;
    out.word.clear();
    for (auto& piece : out.pieces) {
        const auto para = impl.paradigm(piece.paradigm);
        const Grammemes aim = aimed_at(impl.tag_of(para, piece.form).grammemes, required);
        int best = -1;
        double best_similarity = 0.0;
        for (int j = 0; j < MorphAnalyzer::Impl::forms(para); ++j) {
            const Grammemes& g = impl.tag_of(para, j).grammemes;
            if (!g.contains(required))
                continue;
            const double similarity = static_cast<double>((aim & g).size()) - 0.1 * static_cast<double>((aim ^ g).size());
            if (best < 0 || similarity > best_similarity) {
                best = j;
                best_similarity = similarity;
            }
        }
        if (best < 0)
            return std::nullopt;
        piece.form = best;
        out.word.append(piece.before).append(impl.prefix_of(para, best)).append(piece.stem).append(impl.suffix_of(para, best));
        out.tag = Tag(&impl.tag_of(para, best));
    }
    out.word += after;
    return out;
}

// ---------------------------------------------------------------------------
// Finding the dictionary and the shared analyser

namespace {

fs::path executable_dir()
{
#ifdef _WIN32
    std::wstring buf(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0 || n >= buf.size())
        return {};
    buf.resize(n);
    return fs::path(buf).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
#endif
}

bool holds_dictionary(const fs::path& dir)
{
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / "words.dawg", ec);
}

}  // namespace

fs::path find_morph_dir()
{
    std::vector<fs::path> tried;
    fs::path d = executable_dir();
    for (int up = 0; up < 4 && !d.empty(); ++up) {
        tried.push_back(d / "share" / "verdolina" / "morph");
        if (!d.has_parent_path() || d.parent_path() == d)
            break;
        d = d.parent_path();
    }
#ifdef VERDOLINA_MORPH_DICT_DIR
    tried.push_back(fs::path(VERDOLINA_MORPH_DICT_DIR));
#endif
    for (const auto& dir : tried)
        if (holds_dictionary(dir))
            return dir;
    throw MorphError(QStringLiteral("Не найден морфологический словарь: без него обезличивание невозможно. "
                                    "Переустановите программу."));
}

const MorphAnalyzer& morph()
{
    static std::atomic<const MorphAnalyzer*> ready{nullptr};
    static std::mutex lock;
    static std::shared_ptr<const MorphAnalyzer> held;
    if (const MorphAnalyzer* a = ready.load(std::memory_order_acquire))
        return *a;
    std::lock_guard guard(lock);
    if (!held) {
        held = MorphAnalyzer::open(find_morph_dir());
        ready.store(held.get(), std::memory_order_release);
    }
    return *held;
}

// ---------------------------------------------------------------------------
// Memoised word tests

bool NameRoles::contains(std::string_view role) const
{
    if (role == "Surn")
        return contains(Surn);
    if (role == "Name")
        return contains(Name);
    if (role == "Patr")
        return contains(Patr);
    return false;
}

namespace {

constexpr std::size_t kMemoSize = 20000;

NameRoles read_name_roles(const QString& w)
{
    static const int surn = gid("Surn"), name = gid("Name"), patr = gid("Patr");
    unsigned bits = 0;
    for (const Parse& p : morph().parse(w)) {
        if (p.tag.has(surn))
            bits |= NameRoles::Surn;
        if (p.tag.has(name))
            bits |= NameRoles::Name;
        if (p.tag.has(patr))
            bits |= NameRoles::Patr;
    }
    return NameRoles(bits);
}

}  // namespace

NameRoles name_roles(const QString& word)
{
    if (word.size() < 2)
        return {};
    struct Use;
    return platform::thread_object<RecentAnswers<NameRoles, Use>>().get(word, [&word] {
        static LruMemo<QString, NameRoles> memo(kMemoSize);
        return memo.get(word, read_name_roles);
    });
}

bool known(const QString& word)
{
    struct Use;
    return platform::thread_object<RecentAnswers<bool, Use>>().get(word, [&word] {
        static LruMemo<QString, bool> memo(kMemoSize);
        return memo.get(word, [](const QString& w) { return morph().known(w); });
    });
}

bool place_name(const QString& word)
{
    static const int geox = Grammemes::id_of("Geox");
    const std::vector<Parse> rs = morph().parse(util::lower(word));
    return std::any_of(rs.begin(), rs.end(), [](const Parse& p) { return p.tag.has(geox); });
}

}  // namespace verdolina::anon
