// The shared conventions of generated documents (notice sentences, free
// file names, the representative and the party lookup over a real encrypted
// database, paragraphs, reading back) and the procedural document builder,
// asserted through the paragraphs and their properties.
#include "docx/procedural.h"
#include "para_reader.h"
#include "support/temp_dir.h"
#include "util/path.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace verdolina;
using namespace verdolina::docx;
using verdolina::testing::ParaView;
using verdolina::testing::read_paragraphs;
using verdolina::testing::TempDir;
namespace fs = std::filesystem;

namespace {

QString name_of(const fs::path& p)
{
    return util::path_to_qstring(p.filename());
}

// Leaves a one-byte file that is not a readable document, so a later check can tell it from
// anything the builder writes. The ASSERT works only because the function returns void, and on
// failure it leaves this helper while the calling test goes on.
void touch(const fs::path& p)
{
    QFile f(util::path_to_qstring(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The restore callback for tests without placeholders to put back: the text passes through as it
// is.
QString identity(const QString& s)
{
    return s;
}

} // namespace

TEST(Clean, NoticeSentencesGoLineByLine)
{
    // Each row is an input and what is left of it. A notice sentence goes alone and the rest of
    // its line stays, as in "Первое."; a line made up only of notices goes with its line break, so
    // "Текст.\n\n<notice>\nЕщё" becomes "Текст.\n\nЕщё", with the blank line before it kept. The
    // first row feeds the notice constant itself, of which only the sentence about checking the
    // sources survives.
    struct Case {
        QString in, out;
    } cases[] = {
        { AI_NOTICE, QStringLiteral("Ссылки на нормы и практику проверьте по официальным источникам.") },
        { QStringLiteral("Текст.\n\nДокумент подготовлена с помощью ИИ!\nЕщё"), QStringLiteral("Текст.\n\nЕщё") },
        { QStringLiteral("Первое. Подготовлено ии, требует проверки юристом"), QStringLiteral("Первое.") },
        { QStringLiteral("а\r\nб\n"), QStringLiteral("а\nб") }, { QStringLiteral(""), QStringLiteral("") },
        // The separator white space counts U+001F as the text helpers do.
        { QStringLiteral("Да.\u001FПодготовлено\u001FИИ."), QStringLiteral("Да.") },
        { QStringLiteral("Подготовлено ИИ. Требует проверки юристом."), QString() },
        { QStringLiteral("Подготовлёно ИИ"), QStringLiteral("Подготовлёно ИИ") }, // "ё" is not in the class
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.in), c.out) << c.in.toStdString();
    // A JSON value that is not a string is turned into text as well: the number as its plain
    // digits, true as the capitalised word.
    EXPECT_EQ(clean(util::Json(150000)), QStringLiteral("150000"));
    EXPECT_EQ(clean(util::Json(true)), QStringLiteral("True"));
}

TEST(FileName, ForbiddenCharactersLengthExtensionAndDevices)
{
    // A run of control characters becomes one space, but a space already standing beside a
    // forbidden character is kept, so "Иск: ответ" has two. When nothing remains, the name falls
    // back to "Документ". The limit of 80 characters applies before ".docx" is added, and an
    // extension already there is kept in its own case. A Windows device name in any case gets an
    // underscore before the extension, while "Console", which merely starts with one, is left
    // alone.
    struct Case {
        QString base, name;
    } cases[] = {
        { QStringLiteral("<>:\"/\\|?*"), QStringLiteral("Документ.docx") },
        { QStringLiteral("Иск/возражение"), QStringLiteral("Иск возражение.docx") },
        { QStringLiteral("Иск: ответ"), QStringLiteral("Иск  ответ.docx") },
        { QStringLiteral("а\u0001\u0002б"), QStringLiteral("а б.docx") },
        { QStringLiteral("  Иск.DOCX "), QStringLiteral("Иск.DOCX") },
        { QString(100, u'я'), QString(80, u'я') + QStringLiteral(".docx") },
        { QStringLiteral("Con"), QStringLiteral("Con_.docx") },
        { QStringLiteral("nul.docx"), QStringLiteral("nul_.docx") },
        { QStringLiteral("COM1"), QStringLiteral("COM1_.docx") },
        { QStringLiteral("Console"), QStringLiteral("Console.docx") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(docx_file_name(c.base), c.name) << c.base.toStdString();
}

TEST(UniquePath, NextFreeNamesAndAMissingFolder)
{
    TempDir dir;
    const fs::path out = dir / "a" / "b";
    // The call creates the missing folders but only proposes the file name. The name stays free
    // until somebody writes the file, which is why the test has to touch it before asking again.
    const fs::path first = unique_docx_path(out, QStringLiteral("Иск.DOCX"));
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_EQ(name_of(first), QStringLiteral("Иск.DOCX"));
    EXPECT_FALSE(fs::exists(first)); // nothing is created
    touch(first);
    // Numbering starts at 2 because the plain name counts as the first. The number goes before the
    // extension, which is then written in lower case: "Иск.DOCX" leads to "Иск (2).docx".
    EXPECT_EQ(name_of(unique_docx_path(out, QStringLiteral("Иск.DOCX"))), QStringLiteral("Иск (2).docx"));
    fs::create_directory(out / "Иск (2).docx"); // a folder counts as taken too
    EXPECT_EQ(name_of(unique_docx_path(out, QStringLiteral("Иск.DOCX"))), QStringLiteral("Иск (3).docx"));
}

TEST(UniquePath, RacingSavesNeverShareOrReplaceAName)
{
    TempDir dir;
    touch(dir / "Иск.docx");
    constexpr int kThreads = 8;
    // Sized before the threads start and not resized while they run, so each thread can write its
    // own element without a lock.
    std::vector<fs::path> got(kThreads);
    std::vector<std::thread> threads;
    // A starting gate: the threads build their documents first and then spin here, so that the
    // saves begin as close together as possible and really compete for the same free name.
    std::atomic<bool> go { false };
    // The index is captured by value because the loop variable changes while the threads are
    // already running; everything else is shared by reference and outlives the joins below.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            Document doc = Document::blank();
            doc.add_paragraph(QString::number(i));
            while (!go)
                std::this_thread::yield();
            got[i] = save_new_docx(doc, dir.path(), QStringLiteral("Иск"));
        });
    go = true;
    for (auto& t : threads)
        t.join();
    // The set drops duplicates, so a size of 8 means that the eight saves returned eight different
    // paths.
    std::set<fs::path> names(got.begin(), got.end());
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads));
    EXPECT_FALSE(names.count(dir / "Иск.docx"));
    // Different paths alone would not show that one save wrote over the content of another. Each
    // document holds its own thread number, so eight different texts prove that each one survived.
    std::set<QString> texts;
    for (const auto& p : got)
        texts.insert(docx_text(p));
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kThreads));
    // The earlier file is untouched and no temporary is left behind.
    QFile f(util::path_to_qstring(dir / "Иск.docx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x"));
    // Eight new files and the one that was there before; a leftover temporary file would raise the
    // count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), kThreads + 1);
}

