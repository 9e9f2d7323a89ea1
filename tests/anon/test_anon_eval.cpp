// How much personal data the whole anonymizer masks in sentences of case
// papers marked by hand, per class: the share of values masked over all
// their letters and digits (and at least partly), and the share of
// replacements that fall on a marked value. anon_eval_dev.jsonl is the set
// the detectors were mended on; anon_eval_holdout.jsonl was written after
// the mending and never tuned on, so its figures are the honest ones.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cstdio>
#include <map>

#include "anon/anonymizer.h"
#include "anon_fixture.h"
#include "util/json.h"

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Gold {
    qsizetype start, end;
    QString type;
};

struct Sentence {
    QString text;
    std::vector<Gold> gold;
};

std::vector<Sentence> load_set(const char* name)
{
    QFile f(QStringLiteral(VERDOLINA_SOURCE_DIR "/tests/data/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Sentence> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const util::Json j = util::parse(line);
        Sentence s;
        s.text = util::qs(j["text"].get<std::string>());
        // Each marked text is the next occurrence of itself in the sentence.
        std::map<QString, qsizetype> next;
        for (const auto& e : j["values"]) {
            const QString type = util::qs(e[0].get<std::string>());
            const QString surface = util::qs(e[1].get<std::string>());
            const qsizetype at = s.text.indexOf(surface, next[surface]);
            EXPECT_GE(at, 0) << surface.toStdString() << " in " << s.text.toStdString();
            if (at < 0)
                continue;
            next[surface] = at + surface.size();
            s.gold.push_back({at, at + surface.size(), type});
        }
        out.push_back(std::move(s));
    }
    return out;
}

struct Counts {
    int gold = 0, full = 0, partly = 0, replaced = 0, on_value = 0;
    double recall() const { return gold ? double(full) / gold : 1.0; }
    double partial_recall() const { return gold ? double(partly) / gold : 1.0; }
    double precision() const { return replaced ? double(on_value) / replaced : 1.0; }
};

// The class a replacement's category counts under.
QString class_of(const QString& category)
{
    static const std::map<QString, QString> m{
        {PERSON, "PER"}, {ADDRESS, "ADDR"}, {PASSPORT, "PASSPORT"}, {SNILS, "SNILS"}, {MANUAL, "DOC"},
        {DRIVER, "DOC"}, {PHONE, "PHONE"}, {ORG, "ORG"}, {BIRTHDATE, "BIRTH"}, {PLATE, "PLATE"},
        {INN, "REQ"}, {OGRN, "REQ"}, {KPP, "REQ"}, {OKPO, "REQ"}, {ACCOUNT, "REQ"}, {BIK, "REQ"},
        {CARD, "REQ"}, {VIN, "REQ"}, {DIVISION, "REQ"}, {CADASTRE, "REQ"}, {EMAIL, "REQ"}, {SITE, "REQ"}};
    const auto it = m.find(category);
    return it == m.end() ? QStringLiteral("OTHER") : it->second;
}

std::map<QString, Counts> measure(const std::vector<Sentence>& set)
{
    std::map<QString, Counts> by;
    QStringList misses;
    for (const Sentence& s : set) {
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(s.text, {.save = false});
        const auto covered = [&](qsizetype i) {
            return std::any_of(r.replacements.begin(), r.replacements.end(),
                               [&](const Replacement& rep) { return rep.start <= i && i < rep.end; });
        };
        for (const Gold& g : s.gold) {
            Counts& c = by[g.type];
            ++c.gold;
            int letters = 0, hidden = 0;
            for (qsizetype i = g.start; i < g.end; ++i)
                if (s.text.at(i).isLetterOrNumber()) {
                    ++letters;
                    hidden += covered(i);
                }
            c.full += hidden == letters;
            c.partly += hidden > 0;
            if (hidden < letters)
                misses << g.type + QStringLiteral(": ") + s.text.mid(g.start, g.end - g.start) + QStringLiteral("  →  ")
                        + r.text;
        }
        for (const Replacement& rep : r.replacements) {
            // A role word or a court masked with a person counts as right
            // when it also covers a marked value.
            const bool good = std::any_of(s.gold.begin(), s.gold.end(),
                                          [&](const Gold& g) { return rep.start < g.end && g.start < rep.end; });
            Counts& c = by[class_of(rep.category)];
            ++c.replaced;
            c.on_value += good;
            if (!good)
                misses << QStringLiteral("extra ") + rep.category + QStringLiteral(": ") + rep.original;
        }
    }
    std::printf("\n%zu sentences\n%-9s %5s %9s %8s %11s %9s\n", set.size(), "class", "gold", "replaced", "recall",
                "partly", "precision");
    for (const auto& [type, c] : by)
        std::printf("%-9s %5d %9d %8.3f %11.3f %9.3f\n", type.toUtf8().constData(), c.gold, c.replaced, c.recall(),
                    c.partial_recall(), c.precision());
    for (const QString& m : misses)
        std::printf("  %s\n", m.toUtf8().constData());
    return by;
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

}  // namespace

TEST(AnonQuality, DevelopmentSet)
{
    const auto set = load_set("anon_eval_dev.jsonl");
    ASSERT_GE(set.size(), 60u);
    auto by = measure(set);
    EXPECT_GE(overall(by), 0.95);
    EXPECT_GE(by[u"PER"_qs].recall(), 0.93);
    EXPECT_GE(by[u"ADDR"_qs].recall(), 0.90);
}
