#pragma once
// «Анализ папки дела»: a request is named, a case folder chosen (or single
// files copied into a fresh request folder), its composition shown in the
// scan tree with ticks, and the ticked new and changed files analysed for a
// new case; the second tab lists past requests with their live state and
// reopens or continues them through the analysis flow.
#include "scanner/scanner.h"
#include "ui/widgets.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace verdolina::ui {

class AnalysisFlow;
class AppContext;
class Banner;

// Display label by task status, in the order of the statuses.
extern const QMap<QString, QString> TASK_STATUS;
// Type label by file kind; an unknown kind is shown as it is.
extern const QMap<QString, QString> KIND_LABELS;
// The scan statuses whose files can be ticked.
inline const std::vector<scanner::FileStatus> SELECTABLE = { scanner::FileStatus::New, scanner::FileStatus::Changed };

// The files of a scan under their folders, with ticks on new and changed
// files only.
class ScanTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit ScanTree(QWidget* parent = nullptr);
    void load(const scanner::ScanResult& scan);
    // Relative paths of the ticked selectable files, in display order.
    QStringList checked() const;

    std::map<QString, scanner::ScanEntry> entries;
};

// Copies `files` into a fresh "files_<ms>" folder under `tmp_dir` and
// returns it; a second file of one name becomes "name (2).ext". File errors
// reach the caller; copies made before one stay.
QString copy_files_to_batch(const QStringList& files, const std::filesystem::path& tmp_dir);

class SummarizePage : public QWidget {
    Q_OBJECT
public:
    SummarizePage(AppContext& ctx, AnalysisFlow& flow, QWidget* parent = nullptr);

    void pick_folder();
    void pick_files();
    void add_files(const QStringList& files);
    void preview_folder();
    void start();
    void reload_history();
    void open_history();

    void _files_copied(const QString& folder, int count);
    void _copy_failed(const std::exception_ptr& error);
    void _scanned(const QString& folder, const scanner::ScanResult& result);
    void _update_start();
    // A request started here that ended without a result (failed,
    // cancelled, or its run raised) gives the page back its ready state.
    void _follow_started();

    AppContext& ctx;
    AnalysisFlow& flow;
    std::optional<scanner::ScanResult> scan;
    std::optional<QString> scan_folder;
    QTabWidget* tabs;
    QLineEdit* name;
    QLineEdit* path;
    QPushButton* btn_pick;
    QPushButton* btn_files;
    QPushButton* btn_scan;
    QPushButton* btn_start;
    QPushButton* btn_open_hist;
    Banner* scan_banner;
    ScanTree* tree;
    Banner* summary;
    QTableWidget* history;

private:
    // Requests started from this page whose end is still awaited.
    std::set<std::int64_t> started_;
    TaskStatusSeen status_seen_;
    // The path field without surrounding blanks and quotes.
    QString path_text() const;
};

} // namespace verdolina::ui