TEST(SaveReplacing, ReplacesTheChosenFileWhole)
{
    TempDir dir;
    const fs::path p = dir / "ответ.docx";
    // The old content is not a valid package, so the save can succeed only by replacing the file
    // and not by reading or amending it.
    touch(p);
    Document doc = Document::blank();
    doc.add_paragraph(QStringLiteral("Новый"));
    save_docx_replacing(doc, p);
    EXPECT_EQ(docx_text(p), QStringLiteral("Новый"));
}

// A fresh database in its own folder for each test. The order of the members matters: the folder
// is made first and destroyed last, so the database is closed before its folder is removed, and
// the reference is bound only once the pointer holds an open database.
struct RegisterDb : ::testing::Test {
    TempDir dir;
    std::unique_ptr<storage::Database> db_ptr = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    storage::Database& db = *db_ptr;

    // An empty number is bound as a default DbValue, so the row does not hold an empty string that
    // a lookup could take for a real number.
    std::int64_t party(const QString& name, const QString& inn = {}, const QString& passport = {})
    {
        return db.insert("INSERT INTO party(kind, name, inn, passport) VALUES('ФЛ', ?, ?, ?)",
            { name, inn.isEmpty() ? storage::DbValue() : storage::DbValue(inn),
                passport.isEmpty() ? storage::DbValue() : storage::DbValue(passport) });
    }
    // Makes a case and links the given parties to it, all in the same role, and returns the id of
    // the case. The parties must have been inserted before; an empty list gives a case without
    // parties.
    std::int64_t a_case(const std::vector<std::int64_t>& parties)
    {
        const auto id = db.insert("INSERT INTO cases(title) VALUES('Дело')");
        for (auto p : parties)
            db.run("INSERT INTO case_party(case_id, party_id, role) VALUES(?, ?, 'Истец')", { id, p });
        return id;
    }
};

