#pragma once
// The shared Russian morphological analyser, our own code over the OpenCorpora
// dictionary files (words.dawg, paradigms.array, suffixes.json, the gramtab,
// the prediction-suffix DAWGs and p_t_given_w.intdawg).
//
// API in short:
//   const MorphAnalyzer& m = morph();        // process-wide, opened on first use
//   std::vector<Parse> rs = m.parse(u"Ивановой");   // most probable first
//   rs[0].tag.has("Surn"); rs[0].tag.gender();      // "femn"
//   rs[0].normal_form;  rs[0].word;  rs[0].score;  rs[0].predicted;
//   std::optional<Parse> f = rs[0].inflect({"nomn", "sing", "femn"});   // «иванова»
//   m.known(u"договор");                    // true: in the dictionary, not guessed
//   name_roles(u"Иванов");                  // {Surn}: memoised, 20000 entries
//   known(u"Займодавец");                   // false: memoised dictionary test
//
// Letter case is ignored (words are looked up in lower case) and «е» in a word
// also matches «ё» of the dictionary. Words outside the dictionary get readings
// guessed from their ending, marked `predicted`. A hyphenated word is one unit:
// its parts are read together when the whole is not in the dictionary.
//
// A MorphAnalyzer is immutable once opened and safe for any number of
// concurrent readers. A Parse refers to its analyser and must not outlive it
// (the one of morph() lives for the whole process). A dictionary that is
// missing or damaged raises MorphError; nothing is ever analysed without it.
#include <QString>
#include <QStringView>
#include <bitset>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "util/error.h"

namespace verdolina::anon {

class MorphError : public Error {
public:
    using Error::Error;
    const char* type_name() const noexcept override { return "MorphError"; }
};

// A set of grammemes of the OpenCorpora tag set ("NOUN", "nomn", "Surn"...).
// A name outside the tag set is kept as a member that no tag holds, so asking
// for a form with it finds none.
class Grammemes {
public:
    static constexpr int kCapacity = 128;

    Grammemes() = default;
    Grammemes(std::initializer_list<std::string_view> names);

    void add(std::string_view name);
    void add(int id) { bits_.set(static_cast<std::size_t>(id)); }
    void remove(int id) { bits_.reset(static_cast<std::size_t>(id)); }
    bool has(std::string_view name) const;
    bool has(int id) const { return id >= 0 && bits_.test(static_cast<std::size_t>(id)); }
    bool contains(const Grammemes& other) const { return (other.bits_ & ~bits_).none(); }
    bool empty() const { return bits_.none(); }
    std::size_t size() const { return bits_.count(); }
    std::vector<std::string_view> names() const;

    Grammemes operator&(const Grammemes& o) const { return Grammemes(bits_ & o.bits_); }
    Grammemes operator|(const Grammemes& o) const { return Grammemes(bits_ | o.bits_); }
    Grammemes operator^(const Grammemes& o) const { return Grammemes(bits_ ^ o.bits_); }
    bool operator==(const Grammemes&) const = default;

    // The id of a grammeme name; -1 for a name outside the tag set.
    static int id_of(std::string_view name);
    static std::string_view name_of(int id);

private:
    explicit Grammemes(std::bitset<kCapacity> bits) : bits_(bits) {}
    std::bitset<kCapacity> bits_;
};

// The tag of one reading: its grammemes and the categories read from them.
class Tag {
public:
    struct Data;
    Tag() = default;
    explicit Tag(const Data* d) : d_(d) {}

    bool has(std::string_view grammeme) const;
    bool has(int id) const;
    const Grammemes& grammemes() const;
    // "masc", "femn", "neut", "Ms-f" (common gender) or empty.
    std::string_view gender() const;
    // "sing", "plur" or empty.
    std::string_view number() const;
    // "nomn", "gent", ..., the rare cases "gen2", "loc2", "voct"... or empty.
    std::string_view grammatical_case() const;
    // Part of speech ("NOUN", "ADJF"...), "LATN", "NUMB", "UNKN" or empty.
    std::string_view pos() const;
    // The tag as the dictionary writes it: "NOUN,anim,masc,Surn sing,nomn".
    QString text() const;
    bool operator==(const Tag& o) const { return d_ == o.d_; }

private:
    const Data* d_ = nullptr;
};

class MorphAnalyzer;

// One reading of a word.
struct Parse {
    QString word;         // the form as the dictionary spells it, lower case
    Tag tag;
    QString normal_form;  // the dictionary form (first form of the lexeme)
    double score = 0.0;   // higher for the more probable readings
    bool predicted = false;  // guessed from the ending, not in the dictionary

