// How much personal data the whole anonymizer masks in sentences of case
// papers marked by hand, per class: the share of values masked over all
// their letters and digits (and at least partly), and the share of
// replacements that fall on a marked value. anon_eval_dev.jsonl is the set
// the detectors were mended on; anon_eval_holdout.jsonl was written after
// the mending and never tuned on, so its figures are the honest ones.
#include "anon/anonymizer.h"
#include "anon/names.h"
#include "anon_fixture.h"
#include "eval_sets.h"

#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

using verdolina::testing::Gold;
using verdolina::testing::load_set;
using verdolina::testing::Sentence;

struct Counts {
    int gold = 0, full = 0, partly = 0, replaced = 0, on_value = 0;
    double recall() const { return gold ? double(full) / gold : 1.0; }
    double partial_recall() const { return gold ? double(partly) / gold : 1.0; }
    double precision() const { return replaced ? double(on_value) / replaced : 1.0; }
};

// The class a replacement's category counts under.
QString class_of(const QString& category)
{
    static const std::map<QString, QString> m { { PERSON, "PER" }, { ADDRESS, "ADDR" }, { PASSPORT, "PASSPORT" },
        { SNILS, "SNILS" }, { MANUAL, "DOC" }, { DRIVER, "DOC" }, { PHONE, "PHONE" }, { ORG, "ORG" },
        { BIRTHDATE, "BIRTH" }, { PLATE, "PLATE" }, { INN, "REQ" }, { OGRN, "REQ" }, { KPP, "REQ" }, { OKPO, "REQ" },
        { ACCOUNT, "REQ" }, { BIK, "REQ" }, { CARD, "REQ" }, { VIN, "REQ" }, { DIVISION, "REQ" }, { CADASTRE, "REQ" },
        { EMAIL, "REQ" }, { SITE, "REQ" } };
    const auto it = m.find(category);
    return it == m.end() ? QStringLiteral("OTHER") : it->second;
}

double overall(const std::map<QString, Counts>& by)
{
    int gold = 0, full = 0;
    for (const auto& [type, c] : by) {
        gold += c.gold;
        full += c.full;
    }
    return gold ? double(full) / gold : 1.0;
}

// A set's measurement: the counts per class, the document numbers counted
// together, the masks that fall on no value, and the printable report.
struct Measured {
    std::map<QString, Counts> by;
    Counts doc_no; // PASSPORT, SNILS and DOC together
    QStringList false_masks; // the surfaces of replacements that fall on no value
    QStringList overruns; // masks that cover a value and run on over words of no value
    QString report;

    double all() const { return overall(by); }
    // A class the set does not hold counts as nothing missed.
    Counts of(const QString& cls) const
    {
        const auto it = by.find(cls);
        return it == by.end() ? Counts {} : it->second;
    }
};

bool is_document_number(const QString& cls)
{
    return cls == u"PASSPORT" || cls == u"SNILS" || cls == u"DOC";
}

// Whether a mask on a value also takes words that belong to no value: two
// or more of them (one may be a marking convention: a firm's legal form,
// «номер» between a series and its number, a phone's «доб.»), or any past
// the end of a sentence, where the value has surely ended.
bool runs_on(const Sentence& s, const Replacement& rep)
{
    const auto in_value = [&](qsizetype i) {
        return std::any_of(s.gold.begin(), s.gold.end(), [&](const Gold& g) { return g.start <= i && i < g.end; });
    };
    int words = 0;
    bool after_sentence_end = false;
    for (qsizetype i = rep.start; i < rep.end;) {
        if (!s.text.at(i).isLetterOrNumber()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        bool outside = true;
        for (; j < rep.end && s.text.at(j).isLetterOrNumber(); ++j)
            outside = outside && !in_value(j);
        if (outside) {
            ++words;
            qsizetype k = i - 1;
            while (k > rep.start && s.text.at(k).isSpace())
                --k;
            after_sentence_end = after_sentence_end
                || (k < i - 1 && QStringView(u".!?").contains(s.text.at(k)) && s.text.at(i).isUpper());
        }
        i = j;
    }
    return words >= 2 || after_sentence_end;
}

// Anonymises each text of a set as one request and counts, per marked value,
// whether replacements cover all its letters and digits. The table is printed
// when VERDOLINA_EVAL_REPORT=1; it goes with every failed floor anyway.
Measured measure(const std::vector<Sentence>& set, const char* name)
{
    Measured m;
    QStringList misses;
    for (const Sentence& s : set) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(s.text, { .save = false });
        const auto covered = [&](qsizetype i) {
            return std::any_of(r.replacements.begin(), r.replacements.end(),
                [&](const Replacement& rep) { return rep.start <= i && i < rep.end; });
        };
        for (const Gold& g : s.gold) {
            Counts& c = m.by[g.type];
            ++c.gold;
            int letters = 0, hidden = 0;
            for (qsizetype i = g.start; i < g.end; ++i)
                if (s.text.at(i).isLetterOrNumber()) {
                    ++letters;
                    hidden += covered(i);
                }
            c.full += hidden == letters;
            c.partly += hidden > 0;
            if (is_document_number(g.type)) {
                ++m.doc_no.gold;
                m.doc_no.full += hidden == letters;
                m.doc_no.partly += hidden > 0;
            }
            // A short text is shown as anonymised beside its miss.
            if (hidden < letters)
                misses << g.type + QStringLiteral(": ") + s.text.mid(g.start, g.end - g.start)
                        + (s.text.size() < 400 ? QStringLiteral("  →  ") + r.text : QString());
        }
        for (const Replacement& rep : r.replacements) {
            // A role word or a court masked with a person counts as right
            // when it also covers a marked value.
            const bool good = std::any_of(
                s.gold.begin(), s.gold.end(), [&](const Gold& g) { return rep.start < g.end && g.start < rep.end; });
            Counts& c = m.by[class_of(rep.category)];
            ++c.replaced;
            c.on_value += good;
            if (!good)
                m.false_masks << rep.category + QStringLiteral(": ") + rep.original;
            else if (runs_on(s, rep))
                m.overruns << rep.category + QStringLiteral(": ") + rep.original;
        }
    }
    int gold = 0, full = 0;
    for (const auto& [type, c] : m.by) {
        gold += c.gold;
        full += c.full;
    }
    QString& out = m.report;
    out += QString::asprintf("\n%s: %zu texts\n%-9s %5s %9s %8s %11s %9s\n", name, set.size(), "class", "gold",
        "replaced", "recall", "partly", "precision");
    for (const auto& [type, c] : m.by)
        out += QString::asprintf("%-9s %5d %9d %8.3f %11.3f %9.3f\n", type.toUtf8().constData(), c.gold, c.replaced,
            c.recall(), c.partial_recall(), c.precision());
    out += QString::asprintf(
        "%-9s %5d %9s %8.3f %11.3f\n", "DOC_NO", m.doc_no.gold, "", m.doc_no.recall(), m.doc_no.partial_recall());
    out += QString::asprintf("all: %.3f (%d of %d values fully masked); PER %.3f, ADDR %.3f, DOC_NO %.3f; "
                             "false-positive masks: %lld; masks running on past a value: %lld\n",
        m.all(), full, gold, m.of(u"PER"_qs).recall(), m.of(u"ADDR"_qs).recall(), m.doc_no.recall(),
        static_cast<long long>(m.false_masks.size()), static_cast<long long>(m.overruns.size()));
    for (const QString& miss : misses)
        out += QStringLiteral("  missed ") + miss + u'\n';
    for (const QString& extra : m.false_masks)
        out += QStringLiteral("  extra ") + extra + u'\n';
    for (const QString& over : m.overruns)
        out += QStringLiteral("  runs on ") + over + u'\n';
    if (qEnvironmentVariableIntValue("VERDOLINA_EVAL_REPORT") == 1)
        std::printf("%s", out.toUtf8().constData());
    return m;
}

// The floors of a set's measurement: values fully masked overall, persons
// and addresses fully masked, and (when given) the persons' precision.
void expect_floors(const Measured& m, double all, double classes, double person_precision = 0.0)
{
    EXPECT_GE(m.all(), all) << m.report.toStdString();
    EXPECT_GE(m.of(u"PER"_qs).recall(), classes) << m.report.toStdString();
    EXPECT_GE(m.of(u"ADDR"_qs).recall(), classes) << m.report.toStdString();
    EXPECT_GE(m.of(u"PER"_qs).precision(), person_precision) << m.report.toStdString();
}

} // namespace

TEST(AnonQuality, DevelopmentSet)
{
    const auto set = load_set("anon_eval_dev.jsonl");
    ASSERT_GE(set.size(), 60u);
    expect_floors(measure(set, "anon_eval_dev.jsonl"), 0.97, 0.95);
}

namespace {

// The marked persons of the sets as parsed records, one per surname.
std::vector<PersonName> persons_of(const std::vector<Sentence>& set)
{
    std::vector<PersonName> out;
    QSet<QString> surnames;
    for (const Sentence& s : set)
        for (const Gold& g : s.gold) {
            if (g.type != u"PER")
                continue;
            const auto rs = parse_person(s.text.mid(g.start, g.end - g.start));
            // Persons introduced in full: a surname with a given name or initials.
            if (rs.empty() || !rs[0].norm_surname() || !rs[0].gender || rs[0].surname->contains(u' ')
                || (!rs[0].name && !rs[0].name_initial))
                continue;
            if (!surnames.contains(*rs[0].norm_surname())) {
                surnames.insert(*rs[0].norm_surname());
                out.push_back(rs[0]);
            }
        }
    return out;
}

} // namespace

// Random texts made of the sets' persons, put into sentences in every case,
// and of the sets' sentences with requisites and addresses: restoring the
// anonymised text gives the text back.
TEST(AnonQuality, RestoringTheAnonymisedTextGivesItBack)
{
    // The held-out set stays out: nothing is mended on it.
    std::vector<Sentence> all = load_set("anon_eval_dev.jsonl");
    for (const char* name : { "ner_eval.jsonl", "ner_eval_holdout.jsonl" })
        for (const Sentence& s : load_set(name))
            all.push_back(s);
    std::vector<PersonName> persons = persons_of(all);
    ASSERT_GE(persons.size(), 40u);
    std::vector<QString> plain; // sentences with values but without persons
    for (const Sentence& s : all)
        if (!s.gold.empty()
            && std::none_of(s.gold.begin(), s.gold.end(), [](const Gold& g) { return g.type == u"PER"; }))
            plain.push_back(s.text);
    ASSERT_GE(plain.size(), 30u);
    const std::pair<const char16_t*, const char16_t*> frames[] = {
        { u"nomn", u"Истец %1 обратился в суд с иском." },
        { u"gent", u"Взыскать с %1 сумму долга." },
        { u"datv", u"Копию решения направить %1 почтой." },
        { u"accs", u"Суд обязал %1 освободить помещение." },
        { u"ablt", u"Договор подписан %1 лично." },
        { u"loct", u"Сведения о %1 приобщены к делу." },
        { u"nomn", u"%1 в судебное заседание не явился." },
    };
    std::mt19937 rng(15);
    for (int round = 0; round < 60; ++round) {
        std::shuffle(persons.begin(), persons.end(), rng);
        QStringList sentences;
        for (int k = 0; k < 3; ++k) {
            const auto& [kase, frame] = frames[rng() % std::size(frames)];
            sentences << QString::fromUtf16(frame).arg(inflect_person(persons[k], QString::fromUtf16(kase)));
            sentences << plain[rng() % plain.size()];
        }
        std::shuffle(sentences.begin(), sentences.end(), rng);
        const QString text = sentences.join(rng() % 2 ? QStringLiteral(" ") : QStringLiteral("\n"));
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(text, { .save = false });
        EXPECT_EQ(anon.restore(r.text), text) << r.text.toStdString();
        // Nothing of the persons stays in clear.
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(r.text.contains(*persons[k].surname)) << persons[k].display().toStdString() << "\n"
                                                               << r.text.toStdString();
    }
}

