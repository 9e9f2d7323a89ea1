// Defence documents: the header from the case card and the profile, the
// addressee rule, number signs, the defender's details, and the reading
// copy of a closing speech beside it.
#include "docx/criminal.h"
#include "para_reader.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::docx;
using verdolina::testing::read_paragraphs;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the file anew on every call, so calling it again after a later build shows whether that
// build touched the earlier document.
QStringList texts(const fs::path& p)
{
    QStringList out;
    for (const auto& v : read_paragraphs(p))
        out << v.text;
    return out;
}

// Compares the bare file name, because the folder is a temporary one.
QString name_of(const fs::path& p)
{
    return util::path_to_qstring(p.filename());
}

} // namespace

TEST(Criminal, AddresseeRule)
{
    // A court named in the nominative gets the preposition "В" in front.
    EXPECT_EQ(addressee_line(QStringLiteral("Ленинский районный суд г. Курска")),
        QStringLiteral("В Ленинский районный суд г. Курска"));
    // Left as they are: a person addressed in the dative, a line that already begins with the
    // preposition even in lower case, and a panel whose first word merely starts like "суд".
    for (const QString& same : { QStringLiteral("Следователю СО ОМВД России по району"),
             QStringLiteral("в Курский областной суд"), QStringLiteral("Судебной коллегии") })
        EXPECT_EQ(addressee_line(same), same);
}

TEST(Criminal, EmptyReplyGivesThePromptsAndTheDefaultTitle)
{
    TempDir dir;
    // The reply is an empty object, so title and prompts must come from the builder, the title
    // being chosen by doc_kind.
    const fs::path p = build_criminal_docx(
        util::parse("{}"), { .out_dir = dir.path(), .doc_kind = QStringLiteral("closing_speech") });
    EXPECT_EQ(name_of(p), QStringLiteral("Речь защитника в прениях сторон.docx"));
    EXPECT_EQ(texts(p),
        (QStringList { QStringLiteral("В [УТОЧНИТЬ: суд / следователь]"), QStringLiteral("Уголовное дело № ________"),
            QStringLiteral("от защитника — адвоката [УТОЧНИТЬ]"), QString(),
            QStringLiteral("РЕЧЬ ЗАЩИТНИКА В ПРЕНИЯХ СТОРОН"), QString(), QStringLiteral("«___» ____________ 20__ г."),
            QStringLiteral("Защитник — адвокат\t\t____________ / [УТОЧНИТЬ]") }));
    const auto ps = read_paragraphs(p);
    // With no defended person and no qualification, the 6 pt gap of the case block falls on the
    // case number itself.
    EXPECT_EQ(ps[1].after, 120);
    EXPECT_EQ(ps[4].after, 240);
    const fs::path q = build_criminal_docx(
        util::parse("{}"), { .out_dir = dir.path(), .doc_kind = QStringLiteral("closing_speech") });
    // The first speech is kept; an equal name in the same folder gets a number.
    EXPECT_EQ(name_of(q), QStringLiteral("Речь защитника в прениях сторон (2).docx"));
}

TEST(Criminal, HeaderFromTheCardAndTheProfile)
{
    TempDir dir;
    // The values try out the details: the registry number has spaces to trim, the licence already
    // has a number sign that must not be doubled, the order is an integer, and the null phone must
    // yield no line.
    Record defender;
    defender.set("full_name", QStringLiteral("Орлов О. О."));
    defender.set("bar_registry_no", QStringLiteral(" 46/1 "));
    defender.set("bar_formation", QStringLiteral("Коллегия адвокатов"));
    defender.set("license_no", QStringLiteral("№ 123"));
    defender.set("order_no", 77);
    defender.set("phone", storage::DbValue());
    Record defendant;
    defendant.set("name", QStringLiteral("Петров П. П."));
    defendant.set("role", QString());
    const auto restore
        = [](const QString& s) { return QString(s).replace(QStringLiteral("[ФИО_1]"), QStringLiteral("Сидоров")); };
    // Both case_no and case_number are given, and case_no wins. The defendant in the header gives
    // way to the record from the case card. [ПРЕДСТАВИТЕЛЬ] is not handled by the restore function
    // above; the builder puts the defender's name there.
    const fs::path p = build_criminal_docx(util::parse(R"({"title": "Ходатайство о вызове свидетеля [ФИО_1]",
        "subtitle": "о вызове", "header": {"court": "Ленинский районный суд", "case_no": "№ 1-45/2024",
        "case_number": "иное", "defendant": "не он"},
        "body": ["[ПРЕДСТАВИТЕЛЬ] просит.\n\n  Второе.  "], "demands": ["Вызвать"], "attachments": ["Копия"]})"),
        { .restore = restore,
            .out_dir = dir.path(),
            .doc_kind = QStringLiteral("motion"),
            .defendant = defendant,
            .defender = defender,
            .sign_date = QDate(2025, 3, 5) });
    // The placeholder is restored before the case is changed, hence the small letter in "сидоров"
    // here and the capitals in the document's title.
    EXPECT_TRUE(name_of(p).startsWith(QStringLiteral("Ходатайство о вызове свидетеля сидоров")));
    // The single body string becomes two paragraphs: it is split at line breaks, blank parts are
    // dropped and the rest trimmed.
    const QStringList want { QStringLiteral("В Ленинский районный суд"), QStringLiteral("Уголовное дело № 1-45/2024"),
        QStringLiteral("Подзащитный: Петров П. П."), QStringLiteral("от защитника — адвоката Орлов О. О."),
        QStringLiteral("регистрационный № в реестре адвокатов: 46/1"), QStringLiteral("Коллегия адвокатов"),
        QStringLiteral("удостоверение № 123"), QStringLiteral("ордер № 77"), QString(),
        QStringLiteral("ХОДАТАЙСТВО О ВЫЗОВЕ СВИДЕТЕЛЯ СИДОРОВ"), QStringLiteral("о вызове"),
        QStringLiteral("Орлов О. О. просит."), QStringLiteral("Второе."), QString(), QStringLiteral("ПРОШУ:"),
        QStringLiteral("1. Вызвать"), QString(), QStringLiteral("Приложения:"), QStringLiteral("1. Копия"), QString(),
        QStringLiteral("05.03.2025"), QStringLiteral("Защитник — адвокат\t\t____________ / Орлов О. О.") };
    EXPECT_EQ(texts(p), want);
    const auto ps = read_paragraphs(p);
    EXPECT_EQ(ps[2].after, 120); // no qualification: the gap falls on the defended person
    // Paragraph 7 is the last of the defender's details, so the gap before the title moves with
    // the number of details filled in.
    EXPECT_EQ(ps[7].after, 120);
    EXPECT_EQ(ps[9].after, 0);
    EXPECT_EQ(ps[10].after, 240);
    // 709 twips is a first-line indent of 1.25 cm.
    EXPECT_EQ(ps[11].first_line, 709);

    // The caller's case number wins; the header's case_number serves without case_no.
    const auto q
        = texts(build_criminal_docx(util::parse(R"({"header": {"case_number": "1-9"}, "body": ["[ПРЕДСТАВИТЕЛЬ]"]})"),
            { .out_dir = dir.path(), .article = QStringLiteral("ч. 1 ст. 158 УК РФ") }));
    EXPECT_EQ(q[1], QStringLiteral("Уголовное дело № 1-9"));
    // The qualification directly follows the case number, since no defended person was given.
    EXPECT_EQ(q[2], QStringLiteral("Квалификация: ч. 1 ст. 158 УК РФ"));
    // With no defender's name the placeholder turns into the common word "защитник". On a string
    // list contains compares whole paragraphs, so nothing else may remain in it.
    EXPECT_TRUE(q.contains(QStringLiteral("защитник")));
    const auto r = texts(build_criminal_docx(
        util::parse(R"({"header": {"case_no": "1-9"}})"), { .out_dir = dir.path(), .case_no = QStringLiteral("1-1") }));
    EXPECT_EQ(r[1], QStringLiteral("Уголовное дело № 1-1"));
}