TEST_F(RegisterDb, RepresentativeIsTheFirstProfileRowWithItsFullName)
{
    // An empty profile table gives no representative at all, not a record with blank fields.
    EXPECT_FALSE(representative_from_profile(db));
    // The row with id 5 must win over id 9 although it is the less complete one. Having only a
    // last name, it also shows that the full name is put together without stray spaces for the
    // parts that are not filled in.
    db.run("INSERT INTO profile(id, last_name, phone) VALUES(5, 'Петров', '+7 900')");
    db.run("INSERT INTO profile(id, last_name, first_name, middle_name) VALUES(9, 'Иванов', 'Иван', 'Иванович')");
    const auto rep = representative_from_profile(db);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->to_text("full_name"), QStringLiteral("Петров"));
    EXPECT_EQ(rep->to_text("phone"), QStringLiteral("+7 900"));
    // The column was never filled in, yet its key is in the record: contains tells whether a field
    // exists, not whether it has a value.
    EXPECT_TRUE(rep->contains("license_no"));
}

TEST_F(RegisterDb, PartyLookupIgnoresSpacingQuotesCaseAndYo)
{
    // The two rows spread the differences that must not matter: guillemets and letter case in the
    // first, a double space and "ё" in the second. The queries below use other spellings of the
    // same names.
    party(QStringLiteral("Общество «Вектор»"), QStringLiteral("7701"));
    party(QStringLiteral("Пётр  Семёнов"));
    const auto lookup = party_lookup_from_db(db);
    const auto v = lookup(QStringLiteral("ОБЩЕСТВО ВЕКТОР"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->to_text("inn"), QStringLiteral("7701"));
    EXPECT_TRUE(lookup(QStringLiteral("\"Петр Семенов\"")));
    // The whole normalised name has to agree; a name that only starts the same way is another
    // party.
    EXPECT_FALSE(lookup(QStringLiteral("Общество Вектор-2")));
    // A change of the directory is seen at once.
    party(QStringLiteral("Новый"));
    EXPECT_TRUE(lookup(QStringLiteral("новый")));
}

TEST_F(RegisterDb, NamesakesResolveByTheCaseOrNotAtAll)
{
    // The names differ only in letter case, so they count as the same name. The passport numbers
    // are there to show which of the two rows was returned.
    const auto a = party(QStringLiteral("Иванов Иван"), {}, QStringLiteral("4500 111111"));
    const auto b = party(QStringLiteral("иванов иван"), {}, QStringLiteral("4500 222222"));
    // With two matches and no case to choose by, the lookup returns nothing, since filling in the
    // details of the wrong person would be worse than leaving them out.
    EXPECT_FALSE(party_lookup_from_db(db)(QStringLiteral("Иванов Иван")));
    const auto case_b = a_case({ b });
    const auto found = party_lookup_from_db(db, case_b)(QStringLiteral("Иванов Иван"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->to_text("passport"), QStringLiteral("4500 222222"));
    // Both in the case: still ambiguous.
    EXPECT_FALSE(party_lookup_from_db(db, a_case({ a, b }))(QStringLiteral("Иванов Иван")));
}

TEST(Para, DefaultsAndOptions)
{
    TempDir dir;
    Document doc = Document::blank();
    set_base_style(doc);
    // Without text the paragraph gets no run, which is why its list of bold flags is empty below
    // and does not hold a false.
    para(doc);
    // The file stores these lengths in twentieths of a point, 1440 to the inch: 1.25 cm is 1.25 /
    // 2.54 * 1440 = 708.7, read back as 709; 8 cm is 4535.4, read back as 4535; 6 points are 120.
    // Justified text is written as "both".
    para(doc, QStringLiteral("Жирный"),
        { .bold = true,
            .align = Alignment::Justify,
            .indent_first = cm(1.25),
            .left_indent = cm(8),
            .space_after = 6 });
    para(doc, QStringLiteral("а\tб\nв"));
    doc.save(dir / "p.docx");
    const auto ps = read_paragraphs(dir / "p.docx");
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_TRUE(ps[0].bold.empty());
    EXPECT_EQ(ps[0].after, 0);
    EXPECT_TRUE(ps[1].is_bold());
    EXPECT_EQ(ps[1].jc, QStringLiteral("both"));
    EXPECT_EQ(ps[1].first_line, 709);
    EXPECT_EQ(ps[1].left, 4535);
    EXPECT_EQ(ps[1].after, 120);
    // One run, even with a tab and a line break in the text, and bold is switched off explicitly
    // rather than left for the style to decide.
    EXPECT_EQ(ps[2].bold, std::vector<std::optional<bool>> { false });
    EXPECT_EQ(ps[2].text, QStringLiteral("а\tб\nв"));

    Document back = Document::load(dir / "p.docx");
    const auto m = back.sections().front().margins();
    EXPECT_EQ(m, (Margins { cm(2), cm(1.5), cm(2), cm(3) }));
}

TEST(DocxText, TablesComeAfterAllParagraphs)
{
    TempDir dir;
    Document doc = Document::blank();
    doc.add_paragraph(QStringLiteral("До"));
    Table t = doc.add_table(2, 2);
    t.rows()[0].cells()[0].set_text(QStringLiteral("а"));
    t.rows()[0].cells()[1].set_text(QStringLiteral("б"));
    doc.add_paragraph(QStringLiteral("После"));
    doc.save(dir / "t.docx");
    // The table stands between the two paragraphs but is left out by default. With the flag its
    // rows come last, cells joined by " | ", so the empty second row still gives a line with the
    // bare separator.
    EXPECT_EQ(docx_text(dir / "t.docx"), QStringLiteral("До\nПосле"));
    EXPECT_EQ(docx_text(dir / "t.docx", true), QStringLiteral("До\nПосле\nа | б\n | "));
}

// --- the procedural builder ---

struct Procedural : ::testing::Test {
    TempDir dir;
    // Both members are inputs that a test sets before it calls build, which reads them on each
    // call. Left alone, they stand for no known representative and no lookup.
    std::optional<Record> representative;
    PartyLookup lookup;

    // Runs the whole path from the JSON reply to a saved file and back to its paragraphs. Each
    // call writes into the same folder, so a second document with the same title gets a numbered
    // name. The path is handed out only when the builder has returned without throwing.
    std::vector<ParaView> build(
        const char* reply, const std::optional<QDate>& date = std::nullopt, fs::path* path_out = nullptr)
    {
        const fs::path p = build_procedural_docx(util::parse(reply),
            { .restore = identity,
                .out_dir = dir.path(),
                .party_details = lookup,
                .representative = representative,
                .sign_date = date });
        if (path_out)
            *path_out = p;
        return read_paragraphs(p);
    }
    static Record rep(const QString& name)
    {
        Record r;
        r.set("full_name", name);
        r.set("address", QStringLiteral("Москва"));
        // The phone has no value on purpose: the header must skip its line and go on to the
        // e-mail.
        r.set("phone", storage::DbValue());
        r.set("email", QStringLiteral("a@b.ru"));
        return r;
    }
};

TEST_F(Procedural, HeaderPartiesRepresentativeAndSignature)
{
    // Knows one of the two plaintiffs only, so the header shows a party with details next to one
    // without. The empty OGRN must not print a line.
    lookup = [](const QString& name) -> std::optional<Record> {
        if (name != QStringLiteral("Иванов И. И."))
            return std::nullopt;
        Record r;
        r.set("address", QStringLiteral("Тверь"));
        r.set("inn", QStringLiteral("123"));
        r.set("ogrn", QString());
        return r;
    };
    representative = rep(QStringLiteral("Петров П. П."));
    fs::path path;
    // The reply mixes fields that print with some that must not: a claim value of 0, an empty
    // duty, an empty attachment list, and the keys "extra" and "analysis", which have no place in
    // the document.
    const auto ps = build(R"({"header": {"court": "Арбитражный суд города Москвы",
        "plaintiff": ["Иванов И. И.", "Сидоров С. С."], "case_number": "2-123/2025", "claim_value": 0,
        "state_duty": "", "extra": "x"},
        "title": "ИСКОВОЕ ЗАЯВЛЕНИЕ о взыскании долга",
        "body": ["Первый абзац.\n\n  Второй абзац. Подготовлено ИИ.  ",
                 {"heading": "Обстоятельства", "paragraphs": ["[ПРЕДСТАВИТЕЛЬ] действует"]},
                 {"heading": "Пустой"}],
        "demands": ["Взыскать"], "attachments": [], "analysis": "не печатать"})",
        QDate(2025, 3, 5), &path);
    // An indent of -1 means that the paragraph does not set one. The space after is in twentieths
    // of a point, so 120 is 6 points and 240 is 12. In a party's block only the last line gets the
    // gap: "Истец: Иванов И. И." has 0 because its details follow, while "Истец: Сидоров С. С."
    // has none and takes the 120 itself.
    struct Want {
        QString text;
        bool bold;
        QString jc;
        int left, first, after;
    } want[] = {
        { QStringLiteral("В Арбитражный суд города Москвы"), true, "", 4535, -1, 120 },
        { QStringLiteral("Истец: Иванов И. И."), true, "", 4535, -1, 0 },
        { QStringLiteral("адрес: Тверь"), false, "", 4535, -1, 0 },
        { QStringLiteral("ИНН: 123"), false, "", 4535, -1, 120 },
        { QStringLiteral("Истец: Сидоров С. С."), true, "", 4535, -1, 120 },
        { QStringLiteral("Дело №: 2-123/2025"), false, "", 4535, -1, 0 },
        { QStringLiteral("Представитель: Петров П. П."), true, "", 4535, -1, 0 },
        { QStringLiteral("адрес: Москва"), false, "", 4535, -1, 0 },
        { QStringLiteral("e-mail: a@b.ru"), false, "", 4535, -1, 120 },
        { QString(), false, "", -1, -1, 0 },
        { QStringLiteral("ИСКОВОЕ ЗАЯВЛЕНИЕ О ВЗЫСКАНИИ ДОЛГА"), true, "center", -1, -1, 240 },
        { QStringLiteral("Первый абзац."), false, "both", -1, 709, 0 },
        { QStringLiteral("Второй абзац."), false, "both", -1, 709, 0 },
        { QStringLiteral("Обстоятельства"), true, "center", -1, -1, 120 },
        { QStringLiteral("Петров П. П. действует"), false, "both", -1, 709, 0 },
        { QStringLiteral("Пустой"), true, "center", -1, -1, 120 },
        { QString(), false, "", -1, -1, 0 },
        { QStringLiteral("ПРОШУ:"), true, "center", -1, -1, 120 },
        { QStringLiteral("1. Взыскать"), false, "both", -1, 709, 0 },
        { QString(), false, "", -1, -1, 0 },
        { QStringLiteral("05.03.2025\t\t____________ / Петров П. П."), false, "", -1, -1, 0 },
    };
    // Must be an ASSERT: with more paragraphs than expected, the loop below would read past the
    // end of the table.
    ASSERT_EQ(ps.size(), std::size(want));
    for (std::size_t i = 0; i < ps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ps[i].text, want[i].text);
        EXPECT_EQ(ps[i].is_bold(), want[i].bold);
        EXPECT_EQ(ps[i].jc, want[i].jc);
        EXPECT_EQ(ps[i].left, want[i].left);
        EXPECT_EQ(ps[i].first_line, want[i].first);
        EXPECT_EQ(ps[i].after, want[i].after);
    }
    // The capitals of the title are turned into sentence case for the file name, although the
    // document prints the whole title in capitals.
    EXPECT_EQ(name_of(path), QStringLiteral("Исковое заявление о взыскании долга.docx"));
    build(R"({"title": "ИСКОВОЕ ЗАЯВЛЕНИЕ о взыскании долга"})", std::nullopt, &path);
    EXPECT_EQ(name_of(path), QStringLiteral("Исковое заявление о взыскании долга (2).docx"));
}