TEST(AnonQuality, HeldOutSet)
{
    const auto set = load_set("anon_eval_holdout.jsonl");
    ASSERT_GE(set.size(), 100u);
    const Measured m = measure(set, "anon_eval_holdout.jsonl");
    // Floors a little below its first (and only honest) measurement: 95.1 %
    // of the 143 values fully masked; persons 0.896 fully, 0.925 at least
    // partly, precision 0.969; every other class 1.000.
    EXPECT_GE(m.all(), 0.93) << m.report.toStdString();
    EXPECT_GE(m.of(u"PER"_qs).recall(), 0.87) << m.report.toStdString();
    EXPECT_GE(m.of(u"PER"_qs).partial_recall(), 0.90) << m.report.toStdString();
    EXPECT_GE(m.of(u"PER"_qs).precision(), 0.93) << m.report.toStdString();
    for (const char* cls : { "ADDR", "PASSPORT", "SNILS", "DOC", "PHONE", "REQ", "PLATE", "BIRTH" })
        EXPECT_GE(m.of(QString::fromLatin1(cls)).recall(), 0.95) << cls << m.report.toStdString();
}

namespace {

// Each document anonymised as the folder analysis does it, then restored:
// nothing personal stays, no placeholder is left over, and every value but a
// person's comes back as written (a person comes back in the entry's
// canonical form, words broken across lines joined).
void check_restore(const std::vector<Sentence>& docs)
{
    for (const Sentence& d : docs) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(d.text, { .save = false });
        const QString back = anon.restore(r.text);
        EXPECT_FALSE(PLACEHOLDER_RE().contains(back)) << back.toStdString();
        for (const Gold& g : d.gold) {
            const QString value = d.text.mid(g.start, g.end - g.start);
            if (g.type != u"PER") {
                EXPECT_TRUE(back.contains(value)) << value.toStdString() << "\n" << back.toStdString();
            }
        }
    }
}

// A set of whole documents measured per class, with the same floors, each
// document restored.
void documents(const char* name, std::size_t count)
{
    const auto docs = load_set(name);
    ASSERT_EQ(docs.size(), count);
    expect_floors(measure(docs, name), 0.97, 0.95, 0.95);
    check_restore(docs);
}

} // namespace

// Whole documents written for the tests (a claim, a lease with a requisites
// block, a police record with names broken across lines), marked by hand.
TEST(AnonQuality, WholeDocuments)
{
    documents("anon_docs_dev.jsonl", 3);
}

// Whole documents written after the mending and never tuned on (a court
// decision, a sale of a car, a written explanation to the police, a power of
// attorney). Floors a little below its measurement: every value fully
// masked, persons' precision 1.000 (its first run: 92.5 %, see the notes).
TEST(AnonQuality, WholeDocumentsHeldOut)
{
    documents("anon_docs_holdout.jsonl", 4);
}

// Documents as lawyers receive them, never tuned on: the text layer of a
// decision scanned in capitals with page furniture, a messenger export, a
// payment order with a card statement, a road-accident notice with an
// insurance claim, and an e-mail thread with quoted replies and an English
// letter. Floors a little below its measurement: 97.4 % of the 77 values
// fully masked, persons 0.975 (precision 0.976), addresses 1.000.
TEST(AnonQuality, DocumentsAsReceived)
{
    const auto docs = load_set("anon_docs_received.jsonl");
    ASSERT_EQ(docs.size(), 5u);
    expect_floors(measure(docs, "anon_docs_received.jsonl"), 0.95, 0.95, 0.95);
    check_restore(docs);
}

namespace {

// The floors of a set of documents the detectors were never mended on: the
// share of all values, of persons, of addresses and of document numbers
// fully masked, and the most masks that may fall on no value.
struct Floors {
    double all, person, address, doc_no;
    qsizetype false_masks;
};

void unseen_documents(const char* name, const Floors& f, std::size_t count = 8)
{
    const auto docs = load_set(name);
    ASSERT_EQ(docs.size(), count);
    const Measured m = measure(docs, name);
    const std::string report = m.report.toStdString();
    EXPECT_GE(m.all(), f.all) << report;
    EXPECT_GE(m.of(u"PER"_qs).recall(), f.person) << report;
    EXPECT_GE(m.of(u"ADDR"_qs).recall(), f.address) << report;
    EXPECT_GE(m.doc_no.recall(), f.doc_no) << report;
    EXPECT_LE(m.false_masks.size(), f.false_masks) << report;
}

} // namespace

// Whole documents of kinds the other sets lack, written apart from the
// mending of the detectors and never tuned on: an interrogation of a foreign
// worker with an interpreter, an employment contract, a hospital discharge
// summary, a car sale with its vehicle passport, a notarial power of
// attorney with its blank numbers, a defamation claim over a social-network
// post, a divorce with children and a garden-plot boundary dispute.
// Its first measurement: 80.2 % of the 192 values fully masked, persons
// 0.924, addresses 0.500, document numbers with a passport's issuing office
// and date 0.500, 9 masks on no value. The classes of its misses were then
// mended (so it is no longer an honest figure): every value masked, 2 masks
// on no value; after the round that kept the text, still every value, 1
// mask on no value. The floors sit a little below that. After the masks on
// no value were mended across the sets (a street named again alone): every
// value, no mask on no value.
TEST(AnonQuality, UnseenDocumentsA)
{
    unseen_documents("anon_docs_unseen_a.jsonl", { 0.98, 0.98, 0.97, 0.97, 1 });
}

// A second such set: a criminal sentence, a tenancy of premises in a
// building, a notice of a foreign worker's employment with a patent, an
// administrative record on a foreign citizen, a notarial alimony agreement,
// an outpatient record with an insurance policy, a sale of a garden plot
// with its house, and an heir's application from abroad. Its first
// measurement: 76.8 % of the 194 values fully masked, persons 0.912,
// addresses 0.652, document numbers 0.423, 7 masks on no value; after the
// mending of its classes of misses 97.9 %, persons 0.975, addresses 0.913,
// document numbers 1.000, no mask on no value; after the round that kept
// the text 99.5 %, persons 0.988, addresses 1.000, document numbers 1.000,
// no mask on no value. The floors sit a little below that.
TEST(AnonQuality, UnseenDocumentsB)
{
    unseen_documents("anon_docs_unseen_b.jsonl", { 0.98, 0.97, 0.97, 0.98, 2 });
}

// A third such set: a loan between citizens with its receipt, a road-accident
// ruling with insurance policies and driving licences, a labour claim with a
// work-record book, a notary's certificate of inheritance with a garden plot
// and an heir abroad, a fraud indictment with several accused and victims, a
// foreign citizen's complaint over a residence permit, a claim over a
// clinic's treatment with a medical insurance policy, and a citizen's
// bankruptcy petition. Written while the detectors were mended, by
// someone who saw neither the mends nor the other sets, and never tuned on:
// its figures are the honest ones. Before the mending 94.0 % of the 265
// values fully masked, persons 0.974, addresses 0.808, document numbers with
// a passport's issuing office and date 0.879, 20 masks on no value; after
// it 98.1 %, persons 1.000, addresses 0.923, document numbers 0.966, 8 masks
// on no value; after the round that kept the text, every value masked, 2
// masks on no value. Floors a little below the last.
TEST(AnonQuality, UnseenDocumentsC)
{
    unseen_documents("anon_docs_unseen_c.jsonl", { 0.98, 0.98, 0.97, 0.97, 4 });
}

// A fourth such set: an extract from the real-estate register with its
// owners and encumbrances, minutes of a court hearing with a witness heard,
// a protocol of a traffic offence with its witnesses and a fine's payment
// details, a notarial marriage contract, an advocate's agreement with the
// advocate's warrant, a school's reference on a pupil for a family case, a
// complaint to the bailiffs over a debt collector's calls and messages, and
// a tenancy of a flat with its inventory and the list of those who will live
// there. Written apart from the mending, by someone who saw neither the
// mends nor the other sets, and never tuned on. Its first measurement:
// 90.7 % of the 353 values fully masked, persons 1.000, addresses 0.833,
// document numbers with a passport's issuing office and date 0.889, 21
// masks on no value. The classes of its misses were then mended (so it is
// no longer an honest figure): 98.3 %, persons 1.000, addresses 0.900,
// document numbers 0.968, 10 masks on no value; after the round that kept
// the text, every value masked, 2 masks on no value. The floors sit a
// little below that.
TEST(AnonQuality, UnseenDocumentsD)
{
    unseen_documents("anon_docs_unseen_d.jsonl", { 0.98, 0.98, 0.97, 0.97, 4 });
}

// A fifth such set: a gift of a flat between relatives with the registration
// of the transfer, a will with the notary's certifying inscription, a
// consumer's claim to a shop and a service centre over a faulty phone, a
// dismissal order with the employee's explanation and the act of his refusal
// to sign, a court's summons and notices with the postal list, a bank credit
// agreement with a surety and a repayment schedule, a statement to the police
// about telephone fraud, and minutes of a meeting of a block of flats'
// owners with their register. Written apart from the mending by someone who
// saw neither the mends nor the other sets, and never tuned on: its figures
// are honest ones. Its first measurement: 90.4 % of the 345 values fully
// masked, persons 0.974, addresses 0.900, document numbers with a passport's
// issuing office and date 0.850, 34 masks on no value; after the mending,
// never tuned on, 93.3 %, persons 0.980, addresses 0.967, document numbers
// 0.975, 29 masks on no value; after the round that kept the text, every
// value masked, no mask on no value. Floors a little below the last.
TEST(AnonQuality, UnseenDocumentsE)
{
    unseen_documents("anon_docs_unseen_e.jsonl", { 0.98, 0.98, 0.97, 0.97, 2 });
}

// A sixth such set: a claim for wage arrears with the pay slips, a bailiff's
// resolution opening enforcement proceedings, an assignment of a claim with
// its notice to the debtor, an application for a court order on child
// support with the children's birth certificates, a claim over a car
// service's repair with its work order, a claim to establish paternity with
// a DNA conclusion, a defence advocate's motion for house arrest with the
// flat owner's consent, and a creditor's claim in a citizen's bankruptcy.
// Written before the mending of its round by someone who changed no code and
// saw neither the mends nor the other sets, and never tuned on: its figures
// are honest ones. Its first measurement: 92.7 % of the 341 values fully
// masked, persons 0.977, addresses 0.771, document numbers with a passport's
// issuing office and date 0.957, 43 masks on no value. After the mending of
// its round, never tuned on: 97.7 %, persons 0.992, addresses 0.886,
// document numbers 0.978, 10 masks on no value. After the next round, mended
// on other sets only: 97.9 %, addresses 0.914, 8 masks on no value, the rest
// the same. Floors a little below.
TEST(AnonQuality, UnseenDocumentsF)
{
    unseen_documents("anon_docs_unseen_f.jsonl", { 0.97, 0.98, 0.90, 0.96, 10 });
}

