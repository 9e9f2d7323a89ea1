// Speed of the folder analysis.
//
// BM_AnonymizeStep: the anonymisation step over a case of 100 documents of
// 20 000 characters each (persons, organisations, taxpayer numbers,
// telephones and addresses among ordinary legal prose), with the default
// recogniser; reported in characters of document text per second. Each
// round is a fresh case, so the dictionary starts empty.
// BM_FolderEndToEnd: a folder of 50 documents of 4000 characters (text
// files, every fifth a DOCX) from start to the stored overall summary against
// the fake service, which answers at once (no scripted latency); consent
// and the preview are answered as soon as the task asks. Reported in
// seconds per folder.
#include "api/worker_client.h"
#include "docx/document.h"
#include "storage/database.h"
#include "storage/field_cipher.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"
#include "tasks/folder_analysis.h"
#include "util/path.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <fstream>

using namespace verdolina;
using util::Json;

namespace {

// Seven surnames and four given names have no common divisor, so the pairs picked with k % 7 and k
// % 4 repeat only after 28 values of k.
const QStringList kSurnames = { QStringLiteral("Кузнецов"), QStringLiteral("Орлов"), QStringLiteral("Белов"),
    QStringLiteral("Гусев"), QStringLiteral("Титов"), QStringLiteral("Зайцев"), QStringLiteral("Комаров") };
const QStringList kGiven
    = { QStringLiteral("Олег"), QStringLiteral("Роман"), QStringLiteral("Глеб"), QStringLiteral("Артём") };

// A valid ten-digit taxpayer number for each i.
QString inn(int i)
{
    // Weights of the first nine digits in the sum that gives the tenth, the control digit.
    static const int w[9] = { 2, 4, 10, 3, 5, 9, 4, 6, 8 };
    // The number after "50" lies between 1000000 and 9999998, so it has seven digits and the whole
    // has nine, one for each weight.
    const QString d = QStringLiteral("50%1").arg(1000000 + (i * 7919) % 8999999, 7, 10, QChar(u'0')).left(9);
    int sum = 0;
    for (int k = 0; k < 9; ++k)
        sum += (d[k].unicode() - u'0') * w[k];
    // The remainder of 11 can be 10, which is not a digit; the second remainder turns it into 0.
    // For i = 1 the nine digits are 501007919, their sum is 197, 197 % 11 is 10, and the number
    // ends in 0.
    return d + QString::number(sum % 11 % 10);
}

// About `chars` characters of a case document number `doc`.
QString document_text(int doc, int chars)
{
    QString out;
    for (int i = 0; out.size() < chars; ++i) {
        // The kind of sentence depends on i alone, the names and numbers in it on k. Each document
        // starts 31 further on, so documents differ, yet names and firms come back across a case.
        const int k = doc * 31 + i;
        out += QStringLiteral("%1. Стороны договора подряда обсудили сроки выполнения работ и порядок их приёмки. ")
                   .arg(i + 1);
        switch (i % 5) {
        case 0:
            // The third name is the next given name with the ending added: k = 0 gives "Кузнецов
            // Олег Романович".
            out += QStringLiteral("Подрядчик %1 %2 %3ович обязуется выполнить работы в срок. ")
                       .arg(
                           kSurnames[k % kSurnames.size()], kGiven[k % kGiven.size()], kGiven[(k + 1) % kGiven.size()]);
            break;
        case 1:
            out += QStringLiteral("Заказчик ООО «Сфера-%1», ИНН %2, оплачивает работы. ").arg(k % 40).arg(inn(k % 60));
            break;
        case 2:
            // The offsets keep the groups at three, two and two digits: k = 92 gives 192, 12 and
            // 11. The last two groups together repeat only after 8100 values of k.
            out += QStringLiteral("Телефон для связи +7 916 %1-%2-%3. ")
                       .arg(100 + k % 900)
                       .arg(10 + k % 90)
                       .arg(10 + k / 90 % 90);
            break;
        case 3:
            out += QStringLiteral("Адрес объекта: г. Москва, ул. Садовая, д. %1, кв. %2. ")
                       .arg(1 + k % 90)
                       .arg(1 + k % 200);
            break;
        default:
            // The only sentence with a line break, so a paragraph is five sentences long when the
            // text is split at breaks for a DOCX.
            out += QStringLiteral(
                "Споры разрешаются в Арбитражном суде города Москвы в порядке, установленном АПК РФ.\n");
        }
    }
    // The loop stops after the sentence that passes the limit, so the cut may fall inside a
    // sentence or a name.
    return out.left(chars);
}

// Members are built in this order and destroyed in reverse. The runner is made from the database,
// the client and the cipher and so goes before them, and the database goes before the folder that
// holds its file.
struct Setup {
    testing::FakeService svc;
    testing::TempDir dir;
    std::unique_ptr<storage::Database> db = storage::open_database(dir / "data.db", QByteArray(32, 'k'));
    storage::FieldCipher cipher { QByteArray(32, 'f') };
    std::shared_ptr<api::TokenStore> tokens = std::make_shared<api::TokenStore>();
    std::unique_ptr<api::WorkerClient> client;
    std::unique_ptr<tasks::FolderAnalysis> runner;

