// Text the lawyer writes in the form of a placeholder, over a real context,
// case dictionary and the fake service: a name and a telephone typed inside
// a bracket of the case, a bracket of a key the case does not have, and a
// placeholder of the case. Where typed text is anonymised, the first two are
// anonymised like any other words and the third passes; where the lawyer's
// own edit is sent (the pre-send previews), the typed role is shown as text
// that goes out, and its telephone stops the send.
#include "anon/leaks.h"
#include "anon/party_names.h"
#include "catalog/catalog.h"
#include "practice/query.h"
#include "practice_fixture.h"
#include "ui/analytics/analytics.h"
#include "ui/chat/chat.h"
#include "ui/dialogs/preview.h"
#include "ui/dialogs/proc_preview.h"
#include "ui/docgen/docgen.h"
#include "ui/pages/practice/practice_panel.h"
#include "ui/procedural/preview_items.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "util/path.h"
#include "util/text.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <fstream>

namespace verdolina::ui {
namespace {

using testing::Reply;
using testing::spin_until;
using util::Json;

// A role of the case's defendant written over, a key the case lacks, and a
// placeholder of the case.
const QString OVER_ROLE = QStringLiteral("[ОРГ_1 (Петров Олег Ильич, тел. 8-916-555-12-34)]");
const QString NO_SUCH_KEY = QStringLiteral("[ФИО_7 (Сидоров Семён Семёнович)]");
const QString OF_THE_CASE = QStringLiteral("[ФИО_1 (Истец)]");
const QString TYPED = QStringLiteral("долг по расписке ") + OVER_ROLE + QStringLiteral(", ") + NO_SUCH_KEY
    + QStringLiteral(" и ") + OF_THE_CASE;
const char* const GONE[] = { "Петров", "555-12-34", "Сидоров" };

// The ranges of the editor drawn in `colour`.
std::vector<std::pair<int, int>> marked(const QPlainTextEdit* editor, const QString& colour)
{
    std::vector<std::pair<int, int>> out;
    for (const QTextEdit::ExtraSelection& s : editor->extraSelections())
        if (s.format.background().color() == QColor(colour))
            out.emplace_back(s.cursor.selectionStart(), s.cursor.selectionEnd());
    return out;
}

// A preview shows a typed name as text that goes out, a placeholder of the
// case as hidden, and the typed telephone as unmasked.
void expect_marks(const QPlainTextEdit* editor)
{
    const QString text = editor->toPlainText();
    const auto hidden = marked(editor, theme::HL_PLACEHOLDER);
    for (const char* name : { "Петров", "Сидоров" }) {
        const int at = static_cast<int>(text.indexOf(QString::fromUtf8(name)));
        ASSERT_GE(at, 0) << text.toStdString();
        for (const auto& [s, e] : hidden)
            EXPECT_FALSE(s <= at && at < e) << name << " drawn as hidden in " << text.toStdString();
    }
    const int kept = static_cast<int>(text.indexOf(OF_THE_CASE));
    ASSERT_GE(kept, 0) << text.toStdString();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), std::pair(kept, kept + int(OF_THE_CASE.size()))), hidden.end());
    const int phone = static_cast<int>(text.indexOf(QStringLiteral("8-916-555-12-34")));
    EXPECT_EQ(marked(editor, theme::HL_LEAK), (std::vector { std::pair(phone, phone + 15) }));
}

