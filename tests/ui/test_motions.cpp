// The civil motion catalogue: the basis for the case's procedure, the
// required fields left empty, whether the case is ready for a motion, the
// anonymised preview group of the fields and the instruction of the request.
#include "case_ui_fixture.h"
#include "core/core.h"
#include "repo_fixture.h"
#include "ui/motions.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace verdolina::ui::motions {
namespace {

using testing::RegisterDb;

TEST(Motions, BasisForTheProcedureOrAllOfThem)
{
    const MotionType& postpone = motion_type(QStringLiteral("Ходатайство об отложении судебного заседания"));
    const QString all = QStringLiteral("ГПК: ст. 167, 169 ГПК РФ; АПК: ст. 158 АПК РФ; КАС: ст. 150, 152 КАС РФ");
    // An absent procedure, a null string, a code outside the catalogue and a lower-case code all
    // give the joined list. Matching is therefore case-sensitive, and an unknown procedure is not
    // an error.
    const std::pair<std::optional<QString>, QString> cases[] = {
        { QStringLiteral("АПК"), QStringLiteral("ст. 158 АПК РФ") },
        { QStringLiteral("КАС"), QStringLiteral("ст. 150, 152 КАС РФ") },
        { std::nullopt, all },
        { QString(), all },
        { QStringLiteral("УПК"), all },
        { QStringLiteral("гпк"), all },
    };
    for (const auto& [procedure, expected] : cases)
        EXPECT_EQ(postpone.basis_for(procedure), expected) << procedure.value_or(QStringLiteral("(none)")).toStdString();
    // A second entry confirms the joined form: code, colon, basis, with the parts separated by
    // semicolons in the order ГПК, АПК, КАС.
    EXPECT_EQ(motion_type(QStringLiteral("Ходатайство о восстановлении пропущенного процессуального срока"))
                  .basis_for(std::nullopt),
        QStringLiteral("ГПК: ст. 112 ГПК РФ; АПК: ст. 117 АПК РФ; КАС: ст. 95 КАС РФ"));
}

TEST(Motions, TypeByExactNameOnly)
{
    // This ties the lookup by name to a catalogue position, so reordering the catalogue breaks the
    // check.
    EXPECT_EQ(motion_type(QStringLiteral("Заявление об отводе")).name, MOTION_TYPES().at(7).name);
    // Neither letter case nor a trailing space is forgiven. A name that doesn't match throws
    // instead of returning a default entry.
    EXPECT_THROW(motion_type(QStringLiteral("заявление об отводе")), std::out_of_range);
    EXPECT_THROW(motion_type(QStringLiteral("Заявление об отводе ")), std::out_of_range);
    // The hearing date opens the postponement and the video-link motions.
    EXPECT_EQ(MOTION_TYPES().at(3).fields.front(), COMMON().front());
    EXPECT_EQ(MOTION_TYPES().at(8).fields.front(), COMMON().front());
}

TEST(Motions, MissingRequiredFieldsInFieldOrder)
{
    // Entries are picked by index, so inserting a motion before either one silently changes what
    // the cases below are about.
    const MotionType& expertise = MOTION_TYPES().at(0);
    const MotionType& postpone = MOTION_TYPES().at(3);
    const QStringList both = { QStringLiteral("«Вид экспертизы»"), QStringLiteral("«Вопросы эксперту»") };
    struct Case {
        // A reference into the catalogue, not a copy.
        const MotionType& mt;
        FieldValues values;
        QStringList expected;
    };
    // For the second case, `expertise_kind` holds only whitespace and `questions` is absent, so
    // both labels are expected, while the empty `institution` is optional and stays out. In the
    // last case `reason` alone satisfies the postponement, so its hearing date is optional too.
    const Case cases[] = {
        { expertise, {}, both },
        // Blank counts as empty; optional fields are never listed.
        { expertise, { { "expertise_kind", " \n\t " }, { "institution", "" } }, both },
        { expertise, { { "questions", QString() } }, both },
        { expertise, { { "questions", "1?\n2?" } }, { QStringLiteral("«Вид экспертизы»") } },
        { postpone, { { "reason", "болезнь" } }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(missing_fields(c.mt, c.values), c.expected);
}

TEST(Motions, InstructionCarriesThePreviewTextsOnly)
{
    const MotionType& expertise = MOTION_TYPES().at(0);
    // The opening paragraph depends on the motion name and on the basis for the procedure passed
    // in, here the АПК one. Both expectations below share it.
    const QString first = QStringLiteral(
        "Подготовь «Ходатайство о назначении экспертизы» в интересах представляемой стороны (заявитель — сторона "
        "из <represent>). Процессуальное основание: ст. 82, 108 АПК РФ. Представителя обозначай [ПРЕДСТАВИТЕЛЬ]. "
        "Учитывай историю дела; комментарии с приоритетом важнее прочих данных.");
    const QString last = QStringLiteral("Верни JSON по схеме generate_motion.");

    // A group whose only item is whitespace must produce no user details heading, leaving just the
    // opening paragraph and the closing line.
    procedural::Group blank(FIELDS_GROUP);
    blank.documents.push_back(
        std::make_shared<procedural::FieldItem>(QStringLiteral("costs"), QStringLiteral("Расходы"), QStringLiteral(" \n ")));
    EXPECT_EQ(instruction_for(expertise, QStringLiteral("АПК"), blank), first + u'\n' + last);

    // The three items cover trimming, skipping and passing through. The questions lose their outer
    // spaces and final newline but keep the inner line breaks, the empty institution yields no
    // bullet, and the address placeholder is copied as it stands.
    procedural::Group filled(FIELDS_GROUP);
    filled.documents.push_back(std::make_shared<procedural::FieldItem>(QStringLiteral("questions"),
        QStringLiteral("Вопросы эксперту"), QStringLiteral("  1. Стоимость?\n2. Износ?\n3. Срок?\n")));
    filled.documents.push_back(std::make_shared<procedural::FieldItem>(
        QStringLiteral("institution"), QStringLiteral("Экспертное учреждение / эксперт"), QString()));
    filled.documents.push_back(std::make_shared<procedural::FieldItem>(
        QStringLiteral("objects"), QStringLiteral("Объекты исследования и материалы"), QStringLiteral("дом [АДРЕС_1]")));
    // Each kept item becomes a bullet of label, colon and text, ending in a newline, so the
    // closing line starts on a line of its own.
    EXPECT_EQ(instruction_for(expertise, QStringLiteral("АПК"), filled),
        first + QStringLiteral("\nСведения от пользователя:\n- Вопросы эксперту: 1. Стоимость?\n2. Износ?\n3. Срок?\n"
                               "- Объекты исследования и материалы: дом [АДРЕС_1]\n")
            + last);
}

struct CaseReady : RegisterDb { };

TEST_F(CaseReady, SavedCaseWithARepresentedPartyInIt)
{
    const QString unsaved = QStringLiteral("Сначала сохраните дело на вкладке «Общие сведения».");
    const QString no_party = QStringLiteral("Укажите «Представляю интересы» на вкладке «Общие сведения».");
    EXPECT_EQ(need_case_ready(db, std::nullopt), unsaved);
    // Zero is treated like a missing id, so both get the message about saving the case first.
    EXPECT_EQ(need_case_ready(db, 0), unsaved);

    const auto ivanov = party(QStringLiteral("Иванов Иван Иванович"));
    const auto outsider = party(QStringLiteral("ООО «Ромашка»"), QStringLiteral("ЮЛ"));
    const auto none_set = raw_case(QStringLiteral("Без стороны"));
    EXPECT_EQ(need_case_ready(db, none_set), no_party);
    // The represented party is set, but only the other party is joined to the case. Having the
    // field filled is not enough, and the answer is the same as when it is empty.
    const auto not_in_case = raw_case(QStringLiteral("Чужая сторона"), { { "represent_party_id", outsider } });
    join(not_in_case, ivanov, QStringLiteral("Истец"));
    EXPECT_EQ(need_case_ready(db, not_in_case), no_party);
    // The represented party is now also joined as a participant, which meets both conditions.
    const auto ready = raw_case(QStringLiteral("Готово"), { { "represent_party_id", ivanov } });
    join(ready, ivanov, QStringLiteral("Истец"));
    // The function returns the message to show, or nothing when the case is ready.
    EXPECT_EQ(need_case_ready(db, ready), std::nullopt);
}

struct FieldsGroup : testing::CaseUi { };

TEST_F(FieldsGroup, FilledFieldsAnonymisedInFieldOrder)
{
    const auto ivanov = party(QStringLiteral("Иванов Иван Иванович"));
    const auto romashka = party(QStringLiteral("ООО «Ромашка»"), false, QStringLiteral("ЮЛ"));
    repo::CaseForm form;
    // The represented party is also the first party handed to `civil_case`.
    form.represent_party_id = ivanov;
    const auto case_id = civil_case(QStringLiteral("Иванов против Ромашки"), ivanov, romashka, form);
    const MotionType& witnesses = motion_type(QStringLiteral("Ходатайство о вызове свидетелей"));

    // A blank value still yields a group with its title, only without documents, so callers get an
    // object and not null.
    const auto empty = fields_group(*ctx->core, case_id, witnesses, { { "witnesses", "  \n " } });
    EXPECT_EQ(empty->title, FIELDS_GROUP);
    EXPECT_TRUE(empty->documents.empty());
    EXPECT_FALSE(empty->comment);

    // Counted after the blank call, so the growth checked at the end comes from the filled call
    // alone.
    const auto before = count("SELECT COUNT(*) FROM anon_map WHERE case_id=?", { case_id });
    // The facts are given before the witnesses, yet the result must list the witnesses first. The
    // order comes from the motion's own fields, not from the input.
    const auto g = fields_group(*ctx->core, case_id, witnesses,
        { { "facts", "  Иванов Иван Иванович передал деньги  " }, { "witnesses", "Петров Пётр Петрович" } });
    ASSERT_EQ(g->documents.size(), 2u);
    EXPECT_EQ(g->documents[0]->field_id, QStringLiteral("witnesses"));
    // For a field item, `file` holds the label of the field.
    EXPECT_EQ(g->documents[0]->file, QStringLiteral("Свидетели (ФИО, адрес)"));
    EXPECT_EQ(g->documents[1]->field_id, QStringLiteral("facts"));
    // Items stay editable, and neither surname may survive in the text: one belongs to a party of
    // the case, the other appears only in the typed value.
    for (const auto& item : g->documents) {
        EXPECT_FALSE(item->readonly);
        EXPECT_FALSE(item->text.contains(QStringLiteral("Иванов")) || item->text.contains(QStringLiteral("Петров")))
            << item->text.toStdString();
    }
    // The party keeps its case placeholder; the witness is new in the saved dictionary.
    EXPECT_GT(count("SELECT COUNT(*) FROM anon_map WHERE case_id=?", { case_id }), before);
}

} // namespace
} // namespace verdolina::ui::motions
