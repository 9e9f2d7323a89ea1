#pragma once
// «Проверить договор»: the contract and its appendices are listed, the
// request named, the represented side and the mode chosen, and the review
// started through the contract-review flow. From then on the page only
// listens: the phase line follows the task's progress, the banner its end;
// the flow opens the consent, preview and result windows. The second tab
// lists past reviews and reopens them.
#include "tasks/runner.h"
#include "ui/widgets.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace verdolina::tasks {
struct Task;
}

namespace verdolina::ui {

class AppContext;
class Banner;
class ContractFlow;

namespace contract_page {

inline const QString FILE_FILTER
    = QStringLiteral("Договоры и сканы (*.docx *.pdf *.doc *.rtf *.odt *.txt *.jpg *.jpeg *.png *.webp *.tif *.tiff "
                     "*.heic *.bmp);;Все файлы (*.*)");
// Lower case, with the leading point.
inline const QStringList SUPPORTED = { QStringLiteral(".docx"), QStringLiteral(".pdf"), QStringLiteral(".doc"),
    QStringLiteral(".rtf"), QStringLiteral(".odt"), QStringLiteral(".txt"), QStringLiteral(".jpg"),
    QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".webp"), QStringLiteral(".tif"),
    QStringLiteral(".tiff"), QStringLiteral(".heic"), QStringLiteral(".bmp") };
// (label, value) of the represented sides, in display order.
inline const std::array<std::pair<QString, QString>, 3> SIDE_ITEMS = { {
    { QStringLiteral("Сторона 1 (первая в преамбуле договора)"), QStringLiteral("side1") },
    { QStringLiteral("Сторона 2 (вторая в преамбуле договора)"), QStringLiteral("side2") },
    { QStringLiteral("Нейтрально — риски обеих сторон"), QStringLiteral("neutral") },
} };
inline const QStringList PHASES = { QStringLiteral("Извлечение текста"), QStringLiteral("Обезличивание и предпросмотр"),
    QStringLiteral("Формирование запроса"), QStringLiteral("Работа нейромодуля") };
// The phase of a step name; 0 for a step it does not know, 4 for "done".
int phase_of_stage(const QString& stage);

inline const QString NETWORK_NOTE
    = QStringLiteral("Нет соединения: проверка приостановлена и продолжится автоматически.");
inline const QString QUOTA_NOTE = QStringLiteral(
    "Лимит нейромодуля исчерпан: проверка приостановлена и продолжится сама, когда сервис снова начнёт принимать "
    "запросы.");
inline const QString INPUT_NOTE = QStringLiteral("Ожидает вашего решения.");
inline const QString TASK_GONE_TEXT = QStringLiteral("Запрос не найден: задача удалена.");

} // namespace contract_page

// The phase line: phases below `current` done, `current` in bold, the rest
// pending; a non-empty `note` (escaped) in grey on a line of its own.
QString phases_html(int current, const QString& note = {});

class ContractPage : public QWidget {
    Q_OBJECT
public:
    ContractPage(AppContext& ctx, ContractFlow& flow, QWidget* parent = nullptr);

    void pick_files();
    void add_files(const QStringList& files);
    void remove_selected();
    QStringList paths() const;
    void _update_start();
    // A new check is being set up: the outcome of the last one goes.
    void _new_setup();
    void start();
    void on_progress(const tasks::ProgressEvent& ev);
    void on_task(const tasks::Task& task);
    void reload_history();
    void open_history();

    AppContext& ctx;
    ContractFlow& flow;
    std::optional<std::int64_t> task_id;
    // The phases and the banner tell how the last check ended.
    bool outcome_shown = false;
    TaskStatusSeen status_seen;
    QTabWidget* tabs;
    QLineEdit* name;
    QListWidget* files;
    QPushButton* btn_add;
    QPushButton* btn_remove;
    QComboBox* side;
    QLineEdit* side_name;
    QComboBox* mode;
    QLabel* phases;
    Banner* status;
    QPushButton* btn_start;
    QTableWidget* history;
    QPushButton* btn_open_hist;
};

} // namespace verdolina::ui