    // The same lexeme in a form that holds every grammeme of `required`, the
    // closest to this one in its other grammemes; none when no such form
    // exists.
    std::optional<Parse> inflect(const Grammemes& required) const;

    // One declined piece of the word: prefix + stem + suffix of a paradigm
    // form, after fixed text (such as «интернет-»). Internal to the analyser.
    struct Piece {
        QString before;
        QString stem;
        int paradigm = 0;
        int form = 0;
    };
    // The pieces in order, used as a vector. Nearly every word has one piece,
    // and it is held inline: a reading costs no allocation of its own.
    class Pieces {
    public:
        Pieces() = default;
        Pieces(const Pieces&) = default;
        Pieces& operator=(const Pieces&) = default;
        Pieces(Pieces&& o) noexcept
            : first_(std::move(o.first_)), more_(std::move(o.more_)), n_(std::exchange(o.n_, 0))
        {
        }
        Pieces& operator=(Pieces&& o) noexcept
        {
            first_ = std::move(o.first_);
            more_ = std::move(o.more_);
            n_ = std::exchange(o.n_, 0);
            return *this;
        }
        ~Pieces() = default;

        bool empty() const { return n_ == 0; }
        std::size_t size() const { return n_; }
        Piece* begin() { return n_ > 1 ? more_.data() : &first_; }
        Piece* end() { return begin() + n_; }
        const Piece* begin() const { return n_ > 1 ? more_.data() : &first_; }
        const Piece* end() const { return begin() + n_; }
        Piece& operator[](std::size_t i) { return begin()[i]; }
        const Piece& operator[](std::size_t i) const { return begin()[i]; }
        void push_back(Piece p)
        {
            if (n_ == 0) {
                first_ = std::move(p);
            } else {
                if (n_ == 1)
                    more_.push_back(std::exchange(first_, Piece()));
                more_.push_back(std::move(p));
            }
            ++n_;
        }

    private:
        Piece first_;              // the only piece while there is one
        std::vector<Piece> more_;  // all of them once there are more
        std::size_t n_ = 0;
    };
    const MorphAnalyzer* analyzer = nullptr;
    Pieces pieces;  // empty for a word that does not decline
    QString after;              // fixed text after the last piece
};

class MorphAnalyzer {
public:
    // Opens the dictionary folder; MorphError when a file is missing, short
    // or inconsistent.
    static std::shared_ptr<const MorphAnalyzer> open(const std::filesystem::path& dir);
    ~MorphAnalyzer();
    MorphAnalyzer(const MorphAnalyzer&) = delete;
    MorphAnalyzer& operator=(const MorphAnalyzer&) = delete;

    // Every reading of `word`, the most probable first; empty only for a text
    // without letters or digits.
    std::vector<Parse> parse(QStringView word) const;
    // True when the dictionary holds the word (in any letter case, «е» for
    // «ё»), or, for a hyphenated word, every part of it; false for words whose
    // readings are only guessed.
    bool known(QStringView word) const;

    const std::filesystem::path& dir() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    MorphAnalyzer();
    // parse without the memo of the words read last.
    std::vector<Parse> read(QStringView word) const;
    std::unique_ptr<Impl> impl_;
};

// Where the dictionary is looked for, in this order: share/verdolina/morph
// beside the running executable (and up to three folders above it, which
// covers the build tree), then the folder fetched at set-up. MorphError when
// none holds the dictionary.
std::filesystem::path find_morph_dir();

// The process-wide analyser, opened from find_morph_dir() on the first call
// under a lock. A failure reaches the caller and the next call tries again.
const MorphAnalyzer& morph();

// The name marks among Surn, Name, Patr that some reading of a word carries.
class NameRoles {
public:
    enum Role : unsigned { Surn = 1, Name = 2, Patr = 4 };
    NameRoles() = default;
    explicit NameRoles(unsigned bits) : bits_(bits) {}
    bool contains(std::string_view role) const;
    bool contains(Role r) const { return (bits_ & r) != 0; }
    bool empty() const { return bits_ == 0; }
    unsigned bits() const { return bits_; }
    bool operator==(const NameRoles&) const = default;

private:
    unsigned bits_ = 0;
};

// Memoised in 20000 entries each (least recently used evicted), keyed by the
// word exactly as passed; safe for concurrent callers. Both use morph().
// A word of fewer than 2 characters has no roles and the analyser is not asked.
NameRoles name_roles(const QString& word);
bool known(const QString& word);
// Whether the dictionary reads the word (any letter case) as a place's name
// («Северодвинск», «Урал»); not memoised.
bool place_name(const QString& word);

}  // namespace verdolina::anon