// Every character a key press of its own with its text, as a keyboard
// gives it (QTest::keyClicks knows Latin letters only).
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Replaces the role «Ответчик» of the editor's text by typing, and types
// the bracket of a key the case lacks and the case's placeholder at the end.
void type_over_role(QPlainTextEdit* editor)
{
    const QString text = editor->toPlainText();
    const int role = static_cast<int>(text.indexOf(QStringLiteral("[ОРГ_1 (Ответчик)]"))) + 8;
    ASSERT_GE(role, 8) << text.toStdString();
    QTextCursor c = editor->textCursor();
    c.setPosition(role);
    c.setPosition(role + 8, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    type(editor, QStringLiteral("Петров Олег Ильич, тел. 8-916-555-12-34"));
    editor->moveCursor(QTextCursor::End);
    type(editor, QStringLiteral(", ") + NO_SUCH_KEY + QStringLiteral(" и ") + OF_THE_CASE);
}

struct Typed : testing::PracticeUi {
    tasks::FolderAnalysis& fa() { return *ctx->core->folder_analysis; }

    // A case document to review as an expert opinion.
    std::int64_t report()
    {
        const auto id = db().insert(
            "INSERT INTO document(case_id, path, sha256, status) VALUES(?, 'заключение.txt', 'x', 'anonymized')",
            { first });
        db().run("INSERT INTO document_anon(document_id, name, text) VALUES(?, 'заключение.txt', "
                 "'Заключение эксперта: подпись выполнена не истцом.')",
            { id });
        return id;
    }
    // The creation form of one statement with a free-text field.
    QString created(const QString& typed)
    {
        const auto cat = catalog::parse(Json::parse(R"({"version": "2025.01.01-1", "attachments": {},
          "kinds": [{"id": "statement", "title": "Заявления", "types": [{"id": "claim", "title": "Иск",
            "legal_basis": "ГПК РФ", "roles": ["Истец"], "task_type": "create_document",
            "fields": [{"id": "facts", "label": "Обстоятельства", "type": "textarea"}],
            "attachments": [], "schedule": null}]}]})"));
        const docgen::Prepared p = docgen::prepare(docgen::PrepareEnv { db(), {} }, cat, QStringLiteral("claim"),
            { { QStringLiteral("facts"), typed } }, { { QStringLiteral("Истец"), ivanov } });
        return p.items.at(0)->text;
    }
    static QString group_text(const procedural::PreviewItems& items, const QString& title)
    {
        for (const auto& g : items)
            if (const auto* group = dynamic_cast<const procedural::Group*>(g.get()); group && group->title == title)
                return group->documents.at(0)->text;
        ADD_FAILURE() << "no group " << title.toStdString();
        return {};
    }
};

TEST_F(Typed, AnonymisedWhereverTypedTextIsAnonymised)
{
    const chat::ChatEnv env = chat::env_of(*ctx->core);
    const std::int64_t opinion = report();
    const std::pair<const char*, std::function<QString(const QString&)>> places[] = {
        { "practice query", [&](const QString& t) { return practice::prepare_query(fa(), first, t); } },
        { "chat question",
            [&](const QString& t) { return chat::split_preview(chat::build_preview(env, first, t, {})).question; } },
        { "generation goal",
            [&](const QString& t) { return procedural::general_group(*ctx->core, first, t)->documents.at(0)->text; } },
        { "court's questions",
            [&](const QString& t) {
                return group_text(analytics::build_preview(*ctx->core, first, QStringLiteral("expert_review"),
                                      analytics::ReportChoice { QStringLiteral("doc"), opinion }, t),
                    analytics::QUESTIONS_GROUP);
            } },
        { "created document's field", [&](const QString& t) { return created(t); } },
        // As the contract review names the represented side.
        { "contract side", [&](const QString& t) { return anon::mask_name(fa()._anonymizer(first)->anon(), t); } },
    };
    for (const auto& [place, send] : places) {
        const QString out = send(TYPED);
        for (const char* gone : GONE)
            EXPECT_FALSE(out.contains(QString::fromUtf8(gone))) << place << ": " << out.toStdString();
        EXPECT_TRUE(out.contains(OF_THE_CASE)) << place << ": " << out.toStdString();
        EXPECT_NO_THROW(anon::ensure_no_leaks(out)) << place;
    }
}

TEST_F(Typed, PracticeQueryTypedInsideABracket)
{
    PracticePanel panel(*ctx, true);
    panel.set_case(first);
    ASSERT_TRUE(spin_until([&] { return !panel.query->toPlainText().isEmpty() && !panel.busy; }));
    panel.query->setPlainText(QStringLiteral("долг по расписке [ОРГ_1 (Ответчик)]"));
    type_over_role(panel.query);
    ASSERT_EQ(util::strip(panel.query->toPlainText()), TYPED);

    svc.script("/practice/search", { Reply::json({ { "items", Json::array() } }) });
    panel.search();
    ASSERT_TRUE(spin_until([&] { return !panel.busy; }));
    EXPECT_EQ(svc.count("/practice/search"), 0u) << "a changed query is shown first";
    panel.search();
    ASSERT_TRUE(spin_until([&] { return !panel.busy; }));
    ASSERT_EQ(svc.count("/practice/search"), 1u) << errors.join("\n").toStdString();
    const QString sent
        = QString::fromStdString(svc.requests("/practice/search").back().json()["query"].get<std::string>());
    for (const char* gone : GONE)
        EXPECT_FALSE(sent.contains(QString::fromUtf8(gone))) << sent.toStdString();
    EXPECT_TRUE(sent.endsWith(QStringLiteral(" и ") + OF_THE_CASE)) << sent.toStdString();
}

TEST_F(Typed, FolderPreviewShowsAndStopsWhatIsTypedInABracket)
{
    const auto folder = dir / u8"Дело";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / u8"расписка.txt", std::ios::binary)
        << QStringLiteral("Расписка. Иванов Иван Иванович передал ООО «Ромашка» 100 000 рублей.").toStdString();
    fa().pool = pages::PoolOptions {};
    const std::int64_t id = fa().start(util::path_to_qstring(folder), first);
    ASSERT_EQ(fa().run(id).step, QStringLiteral("preview"));

    const auto dlg = std::make_unique<PreviewDialog>(*ctx, id, fa().preview(id));
    dlg->show();
    type_over_role(dlg->editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->leak_spans().empty(); }, 2000));
    expect_marks(dlg->editor);

    dlg->confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->list->isEnabled(); }, 20000));
    EXPECT_FALSE(dlg->leak_banner->isHidden()) << errors.join("\n").toStdString();
    EXPECT_EQ(fa().queue.get(id).step, QStringLiteral("preview"));
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
}

TEST_F(Typed, GenerationPreviewShowsAndStopsWhatIsTypedInABracket)
{
    const chat::ChatEnv env = chat::env_of(*ctx->core);
    ProcPreviewDialog dlg(
        chat::build_preview(env, first, QStringLiteral("Что делать с долгом [ОРГ_1 (Ответчик)]"), {}), chat::TITLE);
    for (int row = 0; row < int(dlg.items.size()); ++row)
        if (dlg.items[std::size_t(row)].item && dlg.items[std::size_t(row)].item->preview_caption() == u"Вопрос")
            dlg.list->setCurrentRow(row);
    type_over_role(dlg.editor);
    QCoreApplication::processEvents();
    expect_marks(dlg.editor);

    const chat::PreviewParts parts = chat::split_preview(dlg.events);
    ASSERT_TRUE(parts.question.contains(QStringLiteral("555-12-34"))) << parts.question.toStdString();
    const Json messages = chat::prepare_request(
        env, first, parts.events, chat::turns_for({}, parts.past, parts.question), { .fragments = parts.fragments });
    EXPECT_THROW(chat::ask(env, first, messages), anon::LeakDetected);
    EXPECT_EQ(svc.count("/llm/messages"), 0u);
}

} // namespace
} // namespace verdolina::ui