// A seventh such set: an estate agent's agreement for selling a plot with a
// house, a claim for a wedding banquet's advance with a messenger export and
// receipts, a protocol of questioning of a road accident's victim, an
// employer's certificate of earnings with an application for a child-care
// benefit, parents' application to the guardianship authority for selling a
// minor's share, a claim to a developer with an expert's conclusion and his
// qualification documents, a company's order and power of attorney with an
// act of handing over originals, and an application to register a car with
// its sale contract, insurance policy and diagnostic card. Written during the
// mending of its round by someone who changed no code and saw neither the
// mends nor the other sets, and never tuned on: its figures are honest ones.
// Its first run failed: the dotted blank of a form («Паспорт ТС ......»)
// took a pattern past its match limit, so the analysis of that document
// failed closed. With that mended, its first measurement: 91.6 % of the 347
// values fully masked, persons 0.992, addresses 0.897, document numbers with
// a passport's issuing office and date 0.790, 32 masks on no value. After
// the mending of its round, never tuned on: 96.5 %, persons 1.000,
// addresses 1.000, document numbers 0.864, 9 masks on no value. After the
// next round, mended on other sets only: 97.4 %, document numbers 0.901, 6
// masks on no value, the rest the same. After a second round of sweeps over
// each kind's grammar: 97.7 %, document numbers 0.914, 5 masks on no value.
// Floors a little below.
TEST(AnonQuality, UnseenDocumentsG)
{
    unseen_documents("anon_docs_unseen_g.jsonl", { 0.96, 0.98, 0.97, 0.90, 8 });
}