TEST(Reading, PathLayoutAndAnEarlierCopyKept)
{
    // The number of a repeated speech stays in the name, which ties the reading copy to its own
    // document. Of "a.b.docx" just the last extension is cut, and a name without one still ends in
    // .docx.
    EXPECT_EQ(name_of(reading_path_for("/x/Речь защитника в прениях сторон (2).docx")),
        QStringLiteral("Речь защитника в прениях сторон (2) — текст для чтения.docx"));
    EXPECT_EQ(name_of(reading_path_for("a.b.docx")), QStringLiteral("a.b — текст для чтения.docx"));
    EXPECT_EQ(name_of(reading_path_for("речь")), QStringLiteral("речь — текст для чтения.docx"));

    TempDir dir;
    // Subtitle, header and attachments are filled with "нет", a word that must not turn up in the
    // reading copy; heading, body and demands must.
    const auto reply = util::parse(R"({"title": "Речь защитника", "subtitle": "нет", "header": {"court": "нет"},
        "body": [{"heading": "Часть", "paragraphs": ["[ПРЕДСТАВИТЕЛЬ] говорит."]}], "demands": ["Оправдать"],
        "attachments": ["нет"]})");
    // The folder "new" does not exist yet, so the builder has to create it.
    const fs::path target = reading_path_for(dir / "new" / "Речь.docx");
    const fs::path p = build_reading_docx(reply, {}, target, QStringLiteral("Орлов"));
    EXPECT_EQ(p, target);
    EXPECT_EQ(texts(p),
        (QStringList { QStringLiteral("Речь защитника"), QStringLiteral("Часть"), QStringLiteral("Орлов говорит."),
            QStringLiteral("Прошу:"), QStringLiteral("1. Оправдать") }));
    const auto ps = read_paragraphs(p);
    // 567 twips is 1 cm, and 200 after the paragraph is 10 pt. The numbered demand has the same
    // gap but no first-line indent, which reads back as -1.
    EXPECT_EQ(ps[2].first_line, 567);
    EXPECT_EQ(ps[2].after, 200);
    EXPECT_EQ(ps[4].first_line, -1);
    EXPECT_EQ(ps[4].after, 200);
    Document doc = Document::load(p);
    const Margins m = doc.sections().front().margins();
    EXPECT_EQ(m.left, cm(2.5));
    EXPECT_EQ(m.right, cm(2));
    EXPECT_EQ(m.top, cm(2));

    // A copy of the same name from an earlier speech stays as it was.
    const fs::path again = build_reading_docx(util::parse(R"({"body": ["другая"]})"), {}, target);
    // Unlike the contract report, which overwrites its target, the builder here returns a path
    // other than the one asked for when that is taken. A caller has to use the returned path.
    EXPECT_EQ(name_of(again), QStringLiteral("Речь — текст для чтения (2).docx"));
    EXPECT_EQ(texts(p).front(), QStringLiteral("Речь защитника"));
    // Without a title the copy starts straight with the body; no default heading is put in.
    EXPECT_EQ(texts(again), QStringList { QStringLiteral("другая") });
}