    Setup()
    {
        tokens->update({ QStringLiteral("access-0"), QStringLiteral("refresh-0") });
        api::ClientOptions o;
        o.ca_file = svc.ca_file();
        client = std::make_unique<api::WorkerClient>(QString::fromStdString(svc.base_url()), tokens, o);
        tasks::FolderAnalysis::Options fo;
        fo.page_cache_dir = dir / "cache" / "pages";
        fo.tmp_dir = dir / "tmp";
        fo.pool = pages::PoolOptions {};
        runner = std::make_unique<tasks::FolderAnalysis>(*db, *client, cipher, std::move(fo));
    }
};

void BM_AnonymizeStep(benchmark::State& state)
{
    const int docs = 100;
    const int chars = 20000;
    std::vector<QString> texts;
    for (int d = 0; d < docs; ++d)
        texts.push_back(document_text(d, chars));
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        // Rows are written straight into the database in the form the step reads: a recognised
        // document of one page with its text. No files are opened and no recognition runs.
        const std::int64_t case_id = s.db->insert("INSERT INTO cases(title) VALUES('Дело')");
        Json doc_ids = Json::object();
        for (int d = 0; d < docs; ++d) {
            const QString rel = QStringLiteral("doc%1.txt").arg(d);
            const std::int64_t id = s.db->insert(
                "INSERT INTO document(case_id, path, sha256, pages, status) VALUES(?,?,?,1,'recognized')",
                { case_id, rel, QStringLiteral("sha%1").arg(d) });
            s.db->run("INSERT INTO document_page(document_id, page, source, text) VALUES(?,1,'direct',?)",
                { id, texts[static_cast<std::size_t>(d)] });
            // The payload ties each relative path to its document row; the same payload goes to
            // the queue and to the step.
            doc_ids[rel.toStdString()] = id;
        }
        const Json payload = { { "case_id", case_id }, { "doc_ids", doc_ids } };
        const std::int64_t task_id = s.runner->queue.enqueue(tasks::folder_analysis::KIND, payload, "anonymize");
        state.ResumeTiming();
        // The step is called directly and not through run(), so no other step of the task gets
        // into the time.
        s.runner->_step_anonymize(task_id, payload);
    }
    // One round is 100 * 20000 = 2 000 000 characters. The flag multiplies that by the number of
    // rounds and divides by the time: a single round of 4 s gives 500 000 per second.
    state.counters["chars_per_s"]
        = benchmark::Counter(static_cast<double>(docs) * chars, benchmark::Counter::kIsIterationInvariantRate);
}

void write_file(const std::filesystem::path& p, const QString& text)
{
    // Binary mode keeps the line breaks as they are; toStdString gives UTF-8. The stream closes
    // when the function returns, before the analysis reads the folder.
    std::ofstream out(p, std::ios::binary);
    out << text.toStdString();
}

void BM_FolderEndToEnd(benchmark::State& state)
{
    const int docs = 50;
    Setup s;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = s.dir / ("folder" + std::to_string(++round));
        std::filesystem::create_directories(folder);
        for (int d = 0; d < docs; ++d) {
            // The round shifts the document numbers: the first takes 50 to 99, the second 100 to
            // 149, so the second does not repeat the texts of the first.
            const QString text = document_text(d + round * docs, 4000);
            if (d % 5 == 0) {
                auto doc = docx::Document::blank();
                for (const QString& para : text.split(u'\n'))
                    doc.add_paragraph(para);
                doc.save(folder / ("doc" + std::to_string(d) + ".docx"));
            } else {
                write_file(folder / ("doc" + std::to_string(d) + ".txt"), text);
            }
        }
        state.ResumeTiming();
        const std::int64_t id = s.runner->start(util::path_to_qstring(folder));
        tasks::Task t = s.runner->run(id);
        // Each run() goes on until the task ends or asks for input. At most four answers are
        // given, so a task that keeps asking leaves the loop and is reported below as not done.
        for (int guard = 0; guard < 4 && t.status == tasks::TaskStatus::WAITING_INPUT; ++guard) {
            if (t.step == QStringLiteral("consent"))
                s.runner->give_consent(id, true);
            else
                s.runner->confirm_preview(id);
            t = s.runner->run(id);
        }
        // The status and the error text go into the message, and the break leaves the loop, as the
        // library expects after SkipWithError.
        if (t.status != tasks::TaskStatus::DONE) {
            state.SkipWithError(
                ("task ended " + t.status.toStdString() + " " + t.error.value_or("").toStdString()).c_str());
            break;
        }
    }
    state.counters["documents"] = docs;
}

} // namespace

// The number of rounds is fixed because the untimed preparation is long and the library would
// otherwise choose the number from the timed part alone.
BENCHMARK(BM_AnonymizeStep)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FolderEndToEnd)->Unit(benchmark::kSecond)->Iterations(2);
