#pragma once
// A folder analysis against real parts: an encrypted database, the page
// cache, generated case files (PDF, DOCX, text, a photographed page) and
// the fake service answering recognition and the language model. The
// runner can be dropped and built again over the same files, as a restart
// of the program would.
#include "api/worker_client.h"
#include "docx/document.h"
#include "expert_mode/expert_mode.h"
#include "pages/pdf_fixtures.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "storage/storage_fixtures.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"
#include "tasks/folder_analysis.h"
#include "tasks/sent_documents.h"
#include "util/path.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>

namespace verdolina::testing {

using util::Json;

// Personal data of the generated files; none may reach the language model.
inline const std::vector<std::string> kSecrets
    = { "7707083893", "123-45-67", "4510 123456", "765-43-21", "Иванов", "Петров", "Сидоров" };

inline const QString kOcrText
    = QStringLiteral("Расписка от 12.04.2024. Деньги получил Сидоров Сергей Сергеевич, тел. +7 916 765-43-21.");

inline void write_text(const std::filesystem::path& p, const QString& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text.toStdString();
}

inline void write_docx(const std::filesystem::path& p, const QStringList& paragraphs)
{
    std::filesystem::create_directories(p.parent_path());
    auto doc = docx::Document::blank();
    for (const QString& t : paragraphs)
        doc.add_paragraph(t);
    doc.save(p);
}

inline void write_photo(const std::filesystem::path& p, int seed)
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(static_cast<QRgb>(0x406080u + static_cast<unsigned>(seed) * 104729u)));
    for (int y = 40; y < 440; y += 24)
        for (int x = 40; x < 600; ++x)
            img.setPixel(x, y + (x * seed) % 5, 0x000000);
    std::filesystem::create_directories(p.parent_path());
    img.save(util::path_to_qstring(p), "PNG");
}

// A case folder of four documents: a text-layer PDF of two pages, a DOCX
// and a text file with personal data, and a photographed page.
inline void make_case_folder(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    write_pdf(dir / "scan.pdf", { text_page(10, 10), text_page(10, 12, "Second page of the receipt") });
    write_docx(dir / "Иск" / "иск.docx",
        { QStringLiteral("Исковое заявление о взыскании долга."),
            QStringLiteral("Истец: Петров Пётр Петрович, паспорт 4510 123456."),
            QStringLiteral("Ответчик: ООО «Ромашка», ИНН 7707083893.") });
    write_text(dir / "договор.txt",
        QStringLiteral("Договор займа от 05.03.2024.\nЗаёмщик Иванов Иван Иванович, телефон +7 (916) 123-45-67.\n"
                       "Сумма займа 100 000 рублей."));
    write_photo(dir / "фото.png", 3);
}

// Every placeholder of a text, in order.
inline QStringList placeholders_in(const QString& text)
{
    QStringList out;
    static const QRegularExpression re(QStringLiteral("\\[[А-ЯЁA-Z]+_\\d+[^\\]]*\\]"));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

struct AnalysisTest : ::testing::Test {
    FakeService svc; // first: outlives the client
    TempDir dir;
    std::filesystem::path folder = dir / "Дело";
    std::filesystem::path data = dir / "data";
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<storage::FieldCipher> cipher = std::make_unique<storage::FieldCipher>(test_key('f'));
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::unique_ptr<api::WorkerClient> client;
    std::unique_ptr<tasks::FolderAnalysis> runner;
    std::mutex events_mutex;
    std::vector<tasks::ProgressEvent> events;
    // Called with every progress event before it is recorded.
    std::function<void(const tasks::ProgressEvent&)> on_event;
    tasks::SettingsAccess settings = tasks::SettingsAccess::own();

    void SetUp() override
    {
        std::filesystem::create_directories(data / "tmp");
        db = storage::open_database(data / "data.db", test_key('k'));
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        api::ClientOptions o;
        o.ca_file = svc.ca_file();
        o.max_retries = 0;
        o.sleep = [](double, std::stop_token) {};
        client = std::make_unique<api::WorkerClient>(QString::fromStdString(svc.base_url()), tokens, o);
        // No second, high-quality request for a page whose numbers differ from its text layer.
        settings.update([](config::Settings& s) {
            s.page_workers = 1;
            s.ocr_escalate = false;
        });
        svc.on("/ocr/page", [](const ReceivedRequest& r) {
            return Reply::json({ { "page_id", r.json().value("page_id", "") }, { "markdown", kOcrText.toStdString() },
                { "unclear", Json::array() }, { "engine", "fake-ocr" }, { "prompt_version", "ocr-1" } });
        });
        svc.on("/llm/messages", [](const ReceivedRequest& r) { return llm_reply(r); });
        build_runner();
    }

    // The model answers with the placeholders it was sent, so the result
    // shows whether they are restored.
    static Reply llm_reply(const ReceivedRequest& r)
    {
        const Json body = r.json();
        const QStringList ph = placeholders_in(sent_text(body));
        const std::string who = ph.isEmpty() ? "нет" : ph.first().toStdString();
        if (body.value("stream", false)) {
            const std::string text = "Сводка по делу: " + who + ".";
            return Reply::events({ Chunk::event("start", { { "engine", "fake-engine" }, { "prompt_version", "p2" } }),
                Chunk::event("progress", { { "stage", "thinking" } }), Chunk::ping(),
                Chunk::event("delta", { { "text", text } }),
                Chunk::event("done", { { "stop_reason", "end_turn" }, { "usage", { { "input_tokens", 10 } } } }) });
        }
        const Json summary
            = { { "doc_type", "документ" }, { "date", "2024-03-05" }, { "parties", Json::array({ who }) } };
        return Reply::json(
            { { "text", util::dumps(summary) }, { "engine", "fake-engine" }, { "prompt_version", "p1" } });
    }

    tasks::FolderAnalysis::Options options()
    {
        tasks::FolderAnalysis::Options o;
        o.page_cache_dir = data / "cache" / "pages";
        o.tmp_dir = data / "tmp";
        o.settings = settings;
        o.today = QStringLiteral("2024-06-01");
        o.pool = pages::PoolOptions {};
        o.on_progress = [this](const tasks::ProgressEvent& ev) {
            if (on_event)
                on_event(ev);
            std::lock_guard lock(events_mutex);
            events.push_back(ev);
        };
        return o;
    }

    virtual void build_runner() { runner = std::make_unique<tasks::FolderAnalysis>(*db, *client, *cipher, options()); }

    // A restart: the runner and the database connection go, then come back.
    void restart()
    {
        runner.reset();
        db->close();
        db = storage::open_database(data / "data.db", test_key('k'));
        build_runner();
    }

    tasks::Task task(std::int64_t id) { return runner->queue.get(id); }

    // Every text the language model received.
    std::string llm_log() const
    {
        std::string all;
        for (const auto& r : svc.requests("/llm/messages"))
            all += util::dumps(r.json());
        return all;
    }

    double last_percent()
    {
        std::lock_guard lock(events_mutex);
        return events.empty() ? -1 : events.back().percent;
    }

    void enable_expert() { expert_mode::set_enabled(*db, true); }
    std::int64_t record_expert(const QString& task, std::optional<std::int64_t> case_id)
    {
        return db->insert("INSERT INTO expert_consent(task, case_id, documents) VALUES(?,?,1)", { task, case_id });
    }
};

} // namespace verdolina::testing
