/*
 * Runs a shortened folder analysis that ends once the text of the uploaded files is in the
 * database. start_files copies the files, adds a case row with in_list 0 and queues the task; the
 * inherited steps then scan, prepare and recognise, and the overridden _step_anonymize ends the
 * chain. extracted_text and uploads_for read the outcome through the payload. _on_settled deletes
 * the copied folder, so whatever is read after that has to come from the database.
 */
#include "tasks/expert_extract.h"

#include "tasks/batch_copy.h"
#include "util/path.h"
#include "util/text.h"

#include <QFileInfo>
#include <algorithm>
#include <system_error>

namespace verdolina::tasks {

using util::Json;

RunnerTraits expert_extract_traits()
{
    RunnerTraits t;
    t.kind = expert_extract::KIND;
    t.stages = { QStringLiteral("scan"), QStringLiteral("prepare"), QStringLiteral("consent"), QStringLiteral("ocr"),
        QStringLiteral("done") };
    t.stage_labels = {
        { QStringLiteral("scan"), QStringLiteral("Загрузка заключения эксперта") },
        { QStringLiteral("prepare"), QStringLiteral("Извлечение текста") },
        { QStringLiteral("consent"), QStringLiteral("Согласие на распознавание") },
        { QStringLiteral("ocr"), QStringLiteral("Извлечение текста: распознавание нейросетью") },
        { QStringLiteral("done"), QStringLiteral("Готово") },
    };
    // The shares add up to 100 (5 + 30 + 0 + 65). Consent takes none because the task merely waits
    // for the user there.
    t.weights = { { QStringLiteral("scan"), 5 }, { QStringLiteral("prepare"), 30 }, { QStringLiteral("consent"), 0 },
        { QStringLiteral("ocr"), 65 } };
    t.first_step = QStringLiteral("scan");
    // An extraction waits for the network rather than failing.
    t.network_max_attempts = 10000;
    return t;
}

ExpertExtract::ExpertExtract(
    storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_, Options options)
    : ExpertExtract(db_, client_, cipher_, std::move(options), expert_extract_traits(), expert_extract::KIND,
        expert_extract::CASE_TITLE, expert_extract::EMPTY_FILES_TEXT)
{
}

// The base needs a step to follow the preview, hence "map", but this chain ends at _step_anonymize
// and does not get that far.
ExpertExtract::ExpertExtract(storage::Database& db_, api::WorkerClient& client_, const storage::FieldCipher& cipher_,
    Options options, RunnerTraits traits, QString history_module, QString case_title, QString empty_files_text)
    : FolderAnalysis(
        db_, client_, cipher_, std::move(options), std::move(traits), QStringLiteral("map"), std::move(history_module))
    , case_title_(std::move(case_title))
    , empty_files_text_(std::move(empty_files_text))
{
}

std::int64_t ExpertExtract::start_files(const QStringList& files, std::int64_t for_case)
{
    // Checked before the copy and the insert, so an empty choice leaves neither a folder nor a
    // case row behind.
    if (files.isEmpty())
        throw InvalidTaskInput(empty_files_text_);
    // The page cache is <data>/cache/pages, so its grandparent's tmp is the
    // data folder's own.
    const std::filesystem::path tmp = tmp_dir ? *tmp_dir : pages.root().parent_path().parent_path() / "tmp";
    const auto [folder, sources] = copy_files_to_batch(files, tmp);
    const QString title = QFileInfo(files.first()).fileName();
    const std::int64_t case_id = db.insert("INSERT INTO cases(title, folder_path, in_list) VALUES(?, ?, 0)",
        { case_title_ + QStringLiteral(": ") + title, folder });
    Json src = Json::object();
    for (const auto& [name, path] : sources)
        src[name.toStdString()] = path.toStdString();
    // Two cases meet here: case_id is the service case the steps store documents under, for_case
    // is the one uploads_for searches by. A null include lets the scan take all it finds, and
    // had_documents false keeps new_files empty.
    Json payload = Json::object();
    payload["case_id"] = case_id;
    payload["for_case"] = for_case;
    payload["folder"] = folder.toStdString();
    payload["include"] = nullptr;
    payload["had_documents"] = false;
    payload["sources"] = src;
    payload["title"] = title.toStdString();
    return queue.enqueue(kind(), payload, traits().first_step);
}

QString ExpertExtract::_step_anonymize(std::int64_t, const Json&)
{
    return DONE;
}

std::tuple<QString, QString, std::int64_t> ExpertExtract::extracted_text(std::int64_t task_id) const
{
    const Task t = queue.get(task_id);
    QStringList texts;
    std::int64_t pages_count = 0;
    for (std::int64_t id : _task_doc_ids(t.payload)) {
        const QString text = _doc_text(id);
        // A blank document adds no text but its pages still count: one of 3 pages with text and
        // one of 2 without give 5.
        if (!util::strip(text).isEmpty())
            texts << text;
        if (const auto row = db.query_one("SELECT pages FROM document WHERE id=?", { id }))
            pages_count += row->opt_int("pages").value_or(0);
    }
    QString title = t.payload.is_object() ? util::get_string(t.payload, "title") : QString();
    if (title.isEmpty())
        title = QStringLiteral("Заключение эксперта");
    return { title, texts.join(QStringLiteral("\n\n")), pages_count };
}

std::vector<Task> ExpertExtract::uploads_for(std::int64_t case_id) const
{
    std::vector<Task> out;
    for (Task& t : queue.list({ TaskStatus::DONE }, kind())) {
        auto it = t.payload.is_object() ? t.payload.find("for_case") : t.payload.end();
        if (t.payload.is_object() && it != t.payload.end() && it->is_number_integer()
            && it->get<std::int64_t>() == case_id)
            out.push_back(std::move(t));
    }
    // The order promised to callers comes from this reversal, so it relies on queue.list giving
    // the oldest task first.
    std::reverse(out.begin(), out.end());
    return out;
}

void ExpertExtract::_on_settled(std::int64_t task_id)
{
    FolderAnalysis::_on_settled(task_id);
    // Must be worked out as in start_files; with another tmp the parent check below would fail and
    // the folder would stay.
    const std::filesystem::path tmp = tmp_dir ? *tmp_dir : pages.root().parent_path().parent_path() / "tmp";
    std::optional<Task> t;
    try {
        t = queue.get(task_id);
    } catch (const TaskNotFound&) {
        return;
    }
    const QString folder = t->payload.is_object() ? util::get_string(t->payload, "folder") : QString();
    if (folder.isEmpty())
        return;
    // Only a request folder made here, directly under tmp, is ever removed.
    const auto dir = util::path_from_qstring(folder);
    std::error_code ec;
    // equivalent compares the directories themselves, not their spelling. An error, such as a
    // folder already gone, also ends here with nothing removed.
    if (!std::filesystem::equivalent(dir.parent_path(), tmp, ec) || ec
        || !util::path_to_qstring(dir.filename()).startsWith(QStringLiteral("contract_")))
        return;
    std::filesystem::remove_all(dir, ec);
}

} // namespace verdolina::tasks