// An eighth such set, written to be mended on: an extract from the register
// of legal entities with its founders, a surviving spouse's application and
// certificate of her share, a claim under a comprehensive car insurance with
// the insurer's refusal, an employment contract with a remote worker with
// her consent to the processing of personal data, a state hospital's answer
// to an advocate's request, a claim contesting a will with a psychiatric
// conclusion, a witness's explanation to the police about a neighbours'
// fight, and receipts for a car passing between three owners. Written apart
// from the mending by someone who saw neither the mends nor the other sets.
// Its first measurement: 90.4 % of the 344 values fully masked, persons
// 0.901, addresses 0.935, document numbers with a passport's issuing office
// and date 0.847, 30 masks on no value. The classes of its misses were then
// mended: every value masked, no mask on no value; the floors sit a little
// below that.
TEST(AnonQuality, UnseenDocumentsH)
{
    unseen_documents("anon_docs_unseen_h.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A ninth such set, also written to be mended on: parents' application to enrol
// a child in a school, a surveyor's act agreeing a plot's boundaries with
// the neighbours, a loan between citizens secured by a pledge of a car, a
// resolution on drunk driving, a notarised purchase of a share in a
// company, a military office's summons with an application for alternative
// service, a pension fund's decision on a survivor's pension, and a
// complaint over a parking fine with a resident's permit. Written apart from
// the mending by someone who saw neither the mends nor the other sets. Its
// first measurement: 90.7 % of the 343 values fully masked, persons 0.984,
// addresses 0.903, document numbers with a passport's issuing office and
// date 0.773, 30 masks on no value. The classes of its misses were then
// mended: every value masked, no mask on no value; the floors sit a little
// below that.
TEST(AnonQuality, UnseenDocumentsI)
{
    unseen_documents("anon_docs_unseen_i.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A tenth such set, written to be mended on: a lease of non-residential
// premises between an individual entrepreneur and a company with its
// acceptance act, a claim over a flat flooded from the flat above with the
// management company's act, a record of a search in a criminal case with its
// attesting witnesses and seized items, an arbitration court's decision in a
// supply dispute between companies, a parent's notarised consent to a
// child's travel abroad, a labour inspection's order after a worker's
// complaint, a mortgage loan agreement with an insured borrower, and a
// forensic medical expert's conclusion on injuries. Written apart from the
// mending by someone who saw neither the mends nor the other sets. Its
// first measurement: 97.1 % of the 339 values fully masked, persons 1.000,
// addresses 0.971, document numbers with a passport's issuing office and
// date 0.929, 7 masks on no value. The classes of its misses were then
// mended: every value masked, no mask on no value; the floors sit a little
// below that.
TEST(AnonQuality, UnseenDocumentsJ)
{
    unseen_documents("anon_docs_unseen_j.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// An eleventh such set, written to be mended on by someone who saw none of
// the mends: a registry office's joint application, record and certificate
// of a marriage's dissolution, an application to a housing commission for
// social housing with the family's members, minutes of a general meeting of
// a company's participants with the notary's certificate, a contract for
// building a private house with its estimate, an application for a refund of
// income tax paid for a mother's treatment with the clinic's certificate, a
// juvenile commission's resolution on driving without a licence, a notary's
// protest of a bill for non-payment, and an appraiser's report on a flat's
// market value. Its first measurement: 89.9 % of the 358 values fully
// masked, persons 0.963, addresses 0.853, document numbers with a passport's
// issuing office and date 0.800, 16 masks on no value. The classes of its
// misses were then mended: 99.2 %, persons 1.000, addresses 1.000, document
// numbers 0.987, no mask on no value; the floors sit a little below that.
TEST(AnonQuality, UnseenDocumentsK)
{
    unseen_documents("anon_docs_unseen_k.jsonl", { 0.97, 0.98, 0.97, 0.97, 2 });
}

// A twelfth such set: a passenger's claim against an airline with the
// boarding passes, a court's approval of a settlement dividing a divorced
// couple's property, a foreign citizen's application for a temporary
// residence permit with the family listed, a neighbours' claim over a fence
// with a cadastral engineer's conclusion, a convict's petition to pay a
// fine by instalments, residents' complaint to the prosecutor about a
// management company, a contract of carriage with its waybill and the
// driver's data, and a claim for a dog bite with a hospital's discharge
// summary. Written apart from the mending by someone who changed no code and
// saw neither the mends nor the other sets, and never tuned on: its figures
// are honest ones. Written near the round's end, it was first measured with
// part of the round merged: 94.1 % of the 337 values fully masked, persons
// 0.963, addresses 0.838, document numbers with a passport's issuing office
// and date 0.884, 5 masks on no value; with the whole round 94.7 %,
// addresses 0.892, the rest the same. The detectors as they were before the
// round mask 89.3 % of it, with 30 masks on no value. After the next round,
// mended on other sets only: 95.5 %, persons 0.972, addresses 0.946, the
// rest the same. Floors a little below.
TEST(AnonQuality, UnseenDocumentsL)
{
    unseen_documents("anon_docs_unseen_l.jsonl", { 0.94, 0.96, 0.92, 0.87, 7 });
}

// A thirteenth such set, written to be mended on (so its later figures are
// no honest ones), heavy in addresses of every shape and in housing, land
// and property records: an extract from a house register with a
// certificate of the registered residents, a claim to evict a former
// family member, a garage cooperative's certificate of a paid share with
// the sale of the garage, a garden partnership's register of members with
// its board's minutes on a boundary, an application to privatise a
// municipal flat with a registered relative's consent, a heat supplier's
// claim over arrears with the account statement, a notice of sale of a
// share in a flat to the other owners with the postal receipts, and a lease
// of a land plot from a municipality. Written apart from the mending by
// someone who saw neither the mends nor the other sets. Its first
// measurement: 93.8 % of the 401 values fully masked, persons 0.986,
// addresses 0.757, document numbers with a passport's issuing office and
// date 0.944, 5 masks on no value. The classes of its misses were then
// mended: every value masked, no mask on no value; the floors sit a little
// below that.
TEST(AnonQuality, UnseenDocumentsM)
{
    unseen_documents("anon_docs_unseen_m.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A fourteenth such set, written to be mended on by someone who saw none of the
// mends, so its later figures are no honest ones; it is heavy in the numbers
// of a person's documents and their series, in every shape they are written:
// an application for a permit to keep hunting guns with the hunting licence
// and the medical certificates, a traveller's customs declaration with his
// explanation, an application for a disabled person's parking permit with
// the disability and pension certificates, a claim over a motor boat with its
// ship ticket and the skipper's certificate, a student's appeal against her
// expulsion with the student card and the record book, a seafarer's claim
// for wages with the seaman's book, a combat veteran's application with the
// veteran's certificate and the military ID, and a driver's complaint over a
// fine with his tachograph card. Its first measurement: 76.7 % of the 374
// values fully masked, persons 0.918, addresses 0.931, document numbers with
// a passport's issuing office and date 0.580, 8 masks on no value. The
// classes of its misses were then mended: every value masked, no mask on no
// value; the floors sit a little below that.
TEST(AnonQuality, UnseenDocumentsN)
{
    unseen_documents("anon_docs_unseen_n.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A fifteenth such set: an heir's claim over a mother's bank deposits with
// the bank's answer to the notary, a police protocol on a shop's sale of
// alcohol to a minor, a joint-venture agreement between two individual
// entrepreneurs, a consumer's claim against a funeral agency, a convict's
// petition to postpone her sentence with the kindergarten's reference, a
// fisheries inspector's protocol on netting in the spawning ban, a licence
// of a novel between its author and a publisher, and a wife's application
// to declare her husband missing with the police's certificate. Written
// before the mending of its round by someone who changed no code and saw
// neither the mends nor the other sets, held out and never tuned on: its
// figures are honest ones. Its first measurement: 95.4 % of the 392 values
// fully masked, persons 0.979, addresses 0.865, document numbers with a
// passport's issuing office and date 0.925, 9 masks on no value. After the
// mending of its round, never tuned on: 96.9 %, persons 0.979, addresses
// 0.892, document numbers 0.985, 9 masks on no value. The detectors as they
// were two rounds before mask 90.6 % of it, with 45 masks on no value.
// Floors a little below.
TEST(AnonQuality, UnseenDocumentsO)
{
    unseen_documents("anon_docs_unseen_o.jsonl", { 0.96, 0.97, 0.87, 0.97, 11 });
}

// A sixteenth such set, written to be mended on by someone who saw none of
// the mends, so its later figures are no honest ones; it is heavy in the
// numbers of documents about vehicles, professionals' qualifications and
// foreign citizens: a claim against a car dealer over a used car with its
// paper and electronic vehicle passports, registration certificate,
// diagnostic card and insurance policies, a driving school's contract with
// the learner's medical certificate and the instructors' documents, an
// auditor's engagement with the auditors' qualification certificates,
// register numbers, diplomas, membership and liability policies, a host's
// notice of a foreign worker's arrival with the patent, migration card and
// the passport's notarised translation, a bus passenger's injury claim with
// the ticket, the driver's licence and waybill, a train driver's
// explanation, reprimand and claim, a taxi operator's claim over his
// cancelled permit, and a pilot's claim over his suspension with his
// licences and medical certificates. Its first measurement: 82.1 % of the
// 396 values fully masked, persons 0.936, addresses 0.833, document numbers
// with a passport's issuing office and date 0.676, 8 masks on no value.
// The classes of its misses were then mended: 99.7 %, persons 1.000,
// addresses 1.000, document numbers 0.993, no mask on no value; the floors
// sit a little below that.
TEST(AnonQuality, UnseenDocumentsP)
{
    unseen_documents("anon_docs_unseen_p.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A seventeenth such set, written to be mended on by someone who saw none of
// the mends, so its later figures are no honest ones; its addresses and
// persons stand in running text as citizens write them: village residents'
// collective complaint to the governor about a road, neighbours' settlement
// over a flooded cellar, a letter of claim to a shop sent by registered mail
// with its inventory and notice of delivery, a request to a notary to search
// for a will with the deceased's last addresses, a convict's mother's letter
// to the penal colony, a statement to the district police officer about a
// lost dog and the neighbours who saw it, co-owners' agreement splitting the
// utility bills by shares and accounts, and residents' complaint to the
// housing inspection with the flats' list. Its first measurement: 92.5 % of
// the 402 values fully masked, persons 1.000, addresses 0.851, document
// numbers with a passport's issuing office and date 0.889, 11 masks on no
// value. The classes of its misses were then mended: 99.8 %, persons 0.994,
// addresses 1.000, document numbers 1.000, 1 mask on no value; the floors
// sit a little below that.
TEST(AnonQuality, UnseenDocumentsQ)
{
    unseen_documents("anon_docs_unseen_q.jsonl", { 0.98, 0.98, 0.97, 0.98, 3 });
}

// An eighteenth set of eight such documents, written before the mending of
// that round by someone who changed no code and saw neither the mends nor
// the other sets, held out and never tuned on: its figures are honest ones.
// It is heavy in addresses and in the numbers of identity and registration
// documents: a court's writ of execution with the creditor's application to
// the bailiffs, a financial manager's register of creditors' claims in a
// citizen's bankruptcy, a university's academic certificate with the
// student's transfer to a private institute, a bailiff's act of arrest of a
// debtor's property with its attesting witnesses, an application for a
// foreign passport with ten years of work and the child's application, an
// application for a maternity capital certificate with the children's birth
// certificates, a registry office's record of a birth with the parents'
// application, and a civil servant's declaration of his wife's income,
// property and obligations. Its first measurement: 91.0 % of the 376 values
// fully masked, persons 0.992, addresses 0.853, document numbers with a
// passport's issuing office and date 0.817, 7 masks on no value. After that
// round's mends, made on other sets: 92.0 %, persons 0.992, addresses 0.882,
// document numbers 0.839, 7 masks on no value; after the next round's, made on
// sets of its kinds written by others who never saw it: 93.1 %, persons
// 0.992, addresses 0.882, document numbers 0.849, 5 masks on no value; after
// a round that swept each kind's shapes from a grammar of its own, not from
// any set: 93.4 %, addresses 0.897, the rest the same; after a second such
// round: 94.1 %, addresses 0.912, document numbers 0.871; the floors sit a
// little below.
TEST(AnonQuality, UnseenDocumentsR)
{
    unseen_documents("anon_docs_unseen_r.jsonl", { 0.93, 0.98, 0.90, 0.86, 6 });
}

// A nineteenth such set, written at the start of a round of mends to be
// mended on by someone who saw none of the mends, so its later figures are
// no honest ones; it is heavy in persons' addresses in every shape papers
// carry them: a prosecutor's list of persons to be summoned to a criminal
// trial, a sender's claim to a courier service with the waybill, the
// courier's act and the post's return notice, a homeowners' association's
// list of debtors with their flats, a municipality's exchange of a flat in
// a condemned house for a new one, a complaint about noise from a
// neighbour's flat with a witness's explanation, a court's request to serve
// papers in Kazakhstan and Belarus, a bailiff's act of visits to a debtor's
// addresses, and a motion to transfer a case with a hostel's certificate.
// Its first measurement: 91.4 % of the 361 values fully masked, persons
// 1.000, addresses 0.773, document numbers with a passport's issuing office
// and date 1.000, 2 masks on no value. The classes of its misses were then
// mended: every value masked, no mask on no value; the floors sit a little
// below.
TEST(AnonQuality, UnseenDocumentsS)
{
    unseen_documents("anon_docs_unseen_s.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A twentieth such set, written at the start of a round of mends to be mended
// on by someone who saw none of the mends, so its later figures are no honest
// ones; it is heavy in the numbers of persons' identity and registration
// documents: a personnel file's card (form Т-2) with diplomas and a military
// ID, a Kyrgyz citizen's application for citizenship with his residence
// permit, a Tajik citizen's statement about lost papers with the consulate's
// certificate, a bank's know-your-client form with a foreign representative,
// an application to a registry office for repeated certificates, an Afghan
// family's application to extend its temporary asylum, a guardian's appeal
// against a disability decision, and an application to replace a passport
// after marriage with its back page. Its first measurement: 87.1 % of the
// 364 values fully masked, persons 0.876, addresses 0.833, document numbers
// with a passport's issuing office and date 0.836, 6 masks on no value.
// The classes of its misses were then mended: every value masked, no mask on
// no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsT)
{
    unseen_documents("anon_docs_unseen_t.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A twenty-first set of eight such documents, written during the mending of
// that round by a third evaluator who changed no code and saw neither the
// mends nor the other sets of the round, held out and never tuned on: its
// figures are honest ones. It holds a good share of persons' addresses and
// of the numbers of identity and registration papers: a convict's petition
// for parole with the colony's character reference, a guardianship
// authority's act of inspection of a would-be guardian's living conditions,
// a court's decision on an adoption, a tax office's request with the
// taxpayer's answer, a driver's application to have his licence back after
// its deprivation with the traffic police's card, an application for a
// housing subsidy with the family's members, a claim to an insurer over a
// flooded flat with the neighbours' details, and a tourist's claim against a
// tour operator with the tourists' foreign passports. Its first
// measurement: 93.8 % of the 370 values fully masked, persons 0.985,
// addresses 0.878, document numbers with a passport's issuing office and
// date 0.817, 2 masks on no value. After that round's mends, made on other
// sets: 94.1 %, persons 0.985, addresses 0.902, document numbers 0.817, 2
// masks on no value; after the next round's, made on sets of its kinds written
// by others who never saw it: 94.9 %, persons 0.985, addresses 0.902,
// document numbers 0.854, 1 mask on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsU)
{
    unseen_documents("anon_docs_unseen_u.jsonl", { 0.94, 0.98, 0.89, 0.84, 3 });
}

// A twenty-second such set, written during a round of mends to be mended on
// by someone who saw none of the mends, so its later figures are no honest
// ones; it is heavy in the numbers of persons' identity papers and in their
// addresses: a notarial power of attorney to sell a flat, a pre-trial
// agreement with an accused in a fraud case, an employer's reference for a
// visa in Russian and English with the employee's form, a lease of a garage
// box with its acceptance act, a hotel's answer to the police with its
// guests' registration cards, a pawnshop's ticket with the redemption by the
// borrower's wife, a mobile operator's subscriber contract with a request to
// replace a SIM card, and a certificate of a family's composition with an
// application for a housing subsidy. Its first measurement: 93.4 % of the
// 366 values fully masked, persons 0.954, addresses 0.850, document numbers
// with a passport's issuing office and date 0.930, 4 masks on no value.
// The classes of its misses were then mended: every value masked, no mask on
// no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsV)
{
    unseen_documents("anon_docs_unseen_v.jsonl", { 0.98, 0.98, 0.97, 0.98, 2 });
}

// A twenty-third set of eight such documents, written during a round of mends
// to be mended on by someone who changed no code and saw none of the mends, so
// its later figures are no honest ones; papers of social security, health,
// education and municipal services carrying many persons' document numbers and
// addresses: an application for the single child benefit with the family's
// papers, a clinic's referral to a medical-social examination, a school's
// personal file of a pupil, a university's order of enrolment with the list
// of students for the hostel, an application for a social contract with the
// family's members and incomes, an application to change the medical
// insurer for a child, a registry office's death registration with the
// application for the funeral benefit, and a parent's application for a
// sick-leave certificate with the medical commission's extract and an
// employer's request. Its first measurement: 91.2 % of the 362 values fully
// masked, persons 0.981, addresses 0.895, document numbers with a passport's
// issuing office and date 0.860, 4 masks on no value. The classes of its
// misses were then mended in part: 98.1 %, persons 0.981, addresses 0.974,
// document numbers 1.000, 5 masks on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsW)
{
    unseen_documents("anon_docs_unseen_w.jsonl", { 0.97, 0.97, 0.96, 0.98, 6 });
}

// A twenty-fourth set of eight such documents, written during a round of
// mends to be mended on (so its later figures are no honest ones), with many
// persons' document numbers and addresses in criminal, administrative and
// business papers: a protocol of identification with the attesting witnesses
// and the persons shown beside the suspect, a court's bail decision with the
// pledger, a protocol of a foreign citizen's administrative detention, a
// sole trader's registration sheet with the tax office's notice, a company's
// list of participants, a sole participant's decision appointing a director
// with the order, the bank's form and the act of handing over, a protocol of
// confrontation, and a protocol of a suspect's detention. Its first
// measurement: 92.9 % of the 392 values fully masked, persons 1.000,
// addresses 0.902, document numbers with a passport's issuing office and
// date 0.830, 5 masks on no value. The classes of its misses were then mended
// in part: 98.7 %, persons 1.000, addresses 0.984, document numbers 0.989, 5
// masks on no value; after the next round, 99.2 %, persons 1.000, addresses
// 1.000, document numbers 1.000, 2 masks on no value; the floors sit a little
// below.
TEST(AnonQuality, UnseenDocumentsX)
{
    unseen_documents("anon_docs_unseen_x.jsonl", { 0.98, 0.98, 0.98, 0.98, 4 });
}

// A twenty-fifth set of eight such documents, written before the mending of
// its round by someone who changed no code and saw neither the mends nor the
// other sets, held out and never tuned on: its figures are honest ones. It is
// heavy in persons' addresses and in the numbers of identity and other
// personal papers: a military office's summons with a conscript's application
// for alternative civil service and the draft board's decision, an
// application for a firearm licence with the medical report and the district
// police officer's reference, a claim for a life-insurance payment with the
// beneficiaries and the insurer's refusal, an advocate's inquiry to a bank
// with the bank's answer and the account statement, a candidate's
// registration papers with a signature sheet, a lottery winner's application
// with the tax statement, a patient's consent to surgery with a relative's
// complaint, and a court order on alimony with the employer's reply. Its
// first measurement: 94.0 % of the 496 values fully masked, persons 0.994,
// addresses 0.890, document numbers with a passport's issuing office and date
// 0.941, 7 masks on no value. After its round's mends, made on other sets:
// 95.4 %, persons 0.994, addresses 0.918, document numbers 0.941, 7 masks on
// no value; after a round that swept each kind's shapes from a grammar of its
// own: 96.4 %, persons 1.000, addresses 0.932, document numbers 0.958, 7
// masks on no value; after a second such round: 96.8 %, the rest the same;
// the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsY)
{
    unseen_documents("anon_docs_unseen_y.jsonl", { 0.95, 0.98, 0.92, 0.94, 8 });
}

// A twenty-sixth set of eight such documents, written during a round of mends
// to be mended on by someone who changed no code and saw none of the mends, so
// its later figures are no honest ones; it is heavy in persons' addresses and
// in the numbers of their identity and other papers: a court's writ of
// execution with the creditor's application naming the debtor's licence and
// vehicle papers, a financial manager's register of creditors' claims, a
// college's academic transcript with the student's transfer and a contract
// for paid education, a bailiff's act of arrest with the attesting witnesses
// and the keepers, an application for a foreign passport with ten years of
// work and a child's application, an application for a maternity-capital
// certificate with the fund's decision, a registry office's record of a birth
// with the parents' application, and a municipal employee's declaration for
// himself, his wife and his son. Its first measurement: 94.7 % of the 471
// values fully masked, persons 0.992, addresses 0.922, document numbers with
// a passport's issuing office and date 0.907, 8 masks on no value. The classes
// of its misses were then mended: every value masked, 2 masks on no value; the
// floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZ)
{
    unseen_documents("anon_docs_unseen_z.jsonl", { 0.98, 0.98, 0.98, 0.98, 4 });
}

// A twenty-seventh set of eight such documents, written during a round of mends
// to be mended on by someone who changed no code and saw none of the mends, so
// its later figures are no honest ones; of set U's eight kinds and heavy in
// persons' addresses and the numbers of their identity and other papers: a
// convict's petition for parole with the colony's character reference and the
// relatives' guarantee of registration and work, a guardianship authority's
// act of inspection of a would-be guardian's living conditions, a court's
// decision on an adoption, a tax office's request with the taxpayer's answer
// about a sold flat and car, a driver's application to have his licence back
// with the traffic police's card, an application for a housing subsidy with
// the family's papers and incomes, a claim to an insurer over a flooded flat
// with the neighbours' details and the management company's act, and a
// tourist's claim against a tour operator with the tourists' foreign
// passports. Its first measurement: 96.0 % of the 449 values fully masked,
// persons 1.000, addresses 0.915, document numbers with a passport's issuing
// office and date 0.910, 3 masks on no value. The classes of its misses were
// then mended: 99.8 %, persons, addresses and document numbers 1.000, 1 mask
// on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZA)
{
    unseen_documents("anon_docs_unseen_za.jsonl", { 0.98, 0.98, 0.98, 0.98, 3 });
}

// A twenty-eighth set of eight such documents, written during a round of mends
// by someone who changed no code and saw neither the mends nor the other sets,
// held out and never tuned on: its figures are honest ones. It is heavy in
// persons' addresses and in the numbers of identity and other personal papers:
// a labour inspectorate's act on an accident at work with the injured worker,
// the witnesses and the employer's commission, a passenger customs declaration
// with a car's temporary import and the customs' decision on a seized item, a
// sports school's contract with a minor athlete's parents and the medical
// admission, a prosecutor's answer to a pensioner's complaint about his
// pension's recalculation with the complaint, a court's decision declaring a
// citizen missing with the neighbours' and relatives' testimony, a funeral
// services contract with the cemetery's certificate of the grave, a
// homeowner's application to connect a house to gas with the gas company's
// contract and technical conditions, and a notary's protocol securing evidence
// from a messenger. Its first measurement: 93.0 % of the 541 values fully
// masked, persons 1.000, addresses 0.800, document numbers with a passport's
// issuing office and date 0.901, 6 masks on no value. After its round's
// mends, made on other sets: 93.5 %, persons 1.000, addresses 0.800, document
// numbers 0.901, 4 masks on no value; after a round of sweeps over each
// kind's grammar: 94.1 %, addresses 0.813, document numbers 0.908, 4 masks on
// no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZB)
{
    unseen_documents("anon_docs_unseen_zb.jsonl", { 0.93, 0.98, 0.80, 0.90, 6 });
}

// A twenty-ninth set of eight such documents, written during a round of mends
// to be mended on by someone who changed no code and saw none of the mends, so
// its later figures are no honest ones; heavy in persons' addresses of every
// shape and the numbers of their identity and other papers: a protocol of
// questioning a witness of an accident at work, a customs protocol of an
// administrative offence against a passenger, an application to a children's
// sports section with the medical certificate, a pensioner's application to
// the Social Fund for recalculation with his work places, a claim to declare
// a husband dead with the witnesses' details, a cemetery's register extract of
// burials with the responsible persons, a gas company's act of connection with
// the co-owners, and a notary's protocol of questioning a witness.
// Its first measurement: 89.9 % of the 297 values fully masked, persons
// 1.000, addresses 0.836, document numbers with a passport's issuing office
// and date 0.881, 5 masks on no value (measured after the round's first
// mends of addresses). Its phrase addresses were then marked again without
// their preposition, as set Z marks them, and the classes of its misses
// mended: 97.0 %, persons, addresses and document numbers 1.000, 2 masks on no
// value; after its birth dates and firms were mended by class: 98.3 %; its
// bare birth years then marked without their «г.р.», as every set marks them:
// 100 %; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZC)
{
    unseen_documents("anon_docs_unseen_zc.jsonl", { 0.97, 0.98, 0.98, 0.98, 4 });
}

// A thirtieth set of eight such documents, written before the round's mends by
// an evaluator who changed no code and saw neither the mends nor the other
// sets, held out and never tuned on: its figures are honest ones. A burglary
// victim's statement to the police with the list of stolen things and the
// protocol of inspecting the scene, a cashier's agreement on full material
// liability with the act of a shortage and her explanation, an application to
// declare a husband incapable with the relatives' table and a dispensary's
// certificate, a car rental contract with the acts of handing over and of
// damage, divorced parents' notarised agreement on their child's residence and
// contact, a self-employed designer's services contract with the acts of
// services, a motion and a court's ruling securing a claim by arresting
// property, and a joint application to register a marriage with a foreign
// bride. Its first measurement: 98.1 % of the 314 values fully masked, persons
// 0.992, addresses 0.938, document numbers with a passport's issuing office
// and date 0.985, 3 masks on no value; after a round of sweeps over each
// kind's grammar: 99.0 %, persons and document numbers 1.000, the rest the
// same; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZD)
{
    unseen_documents("anon_docs_unseen_zd.jsonl", { 0.98, 0.98, 0.92, 0.98, 5 });
}

// A thirty-first set of eight such documents, written during a round of mends
// by a third evaluator who changed no code and saw neither the mends nor any
// other set, held out and never tuned on: its figures are honest ones. Heavy
// in persons' addresses and the numbers of their papers: a notarised contract
// of lifelong maintenance with dependency with the act of handing the flat
// over, a claim to own a house by acquisitive prescription with the seller's
// receipt and the witnesses, a private prosecution for beatings to a
// magistrate with the witnesses, an application for a change of name with the
// registry office's notice, an application for registration at a place of
// residence with the departure sheet and the owner's consent, an application
// for an invitation of a foreign relative with the host's guarantee letter, a
// management company's act of who actually lives in a flat with the
// neighbours' table, and an application to establish that a title document
// with a misspelt name belongs to the deceased father. Its first
// measurement: 92.6 % of the 351 values fully masked, persons 0.954,
// addresses 0.855, document numbers with a passport's issuing office and date
// 0.890, 12 masks on no value. After the round's sweeps: 93.2 %, document
// numbers 0.915, the rest the same; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZE)
{
    unseen_documents("anon_docs_unseen_ze.jsonl", { 0.92, 0.94, 0.84, 0.90, 13 });
}

// A thirty-second set of eight such documents, written before a round of
// mends by an evaluator who changed no code and saw neither the mends nor the
// other sets, held out and never tuned on: its figures are honest ones.
// Papers of criminal and administrative proceedings, enforcement, the police,
// the prosecutor, the customs, the tax office, a social body, medicine and
// insurance: a police resolution refusing to open a criminal case, a protocol
// of petty hooliganism with the detention and a magistrate's resolution on
// arrest, a victim's complaint to the prosecutor about an investigator's
// inaction with the prosecutor's resolution, a debtor's application to keep
// her wages at the subsistence minimum with the bailiff's resolution, a
// customs notice of unpaid duties on an imported car with the owner's
// objections, a tax office's administrative claim for tax arrears, an
// application for social services at home with the programme and the
// contract, and a patient's complaint to her medical insurer with its answer.
// Its first measurement: 97.5 % of the 357 values fully masked, persons
// 0.993, addresses 0.944, document numbers with a passport's issuing office
// and date 0.959, 5 masks on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZF)
{
    unseen_documents("anon_docs_unseen_zf.jsonl", { 0.97, 0.98, 0.93, 0.95, 6 });
}

// A thirty-third set of eight such documents, written during a round of mends
// by an evaluator who changed no code and saw neither the mends nor any other
// set, held out and never tuned on: its figures are honest ones. Dense in
// values of every class as the papers of firms, property, families, labour,
// banks and notaries carry them: a registrar's extract from a register of
// shareholders with a transfer order and the report of the operation, a
// participant's notarised application to leave a limited company with the
// director's decision, the form's page and the payment of the share, a
// preliminary contract of a flat's sale with the deposit and its receipt,
// heirs' notarised agreement dividing an estate, a notarised agreement on a
// child's alimony with the payer's application to the employer, an apprentice
// contract with a surety, the order sending workers to training and the
// training centre's certificate, a lease of a bank's safe deposit box with the
// trustee's power of attorney, the vault's log and the act of opening it, and
// a bank's application for a notary's executive inscription with the
// inscription and the notice to the debtor. Its first measurement: 98.0 % of
// the 408 values fully masked, persons 1.000, addresses 0.957, document
// numbers with a passport's issuing office and date 0.980, 4 masks on no
// value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZG)
{
    unseen_documents("anon_docs_unseen_zg.jsonl", { 0.97, 0.98, 0.93, 0.97, 5 });
}

// A thirty-fourth set of eight such documents, written before a round of
// mends by an evaluator who changed no code and saw neither the mends nor any
// other set, held out and never tuned on: its figures are honest ones. Papers
// of notaries, courts, bodies, firms and citizens: a husband's notarised
// consent to his wife's sale of a flat bought in marriage, an agreement ending
// employment by mutual consent with the dismissal order and the final
// settlement note, a claim for unjust enrichment over a transfer to a wrong
// telephone number with the bank's statement, a debtor's deposit of money
// with a notary with the notice to the creditor, an owner's application
// forbidding registration of his property without his personal participation
// with the receipt of the multifunctional centre, a large family's
// application for a free land plot with the family's table, an application to
// recognise a foreign court's divorce decision with its notarised translation,
// and a commercial concession between a company and an entrepreneur with the
// act handing over the documentation. Its first measurement: 97.9 % of the
// 290 values fully masked, persons 0.988, addresses 0.927, document numbers
// with a passport's issuing office and date 1.000, 3 masks on no value; the
// floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZH)
{
    unseen_documents("anon_docs_unseen_zh.jsonl", { 0.97, 0.98, 0.91, 0.98, 4 });
}

// A thirty-fifth set of eight such documents, written during a round of mends
// by an evaluator who changed no code and saw neither the mends nor any other
// set, held out and never tuned on: its figures are honest ones. Papers of
// notaries, courts, firms, clinics and citizens: an agreement establishing a
// private servitude of passage over a neighbour's plot, former spouses'
// mediation agreement on the children, alimony and property, a contract of
// trust management of a flat by an owner living abroad with the act handing it
// over, a flat's renovation contract with the customer's claim over defects, a
// German notary's power of attorney with its apostille and certified
// translation, a photographer's claim over his photograph used on a company's
// site, a contract of paid dental services with the patient's form, consent
// and claim, and a nanny's employment contract with a private employer with
// the receipts for her pay. Its first measurement: 97.9 % of the 287 values
// fully masked, persons 0.968, addresses 0.972, document numbers with a
// passport's issuing office and date 0.985, 3 masks on no value; the floors
// sit a little below. An issuing office now ends at its line's end after
// «району» unless the district's name alone follows, and an office's «№» on
// the next line takes its short number only, so that the narrative after an
// office is never masked with it; two of the set's papers' values went with
// that (0.955), and the floor follows.
TEST(AnonQuality, UnseenDocumentsZI)
{
    unseen_documents("anon_docs_unseen_zi.jsonl", { 0.96, 0.96, 0.96, 0.95, 4 });
}

// A thirty-sixth set of eight such documents, written before a round of mends
// by an evaluator who changed no code and saw neither the mends nor any other
// set, held out and never tuned on: its figures are honest ones. A
// municipality's lease of a land plot with the act handing it over, a claim
// to evict a former family member with the house register's extract, a
// tourist's complaint with the voucher of foreign passports, an application
// for a hunting firearm's licence, a probation inspection's notice with the
// sentenced person's explanation, a charitable donation with its act, a
// software developer's claim over his program with the e-mails, and a
// private house's building contract with its estimate and act. Its first
// measurement: 95.8 % of the 289 values fully masked, persons 0.990,
// addresses 0.963, document numbers with a passport's issuing office and
// date 0.930, 14 masks on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZJ)
{
    unseen_documents("anon_docs_unseen_zj.jsonl", { 0.95, 0.98, 0.96, 0.92, 15 });
}

// A thirty-seventh set of eight such documents, written during a round of
// mends by an evaluator who changed no code and saw neither the mends nor any
// other set, held out and never tuned on: its figures are honest ones. An
// employee's training agreement with the employer's claim for its costs, a
// housing owners' association's minutes with the register of voting owners,
// an appraiser's report on a damaged car, a petition for parole with the
// colony's reference and the relatives' letter, a family's claim against an
// airline with their bookings, a veterinary clinic's contract and the
// owner's claim over a dog's death, a loan secured by a car's pledge with the
// notary's certificate, and a certified translation of Armenian civil-status
// certificates. Its first measurement: 92.8 % of the 318 values fully masked,
// persons 0.958, addresses 0.917, document numbers with a passport's issuing
// office and date 0.813, 12 masks on no value; the floors sit a little below.
TEST(AnonQuality, UnseenDocumentsZK)
{
    unseen_documents("anon_docs_unseen_zk.jsonl", { 0.92, 0.95, 0.91, 0.80, 13 });
}

// Three sets of eight such documents written on one day for the mending (not
// held out: their misses are looked at and their classes mended), of common
// kinds: a flooding claim, a consumer judgment, a gift of a flat, an
// application to the bailiffs, a will and a certificate of inheritance, a
// lease of premises, an offence record and a reinstatement claim (ZL); a sale
// of a village plot, an alimony claim, two powers of attorney, a bank's loan
// claim, a fraud victim's interrogation, a car's sale, a divorce with a table
// of property and a residence permit's application (ZM); a register extract
// with three owners, hearing minutes, a motor-insurance claim with the
// accident notice, an advocate's agreement and warrant, a discharge summary
// and a claim, a tenancy with its residents, a bankruptcy petition with its
// tables and residents' signatures list (ZN). First measurements: 99.0 %,
// 98.5 % and 95.1 % of values fully masked, 9, 12 and 16 masks on no value.
TEST(AnonQuality, UnseenDocumentsZL)
{
    unseen_documents("anon_docs_unseen_zl.jsonl", { 0.98, 0.97, 0.98, 0.98, 10 });
}

TEST(AnonQuality, UnseenDocumentsZM)
{
    unseen_documents("anon_docs_unseen_zm.jsonl", { 0.98, 0.97, 0.98, 0.98, 13 });
}

TEST(AnonQuality, UnseenDocumentsZN)
{
    unseen_documents("anon_docs_unseen_zn.jsonl", { 0.94, 0.98, 0.77, 0.98, 17 });
}

// Three more sets for the mending, written the same way on 2026-12-30: a
// house's sale by a notarial power of attorney, a minor's trip with the
// parents' consent, a registration at a place of stay, a parking space's
// sale, a gift of a plot's share, a renunciation of inheritance, a broker's
// questionnaire and a creditor's application to the debtor's bank (ZO); an
// appeal to the financial ombudsman over a motor claim, a widow's
// application to the Social Fund, a complaint to the customs over parcels, a
// military registration card's extract, a claim over unpaid sick leave, a
// tax deduction's cover letter, a sole trader's supply contract and a
// bailiff's ban on a debtor's vehicles (ZP); a minor witness's questioning, a
// seizure protocol, a statement over fraud on a classifieds site, a
// counterclaim in a divorce, an alimony agreement for a parent, a courier's
// claim, a flat's return act and neighbours' complaint (ZQ). First
// measurements: 92.9 %, 97.4 % and 99.2 % of values fully masked, 7, 24 and
// 32 masks on no value; their classes mended: 99.7 %, 98.7 % and 100 %, 5,
// 24 and 26.
TEST(AnonQuality, UnseenDocumentsZO)
{
    unseen_documents("anon_docs_unseen_zo.jsonl", { 0.99, 0.99, 0.98, 0.98, 6 });
}

TEST(AnonQuality, UnseenDocumentsZP)
{
    unseen_documents("anon_docs_unseen_zp.jsonl", { 0.98, 0.98, 0.96, 0.98, 25 });
}

TEST(AnonQuality, UnseenDocumentsZQ)
{
    unseen_documents("anon_docs_unseen_zq.jsonl", { 0.99, 0.99, 0.98, 0.99, 27 });
}

// Two more sets for the mending, written the same way: a defence motion to
// end a case on reconciliation, a complaint against a speed camera's fine, a
// handwriting expert's conclusion, a probation inspection's submission, a
// personal guarantee as a measure of restraint, a car's detention, the
// return of material evidence and an advocate's interview of a witness (ZR);
// an LLC's participants' meeting on dividends, a pledge of a share, a surety
// for a loan, a handwritten receipt with a court order's application, a
// collector's succession after an assignment, a court-approved settlement
// over an accident, a claim to release property from arrest and a housing
// cooperative's certificate of a paid share (ZS). First measurements: 98.6 %
// and 94.9 % of values fully masked, 4 and 14 masks on no value; their
// classes mended: every value, 2 and 13.
TEST(AnonQuality, UnseenDocumentsZR)
{
    unseen_documents("anon_docs_unseen_zr.jsonl", { 0.99, 0.99, 0.98, 0.98, 3 });
}

TEST(AnonQuality, UnseenDocumentsZS)
{
    unseen_documents("anon_docs_unseen_zs.jsonl", { 0.99, 0.99, 0.98, 0.98, 14 });
}

// Whole documents of family, social, labour and housing kinds, written by an
// evaluator who saw none of the mends and never tuned on: a guardian's
// appointment, a labour dispute commission's decision, a termination by
// agreement, a young family's housing application, an early pension's
// complaint, a kindergarten's waiting list, a utility debt's reconciliation
// and a father's child-care leave. Its first measurement: 96.3 % of the 328
// values fully masked, persons 0.942, addresses 0.969, document numbers
// 0.965, 7 masks on no value; after the mends of the other sets' classes
// 97.6 %, persons 0.975, 7 masks on no value.
TEST(AnonQuality, UnseenDocumentsZT)
{
    unseen_documents("anon_docs_unseen_zt.jsonl", { 0.97, 0.97, 0.96, 0.96, 8 });
}

// One more set for the mending, of papers with many persons in lists and
// tables and text layers wrapping values across lines: a jurors' candidates'
// list, a school excursion's bus notice, a business trip's order, a hostel's
// register of residents, a sailing club's membership forms, an election
// observer's papers, a kindergarten's list of persons who may take a child
// and an employer's list for a medical examination (ZV). First
// measurement: 92.8 % of values fully masked, 5 masks on no value; its
// classes mended: 99.3 %, 5; after its classes were mended again (a
// highway after a street's word, a form's value cut in mid-word): 100 %
// (458 of 458), persons, addresses and document numbers 1.000, 4 masks on
// no value, one running on past a value.
TEST(AnonQuality, UnseenDocumentsZV)
{
    unseen_documents("anon_docs_unseen_zv.jsonl", { 0.995, 0.995, 0.995, 0.995, 5 });
}

// Whole documents of consumers' and customers' papers, written while the
// detectors were being mended by an evaluator who saw neither the mends nor
// the other sets, and never tuned on: a marketplace's swapped parcel, an
// appeal over disputed fast-payment transfers, a frame house's acceptance, a
// car-sharing fine, a failed number transfer, a dry cleaner's ruined coat, a
// kitchen made to order and a withdrawal from an online school. Its first
// measurement: 96.8 % of the 251 values fully masked, persons 0.977,
// addresses 0.867, document numbers 0.973, 16 masks on no value; after the
// mends 97.2 %, persons 0.989, 16 masks on no value.
TEST(AnonQuality, UnseenDocumentsZU)
{
    unseen_documents("anon_docs_unseen_zu.jsonl", { 0.97, 0.98, 0.86, 0.97, 17 });
}

// Two more sets for the mending, written the same way: papers dense with
// addresses, a plot owners' meeting's notice, a boundary's agreement with
// the neighbours, a postal dispatch list, a register of a management
// company's debtors, a court's list of persons notified by mail, a village
// council's household book, a relocation list of a demolished house and a
// district's applicants for gas (ZW); papers dense with persons' documents, a
// notary's register of visitors' identification, a bank's questionnaire of
// beneficial owners, a hotel's registration cards, a consulate's request, a
// firearm permit's renewal, a driving school's graduates, a shooting club's
// members and a kindergarten's admission (ZX). First measurements: 91.8 % and
// 93.5 % of values fully masked, 23 and 21 masks on no value; ZW's first two
// classes mended: 95.0 %, 23; after the next round, which mended their other
// classes, 99.4 % and 99.4 %, 22 and 19.
TEST(AnonQuality, UnseenDocumentsZW)
{
    unseen_documents("anon_docs_unseen_zw.jsonl", { 0.98, 0.98, 0.98, 0.95, 23 });
}

TEST(AnonQuality, UnseenDocumentsZX)
{
    unseen_documents("anon_docs_unseen_zx.jsonl", { 0.98, 0.98, 0.98, 0.97, 20 });
}

// Two more sets for the mending: papers dense with addresses, a bailiff's
// act handing proceedings over, a notary's notice to heirs, an on-site
// inspection's record, an insurer's register of flooded flats, a motion to
// summon witnesses, an apartment round's report, a register of returned
// parcels and an order seizing land plots (ZY); papers dense with persons'
// documents, a trade-in act, a power of attorney's check, a probate
// notary's list, a crew list, a guard's licence renewal, an apostille's
// application, a driving licence's exchange and a foster family contract
// (ZZ). First measurements: 94.4 % and 92.9 % of values fully masked, 9 and
// 31 masks on no value; after their classes were mended, 100 % (375 of 375)
// and 99.8 % (407 of 408), 7 and 29.
TEST(AnonQuality, UnseenDocumentsZY)
{
    unseen_documents("anon_docs_unseen_zy.jsonl", { 0.99, 0.99, 0.99, 0.99, 8 });
}

TEST(AnonQuality, UnseenDocumentsZZ)
{
    unseen_documents("anon_docs_unseen_zz.jsonl", { 0.99, 0.99, 0.99, 0.99, 29 });
}

// Two more sets for the mending: papers dense with addresses, a polling
// station's register of requests to vote at home, an ambulance station's log
// of calls, a household removal's contract with its act, a round of rabies
// vaccination through villages, an objection to a property tax notice, a
// rural post office's pension delivery sheet, an advocate's request for a
// person's registrations with the answer, and a village council's order
// changing addresses after a street's renaming (ZZA); papers dense with
// persons' documents, heirs' claim on a life insurance, a passport's
// application after a marriage, a summer camp's list of children, a
// university applicant's file, a deferment from mobilisation, a free legal
// aid application, a child's foreign passport application and a long visit
// to a colony (ZZB). First measurements: 91.3 % (335 of 367) and 95.9 % (396
// of 413) of values fully masked, persons 1.000 and 1.000, addresses 0.822
// and 1.000, document numbers 0.667 and 0.922, 10 and 4 masks on no value,
// two of ZZA's masks running on past a value.
// ZZA after its classes were mended: 97.5 % (358 of 367), persons 1.000,
// addresses 0.954, document numbers 0.667, 10 masks on no value, none
// running on past a value. After its rural and settlement addresses and the
// masks on no value across the sets were mended (pets' names, a rural
// settlement's adjective): 100 % (367 of 367), persons 1.000, addresses
// 1.000, document numbers 1.000, 6 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZA)
{
    unseen_documents("anon_docs_unseen_zza.jsonl", { 0.99, 0.99, 0.99, 0.99, 7 });
}

// ZZB after its classes were mended: 99.8 % (412 of 413), persons 1.000,
// addresses 1.000, document numbers 0.995, 2 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZB)
{
    unseen_documents("anon_docs_unseen_zzb.jsonl", { 0.99, 0.99, 0.99, 0.99, 3 });
}

// One more set for the mending, papers dense with persons' addresses: a
// district court's register of writs sent to the bailiffs, a flood's
// temporary accommodation centre's list of evacuees, a children's
// polyclinic's log of home visits to newborns, an officer's report asking
// for the housing list with his addresses since school, a pensioner's
// application to be paid abroad with the consul's certificate of his being
// alive, a courier's route sheet, a rural settlement's list of neglected
// plots with their owners' last known addresses and a rotation work order
// with the workers' home addresses (ZZC). First measurement: 88.7 % (401 of
// 452) of values fully masked, persons 0.987, addresses 0.850, document
// numbers 1.000, 8 masks on no value, none running on past a value. After
// its classes were mended: 91.8 % (415 of 452), persons 0.987, addresses
// 0.934, document numbers 1.000, 7 masks on no value; after more of them
// were: 95.6 % (432 of 452), persons 1.000, addresses 0.940, 7 masks on no
// value; after its rural addresses, the phones and addresses wrapped in the
// cells of a table set by blanks and a hostel's block were: 99.6 % (450 of
// 452), persons 1.000, addresses 0.988, 7 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZC)
{
    unseen_documents("anon_docs_unseen_zzc.jsonl", { 0.99, 0.99, 0.98, 0.99, 7 });
}

// One more set for the mending, papers dense with persons' documents: a blood
// transfusion station's register of donors, a maritime training centre's
// register of seafarers' certificates, a court bailiffs' log of the
// building's visitors, a builder's register of foreign workers with their
// patents and migration cards, a sports federation's entry of young
// athletes, a clinic's log of drivers' medical certificates, a joint
// application to marry with the former marriages' certificates and a
// ferry's manifest of cars and their crews (ZZD). First measurement: 89.4 %
// (568 of 635) of values fully masked, persons 0.986, addresses 0.950,
// document numbers 0.830, 4 masks on no value, one running on past a value.
// After its classes were mended: 94.8 % (602 of 635), persons 0.986,
// addresses 0.975, document numbers 0.925, 4 masks on no value, one running
// on past a value. After more of them were: 95.3 % (605 of 635), persons
// 0.986, addresses 0.975, document numbers 0.928, 4 masks on no value, one
// running on past a value. After more again: 98.3 % (624 of 635), persons
// 0.993, addresses 0.975, document numbers 0.974, 4 masks on no value, one
// running on past a value.
TEST(AnonQuality, UnseenDocumentsZZD)
{
    unseen_documents("anon_docs_unseen_zzd.jsonl", { 0.98, 0.99, 0.97, 0.97, 5 });
}

// One more set for the mending, narrative papers dense with persons' values
// inside sentences: a district court's sentence with the accused's previous
// convictions, a regional court's appeal ruling, an investigator's
// resolution suspending a fraud case while the accused is sought, a
// prosecutor's submission over orphans' housing, a notary's certificate of a
// co-owner's offer passed to the others, an expert's opinion on a flooded
// flat naming those present, a financial manager's report on a citizen's
// property sold and a district officer's report of a supervised person's
// check at night (ZZE). First measurement: 98.2 % (329 of 335) of values
// fully masked, persons 0.989, addresses 0.962, document numbers 0.952, no
// mask on no value, one running on past a value. After its classes were
// mended: 99.7 % (334 of 335), persons 0.994, addresses 1.000, document
// numbers 1.000, no mask on no value, one running on past a value.
TEST(AnonQuality, UnseenDocumentsZZE)
{
    unseen_documents("anon_docs_unseen_zze.jsonl", { 0.995, 0.99, 0.995, 0.995, 1 });
}

// One more set for the mending, papers in layouts the other sets lack, dense
// with every class: a loan against a car whose text layer reads its two
// columns across, a form with underscores and labels under its lines, a
// spreadsheet's export with semicolons and quoted cells, a pawnshop's
// register printed in capitals and cut at a fixed width in mid-word, an
// e-mail thread with signatures and quoted replies, a messenger chat's
// export with times, a taxi firm's register of drivers in many columns set
// by blanks and a questionnaire with boxes and lists numbered «1)» and «а)»
// (ZZF). First measurement: 89.4 % (534 of 597) of values fully masked,
// persons 0.931, addresses 0.755, document numbers 0.858, 24 masks on no
// value, 3 running on past a value. After its classes were mended: 97.8 %
// (584 of 597), persons 0.986, addresses 0.957, document numbers 0.986, 23
// masks on no value, one running on past a value; after the masks on no
// value were mended across the sets (a common word after a sentence's
// closing number), 22; after its classes were mended again: 100 % (597 of
// 597), persons, addresses and document numbers 1.000, 18 masks on no
// value, one running on past a value.
TEST(AnonQuality, UnseenDocumentsZZF)
{
    unseen_documents("anon_docs_unseen_zzf.jsonl", { 0.995, 0.995, 0.995, 0.995, 18 });
}

// One more set for the mending, papers heavy in persons' addresses and the
// numbers of their papers: a bailiff's resolution declaring an alimony
// debtor wanted with his relatives' addresses, a border guard's protocol on
// a stay in the border zone without a pass, a military office's request on
// conscripts' addresses with the management company's answer, a hospital's
// notice to the police of a beaten foreign worker, a notary's register of
// the heirs who applied, a fire victim's application for emergency aid
// with the household's table, a candidate's signature sheet with the
// voters' passports and the commission's check, and an agreement resettling
// a family from condemned housing (ZZG). First measurement: 95.6 % (388 of
// 406) of values fully masked, persons 1.000, addresses 0.870, document
// numbers 0.955, 7 masks on no value, 4 running on past a value; after its
// classes were mended: 99.3 % (403 of 406), persons 1.000, addresses 0.978,
// document numbers 0.991, 8 masks on no value (firms' ИНН, public bodies'
// names and addresses), 2 running on past a value; after its classes were
// mended again (an island after a city without its kind): 99.5 % (404 of
// 406), addresses 0.989, the rest as before.
TEST(AnonQuality, UnseenDocumentsZZG)
{
    unseen_documents("anon_docs_unseen_zzg.jsonl", { 0.99, 0.99, 0.985, 0.99, 7 });
}

// One more set for the mending, short records dense with persons named in
// running text, by initials on either side, by surname or given name alone,
// double, Caucasian, Central Asian, Korean and Tatar names with «оглы»,
// «кызы» and «Тер-», in capitals and wrapped over a line, beside streets,
// schools, diseases and methods named after persons that stay in clear: a
// district officer's report on a fight at a wedding, an outpatient record
// naming relatives, a school's act on bullying, a civil court session's
// minutes, an employer's disciplinary file, a commission for minors'
// affairs' resolution, an airline crew's act on a drunk passenger and a
// football federation's disciplinary decision (ZZH). First measurement:
// 99.2 % (383 of 386) of values fully masked, persons 0.992, document
// numbers 1.000, 15 masks on no value, one running on past a value. After
// its classes were mended (tests, poses, illnesses and lab tests named after
// their finders, a scene's street, a given name after a word of kinship or a
// clause's conjunction over a line, the Korean surname Ни): 100 % (386 of
// 386), persons 1.000, document numbers 1.000, 9 masks on no value, one
// running on past a value.
TEST(AnonQuality, UnseenDocumentsZZH)
{
    unseen_documents("anon_docs_unseen_zzh.jsonl", { 0.995, 0.995, 0.99, 0.99, 10 });
}

// One more set for the mending, papers heavy in persons' addresses and the
// numbers of their papers: a municipal flat's social tenancy contract with
// the household's table, a compatriot's application to resettle with his
// family's foreign passports, a child's sanatorium card with its return
// slip, a driving licence's exchange after a change of surname, a property
// insurance application with its inspection act, a cottage settlement's
// register of passes, a registry office's application for a birth with
// both parents' papers side by side, and a mother's request to move her
// convicted son to a colony nearer home (ZZI). First measurement: 95.0 %
// (401 of 422) of values fully masked, persons 0.970, addresses 0.872,
// document numbers 0.950, 6 masks on no value, one running on past a value.
// After its classes were mended (a national district in an address's lead,
// by its words or its letters; a name after «латинскими буквами:»; a
// diploma's series of capitals round a hyphen; an industrial tract in a
// colony's address): 96.2 % (406 of 422), persons 0.977, addresses 0.910,
// document numbers 0.957, 5 masks on no value, one running on past a value.
TEST(AnonQuality, UnseenDocumentsZZI)
{
    unseen_documents("anon_docs_unseen_zzi.jsonl", { 0.955, 0.97, 0.90, 0.95, 7 });
}

// One more set for the mending, forty short texts of claims, contracts,
// powers of attorney, police, medical and court records dense with persons:
// in every case, by initials on either side, by surname alone after a role
// word, by the given name and patronymic or the given name alone, in
// capitals, with double surnames joined by a hyphen or a spaced dash,
// surnames that are common nouns or towns, names of peoples of Russia and
// of the near abroad, names in Latin letters and wrapped over a line,
// beside streets, hospitals, schools, bars and diseases named after
// persons that stay in clear (ZZJ). First measurement: 96.4 % (187 of 194)
// of values fully masked, persons 0.970, addresses 0.889, document numbers
// 0.833, 6 masks on no value, one running on past a value. After its
// classes were mended (a village's national district in the genitive, a
// verb in capitals after a party's initials, a short common noun before
// initials of a person named in full just before, a former surname in
// brackets that a town is called by too, another state's passport's eight
// digits after «номер паспорта», a name after «в латинской транскрипции»):
// 99.0 % (192 of 194), persons 0.988, addresses 1.000, document numbers
// 1.000, 6 masks on no value, none running on past a value.
TEST(AnonQuality, UnseenDocumentsZZJ)
{
    unseen_documents("anon_docs_unseen_zzj.jsonl", { 0.985, 0.98, 0.99, 0.99, 8 }, 40);
}

// One more readable set, papers heavy in persons' addresses, the numbers of
// their papers and persons named in every way: co-owners' meeting on a
// former collective farm's land with its register of participants, an
// application to the register of the peoples of the North with the clan
// community's certificate, a private detective's contract and report on a
// debtor, a beekeeper's claim against a farmer over poisoned bees, an
// exchange of a house for a flat with a minor's share, an agreement founding
// a peasant farm with its head's registration form, a village assembly
// electing its elder, and a guardianship authority's leave to change a
// child's surname with the father's telegram; beside them bodies', a club's
// and a meeting place's addresses and streets named after persons that stay
// in clear (ZZK). First measurement, with cadastral numbers and firms' codes
// marked as in every other set: 97.3 % (396 of 407) of values fully masked,
// persons 0.982, addresses 0.986, document numbers 0.978, 9 masks on no
// value, none running on past a value. After its classes were mended (a
// clan community by its quoted name after its full or short kind, a private
// detective's licence, an apiary's passport, a self-propelled machine's
// plate, a name in Latin letters on the line under «в латинской
// транскрипции», a telegram's initials without dots and its address in
// capitals with no commas; a firm's short name after a village's word, a
// meeting place's and a body's office's address, a passport's issuer met
// again after a permit to stay, a settlement met again as a landmark in
// clear): 99.8 % (406 of 407), persons 0.994,
// addresses 1.000, document numbers 1.000, no mask on no value, none
// running on past a value.
TEST(AnonQuality, UnseenDocumentsZZK)
{
    unseen_documents("anon_docs_unseen_zzk.jsonl", { 0.993, 0.99, 0.995, 0.995, 2 });
}

// One more readable set, papers heavy in persons' addresses of every shape:
// a convict's petition for a pardon with his wife's statement and the
// colony's character, a social service's contract for home care of a lonely
// villager with its monthly act, a rural pensioner's application for solid
// fuel's compensation field by field with the household's table, a
// veterinary act on pigs culled in a swine fever outbreak with the owners'
// table, a host family's agreement for a foreign exchange student with her
// address abroad, a water utility's act on an unauthorised connection in a
// stanitsa, a student's application to vote where he studies with the
// commission's register, and a claim over snow fallen from a roof on a car;
// beside them bodies', courts', a colony's, hospitals' and schools' addresses,
// streets and schools named after persons and surnames used as common nouns
// that stay in clear (ZZL). First measurement: 94.5 % (292 of 309) of
// values fully masked, persons 0.952, addresses 0.896, document numbers
// 0.940, 9 masks on no value, none running on past a value. After its
// classes were mended (a house «к дому» after its street, a district's
// republic by its adjective, a republic's «улус», the postcode before a
// republic's short name, a European address over two lines, a neighbour's
// house on «той же улицы»; an election commission's address and a lone
// street in a story wrapped over lines in clear): 96.8 % (299 of 309),
// addresses 0.987, 6 masks on no value; and after its persons', papers' and
// masks' classes too: 99.4 % (307), persons 0.992, document numbers 1.000,
// 2 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZL)
{
    unseen_documents("anon_docs_unseen_zzl.jsonl", { 0.99, 0.985, 0.98, 0.995, 3 });
}

// One more readable set, sixty short texts of claims, contracts, powers of
// attorney, police, court and medical records, messages and e-mails naming
// persons in every way: surname first or last, initials on either side with
// or without spaces, every oblique case, double surnames, capitals, a given
// name and patronymic alone, diminutives in messages, a bare surname as the
// subject before its verb, surnames that are common nouns, towns or given
// names, names of peoples of Russia and of the near abroad; a fifth of them
// name no person (a common noun opening a sentence, courts, streets, a
// hospital and symptoms named after persons, meter, case and invoice
// numbers) and must stay clear (ZZM). First measurement: 94.2 % (145 of 154)
// of values fully masked, persons 0.926, addresses 0.857, document numbers
// 1.000, 6 masks on no value, none running on past a value. After its
// classes were mended: 100 % (154 of 154), 3 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZM)
{
    unseen_documents("anon_docs_unseen_zzm.jsonl", { 0.995, 0.99, 0.99, 0.995, 4 }, 60);
}

// One more readable set, papers dense with the numbers of persons' papers of
// every kind: a hospital's act handing a deceased patient's papers and
// valuables to his son, successors' application to a pension fund, a
// Chernobyl liquidator's widow's application, a microloan's borrower form
// with its terms, a care home's contract with the resident's papers in
// keeping, a notarised translation of a foreign passport and school
// certificate, a police record of a found wallet and a notary's certificate
// that a foreign pensioner is alive; beside them bodies', a hospital's and a
// school's addresses, contract, register, order, factory and banknote
// numbers, sums and nouns that are also surnames (ZZN). First measurement,
// after two surfaces split over a table's rows were marked cell by cell and
// a credit bureau and a shop's firm were marked: 94.9 % (337 of 355) of
// values fully masked, persons 0.990, addresses 0.889, document numbers
// 0.947, 9 masks on no value, one running on past a value. After its
// classes were mended: 97.5 % (346 of 355), persons 0.990, addresses 0.926,
// document numbers 1.000, 2 masks on no value, none running on past a
// value; with its IMEI's check digit mended in the data and a firm's name
// wrapped down its cell read: 98.6 % (350), addresses 0.963.
TEST(AnonQuality, UnseenDocumentsZZN)
{
    unseen_documents("anon_docs_unseen_zzn.jsonl", { 0.98, 0.984, 0.955, 0.995, 3 });
}

// One more readable set, papers heavy in persons' addresses of every shape: a
// sub-let of a room in a shared flat with the neighbours' consent, a driver's
// claim over a pothole with the witnesses, an application to connect a house
// to the gas mains with its contract, a student's application for a social
// grant with the family's table, a carer's contract with her log, an
// application to forward mail to a new address, an application to declare a
// husband missing and a removal firm's contract with its inventory; beside
// them the addresses of courts, bodies, a state college and a post office,
// streets alone, streets, squares and buildings named after persons, contract,
// case and meter numbers and nouns that are also surnames (ZZO). First
// measurement: 97.1 % (303 of 312) of values fully masked, persons 1.000,
// addresses 0.890, document numbers 1.000, 16 masks on no value, none running
// on past a value. After its classes were mended: 99.7 % (311 of 312),
// addresses 0.988, 8 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZO)
{
    unseen_documents("anon_docs_unseen_zzo.jsonl", { 0.993, 0.995, 0.980, 0.995, 10 });
}

// One more readable set, whole papers heavy in persons named in every way: a
// chess tournament's appeal minutes with its final table, a shelter's contract
// handing a dog to a family, a theatre's casting order with a stage name and
// a name changed by marriage, a scholarship commission's minutes, a communal
// flat's agreement with its payments table, a record of a found treasure, a
// children's choir's travel list in Cyrillic and Latin letters with the
// parents' consents, and a tutor's contract with its lessons' table and
// claim; beside them literary characters, chess pieces, a pet's and animals'
// names, theorems and schools named after persons, bodies' and a museum's
// addresses and surnames used as nouns opening a sentence (ZZQ). First
// measurement: 96.5 % (328 of 340) of values fully masked, persons 0.955,
// addresses 1.000, document numbers 1.000, 26 masks on no value, one running
// on past a value. After its classes were mended: 99.1 % (337 of 340), persons
// 0.988, 7 masks on no value, none running on.
TEST(AnonQuality, UnseenDocumentsZZQ)
{
    unseen_documents("anon_docs_unseen_zzq.jsonl", { 0.985, 0.982, 0.995, 0.995, 8 });
}

// One more readable set of everyday papers no other set has: a horse's sale
// with its passport and hand-over act, a sale of standing timber for a
// villager's own fuel scanned in capitals, a performer's contract inside an
// e-mail thread with quoted replies, a tutor's contract with a messenger
// export, a lift accident's investigation act with its commission drawn in
// bars, a shipper's claim to a haulier over broken cargo, a targeted
// training agreement with the student's form field by field and a claim to
// a cleaning firm over a spoilt parquet; beside them bodies', a house of
// culture's, a hotel's, a club's and a hostel's addresses, the place of an
// event, streets and a university named after persons, a forest plot's
// cadastral number, waybill, seal, lift and invoice numbers and common
// nouns that are also the surnames in the text (ZZR). First measurement:
// 98.2 % (271 of 276) of values fully masked, persons 0.975, addresses
// 1.000, document numbers 0.944, 14 masks on no value, none running on
// past a value; after its classes were mended, 100 % with 5 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZR)
{
    unseen_documents("anon_docs_unseen_zzr.jsonl", { 0.995, 0.99, 0.995, 0.99, 7 });
}

// One more readable set, papers dense with the numbers of persons' papers of
// kinds the other sets hold few of: an airline's act carrying a dog in the
// cabin with the owners' e-tickets and its veterinary passport, a cadastral
// engineer's contract with the engineer's register numbers, certificate and
// liability policy, a would-be guardian's application with her training and
// no-criminal-record certificates, a university's order and file check with
// a school certificate, student cards and record books, a farm's personnel
// card of a tractor driver with old and new licences, sick notes, a
// disability certificate and his financial manager, an insurer's act on a flooded flat with the
// appraiser's papers, a name change with translated foreign civil-status
// certificates and foreign passports in a table, and an expert's
// auto-technical conclusion with his diplomas and the cars' papers; beside
// them booking, act, case, УИД, register, order, contract, diploma's
// registration and serial numbers, sums, bodies' and institutions' addresses
// and nouns that are also the surnames in the text (ZZP). First measurement, after firms,
// their addresses and codes, cadastral numbers and a personal account had
// been marked by the rules: 96.2 % (300 of 312) of values fully masked,
// persons 1.000, addresses 1.000, document numbers 0.924, 18 masks on no
// value, none running on past a value. After its classes were mended: 99.7 %
// (311 of 312), document numbers 0.993, 14 masks on no value.
TEST(AnonQuality, UnseenDocumentsZZP)
{
    unseen_documents("anon_docs_unseen_zzp.jsonl", { 0.992, 0.995, 0.995, 0.988, 16 });
}

// Whole documents heavy in persons' addresses laid out as papers lay them
// out: a village's household book with its members' rows split over a
// cell's lines, a garden partnership's register with plot and postal
// addresses in a table (one abroad), a foreign worker's arrival notice field
// by field in capitals, a collector's postal list with compact capital
// addresses and tracking numbers, an application to vote where one stays
// with registration and stay addresses in a drawn table, a guardianship
// inspection with addresses wrapped in a form's column and one in Poland, a
// resettlement list with old and new flats split over rows, and a joint
// marriage application with English addresses in a two-column table; beside
// them the addresses of courts, bodies, a state hospital, schools and places
// of events, streets alone and named after persons, a flat number alone in a
// narrative, cadastral, contract and meter numbers and a surname used as a
// noun (ZZS). First measurement: 92.7 % (254 of 274) of values fully masked,
// persons 0.990, addresses 0.909, document numbers 0.842, 17 masks on no
// value, none running on past a value. After its classes were mended (a
// table's row going on under its label wrapped in the first cell, or under
// a heading over the values' columns only, a passport's office read down
// its cell; a postcode alone under its address in a cell; a column under
// its heading over the rules between rows, a body's letter in clear; a
// visa's series and number parted by a blank; a settlement met again as the
// area a state body serves in clear): 97.8 % (268 of 274), persons 0.990,
// addresses 0.955, document numbers 0.974, 16 masks on no value, none
// running on past a value.
TEST(AnonQuality, UnseenDocumentsZZS)
{
    unseen_documents("anon_docs_unseen_zzs.jsonl", { 0.974, 0.985, 0.950, 0.969, 17 });
}

// One more readable set, everyday papers with persons' papers named in every
// wording: a driver's application to replace a stolen licence with the
// earlier licences, СТС, ПТС and a spouse's change of name, a bank's act
// opening a deceased client's safe box with the heirs' papers and its
// inventory table, a fish inspector's offence record with the boat's
// skipper and the witnesses, a father's application for a child's foreign
// passport with the old ones, a garage cooperative's minutes admitting
// members with their papers in a table, an employer's order sending
// workers abroad with their foreign passports and visas, an application
// for border-zone passes for a family and a lifetime maintenance contract
// with a Kazakh passport; beside them case, УИД, register, order, act,
// seal, serial and meter numbers, visas' kinds, bodies', courts' and a
// bank's addresses, a bridge named after a person and fish and animals
// that are also the surnames in the text (ZZT). First measurement: 94.7 %
// (319 of 337) of values fully masked, persons 0.990, addresses 0.938,
// document numbers 0.915, 9 masks on no value, one running on past a
// value. After its classes were mended (a passport's issue after a remark
// in brackets or «был», an office ending at the next label, a paper's
// series in an inventory's cell, foreign passports' offices by their codes
// with their dates in the row below, a bare division code in a wrapped
// cell, a travel policy past its long title, a passport's number broken
// onto the next line before an address, a surname met again after a
// signature's date, a foreign firm's legal form wrapped onto the next
// line; a visa's kind, a bridge named after a person, a heading body with
// commas in its name, a magistrate's precinct after a verb and a forestry
// in clear): every value of 337 fully masked, 2 masks on no value, none
// running on.
TEST(AnonQuality, UnseenDocumentsZZT)
{
    unseen_documents("anon_docs_unseen_zzt.jsonl", { 0.994, 0.99, 0.99, 0.99, 3 });
}

// Three documents of everyday kinds: a labour inspectorate's act on a severe
// accident with the commission, the worker's passport and the witnesses'
// rural and fraction addresses, and a pensioner's complaint to a
// prosecutor with the answer's compact address on a street named after a
// person, and a funeral contract with the grave's certificate in a table,
// its address split over two rows; bodies, a firm, a hospital and the
// act's, proceedings' and contract's numbers stay in clear (ZZV). First
// measurement: every value of 52 fully masked, no mask on no value, none
// running on.
TEST(AnonQuality, UnseenDocumentsZZV)
{
    unseen_documents("anon_docs_unseen_zzv.jsonl", { 0.995, 0.995, 0.995, 0.995, 2 }, 3);
}