TEST_F(Procedural, SignersTitlesAndTheBlankDate)
{
    // An empty optional stands for no representative record; an empty string stands for a record
    // whose name is blank but whose address and e-mail are filled in. Either way the signer falls
    // back to the plaintiff, then to the first applicant, then to nobody, which leaves the date
    // alone. The rows share a folder, so their order matters: the third gets "(2)" because the
    // second has already taken "Документ.docx".
    struct Case {
        const char* reply;
        std::optional<QString> rep;
        QString signature;
        QString file;
    } cases[] = {
        { R"({"header": {"plaintiff": "Иванов", "applicant": "Заявитель"}, "title": "Иск"})", QString(),
            QStringLiteral("«___» ____________ 20__ г.\t\t____________ / Иванов"), QStringLiteral("Иск.docx") },
        { R"({"header": {"applicant": ["Первый", "Второй"]}, "body": ["[ПРЕДСТАВИТЕЛЬ]"]})", QString(),
            QStringLiteral("«___» ____________ 20__ г.\t\t____________ / Первый"), QStringLiteral("Документ.docx") },
        { R"({"subtitle": "о взыскании"})", std::nullopt, QStringLiteral("«___» ____________ 20__ г."),
            QStringLiteral("Документ (2).docx") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        representative = c.rep ? std::optional<Record>(rep(*c.rep)) : std::nullopt;
        fs::path path;
        const auto ps = build(c.reply, std::nullopt, &path);
        EXPECT_EQ(ps.back().text, c.signature);
        EXPECT_EQ(name_of(path), c.file);
        // A representative without a name must not appear in the header, even when contact details
        // are known.
        for (const auto& p : ps)
            EXPECT_FALSE(p.text.startsWith(QStringLiteral("Представитель")));
    }
    // The placeholder stays when no representative name is known.
    const auto ps = build(R"({"body": ["[ПРЕДСТАВИТЕЛЬ] подписал"]})");
    // The first paragraph is the empty one after the header, so the body starts at index 1. The
    // representative is still unset here, as the last row of the table left it.
    EXPECT_EQ(ps[1].text, QStringLiteral("[ПРЕДСТАВИТЕЛЬ] подписал"));
    // Without title and subtitle the empty paragraph after the header gets 12 pt.
    EXPECT_EQ(ps[0].after, 240);
}

TEST_F(Procedural, CourtRestoreAndBadShapes)
{
    const auto restore
        = [](const QString& s) { return QString(s).replace(QStringLiteral("[ФИО_1]"), QStringLiteral("Орлов")); };
    const fs::path p = build_procedural_docx(
        util::parse(R"({"header": {"court": "в Тверской районный суд", "defendant": "[ФИО_1]"}})"),
        { .restore = restore, .out_dir = dir.path() });
    const auto ps = read_paragraphs(p);
    // The court already begins with the preposition, so no second one is put in front, unlike in
    // the full header test above.
    EXPECT_EQ(ps[0].text, QStringLiteral("в Тверской районный суд"));
    EXPECT_EQ(ps[1].text, QStringLiteral("Ответчик: Орлов"));
    EXPECT_EQ(ps[1].after, 120);

    for (const char* bad : { R"({"header": "суд"})", R"({"body": [5]})" }) {
        // The entries of the folder are counted around the failing call: a reply of the wrong
        // shape must be refused without leaving a file behind.
        const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        EXPECT_THROW(
            build_procedural_docx(util::parse(bad), { .restore = identity, .out_dir = dir.path() }), ReplyShapeError);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
    }
    // Written out instead of EXPECT_THROW because the wording shown to the user is checked too; it
    // has to name the part of the reply that does not fit.
    try {
        build_procedural_docx(util::parse(R"({"header": 5})"), { .restore = identity, .out_dir = dir.path() });
        ADD_FAILURE() << "accepted";
    } catch (const ReplyShapeError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("ответ модели не подходит для документа: шапка («header») не является объектом"));
    }
}
