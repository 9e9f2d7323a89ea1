// The «Аналитика» tab of the case card and the upload of an expert opinion
// over a real application context whose network is down: extraction of a
// text file runs to its end without the service.
#include "api/errors.h"
#include "docx/document.h"
#include "case_ui_fixture.h"
#include "tasks/expert_extract.h"
#include "test_bridge_support.h"
#include "ui/pages/analytics_tab.h"
#include "util/path.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace verdolina::ui {
namespace {

namespace fs = std::filesystem;
using testing::settle;
using testing::spin_until;

// Every request fails as a network that is down.
struct Offline : api::Transport {
    api::HttpResponse send(const api::HttpRequest&) override { throw api::TransportError(QStringLiteral("offline")); }
    api::HttpResponse stream(const api::HttpRequest&, const api::ChunkHandler&) override
    {
        throw api::TransportError(QStringLiteral("offline"));
    }
};

QString write_docx(const fs::path& p, const QStringList& paragraphs)
{
    fs::create_directories(p.parent_path());
    auto doc = docx::Document::blank();
    for (const QString& t : paragraphs)
        doc.add_paragraph(t);
    doc.save(p);
    return util::path_to_qstring(p);
}

struct Upload : testing::CaseUi {
    Upload()
        : CaseUi(std::make_shared<Offline>())
    {
        auto& p = msg::prompts();
        p.error = [this](QWidget*, const QString& text, const QString&) { errors << text; };
        // Pages are prepared in this thread: the test binary is no page worker.
        for (const auto& [kind, r] : ctx->core->runners())
            if (auto* fa = dynamic_cast<tasks::FolderAnalysis*>(r))
                fa->pool = pages::PoolOptions {};
    }
    QStringList errors;
};

TEST_F(Upload, FlowExtractsTheFileAndReportsItsCase)
{
    QWidget parent;
    ExpertUploadFlow flow(*ctx, &parent);
    QSignalSpy extracted(&flow, &ExpertUploadFlow::extracted);
    QSignalSpy changed(&flow, &ExpertUploadFlow::state_changed);
    const QString file = write_docx(dir / "in" / "заключение.docx",
        { QStringLiteral("Заключение эксперта № 12."),
            QStringLiteral("Эксперт Петров П. П. пришёл к выводу о подлинности подписи.") });

    const auto id = flow.start_files({ file }, 7);
    EXPECT_EQ(flow.mine, std::set<std::int64_t> { id });
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(spin_until([&] { return extracted.count() == 1; }, 20000));
    EXPECT_EQ(extracted[0][0].toLongLong(), id);
    EXPECT_EQ(extracted[0][1].toLongLong(), 7);
    const auto [name, text, pages] = flow.extract->extracted_text(id);
    EXPECT_EQ(name, QStringLiteral("заключение.docx"));
    EXPECT_TRUE(text.contains(QStringLiteral("подлинности подписи")));

    // Without a case the signal carries 0.
    const auto second = flow.start_files({ file }, std::nullopt);
    ASSERT_TRUE(spin_until([&] { return extracted.count() == 2; }, 20000));
    EXPECT_EQ(extracted[1][0].toLongLong(), second);
    EXPECT_EQ(extracted[1][1].toLongLong(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(Upload, FlowRefusesNoFilesAndShowsOnlyItsOwnErrors)
{
    ExpertUploadFlow flow(*ctx, nullptr);
    EXPECT_THROW(flow.start_files({}, 1), tasks::InvalidTaskInput);
    EXPECT_TRUE(flow.mine.empty());

    const auto error = std::make_exception_ptr(std::runtime_error("boom"));
    emit ctx->task_error(4242, error);
    settle();
    EXPECT_TRUE(errors.isEmpty());
    flow.mine.insert(4242);
    emit ctx->task_error(4242, error);
    settle();
    EXPECT_EQ(errors, QStringList { QStringLiteral("Непредвиденная ошибка. Подробности записаны в журнал программы.") });
}

} // namespace
} // namespace verdolina::ui
