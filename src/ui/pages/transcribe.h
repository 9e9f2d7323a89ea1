#pragma once
// The page «Транскрибация»: a recording of a hearing recognised on this
// computer as a background task (with the user's consent when the speech
// component must come from an outside source), followed and cancelled; the
// finished transcripts reopened from the history, corrected in a table,
// their participants given roles (by hand, until the speaker changes, or
// after an automatic labelling by voice), exported as DOCX, TXT or SRT and
// added to a case as an event with an anonymised protocol.
//
// Edits live in `transcript` until saved into the task that produced it.
#include "tasks/queue.h"
#include "tasks/runner.h"
#include "transcribe/transcript.h"
#include "ui/transcription.h"

#include <QMap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace verdolina::ui {

class AppContext;
class Banner;
class ElidedLabel;

inline constexpr int COL_TIME = 0;
inline constexpr int COL_WHO = 1;
inline constexpr int COL_TEXT = 2;

inline constexpr std::int64_t GB_FROM = 419430400;
inline constexpr std::int64_t GIB = 1073741824;
inline constexpr std::int64_t MIB = 1048576;

// User texts of the failure codes of a transcription task.
const QMap<QString, QString>& ERRORS();
inline const QString UNKNOWN_FAILURE_TEXT = QStringLiteral("Ошибка распознавания.");

// "≈ 1,5 ГБ" from 400 MiB up, else "≈ 400 МБ" (at least 1).
QString approx_size(std::int64_t n);
// The consent question for the outside download source.
QString thirdparty_text(std::int64_t size);

class TranscribePage : public QWidget {
    Q_OBJECT
public:
    explicit TranscribePage(AppContext& ctx, QWidget* parent = nullptr);

    // 34.103: control state, case and role lists.
    bool _busy() const { return task_id.has_value(); }
    void _update_controls();
    void _reload_cases();
    void _case_changed(int index);
    void _fill_roles();
    QString _date() const;

    // 34.104: starting and following.
    void pick_file();
    void open_for_case(std::optional<qint64> case_id);
    void start();
    void _launch(const QString& path, const QString& preset, bool allow_thirdparty);
    void cancel();
    void _on_progress(const tasks::ProgressEvent& ev);
    void _on_settled(const tasks::Task& task);
    void _on_failed(qint64 task_id, std::exception_ptr error);

    // 34.105: history and opening.
    void _reload_history();
    void _attach_running();
    // The stored tasks were replaced (a restore): the task followed and the
    // open transcript are dropped.
    void _tasks_replaced();
    void _history_picked(int index);
    void _open_task(std::int64_t id);
    void _show_transcript(
        const std::optional<transcribe::Transcript>& tr, std::optional<std::int64_t> id = std::nullopt);

    // 34.106: the table.
    void _fill_table();
    void _fill_speakers();
    void _item_changed(QTableWidgetItem* it);
    void _filter();
    std::vector<int> _selected_rows() const;

    // 34.107: labelling.
    QString _role_text() const;
    void assign_role();
    void assign_until_change();
    void auto_label();
    void assign_speaker_role();
    void _after_relabel(std::optional<int> select_row);

    // 34.108: saving and exporting.
    bool save();
    bool _confirm_unsaved();
    bool _may_replace(const QString& head);
    // `fmt` "docx", "txt" or "srt"; `path` given: no dialog. The written
    // path, or none.
    std::optional<QString> export_file(const QString& fmt, const std::optional<QString>& path = std::nullopt);

    // 34.109: adding to a case.
    void add_to_case();
    void _added(const AddedTranscript& result, const QString& shown_date);
    void _add_failed(std::exception_ptr error);

    AppContext& ctx;
    TranscriptionManager& mgr;
    std::optional<std::int64_t> task_id;
    std::optional<std::int64_t> result_task;
    std::optional<transcribe::Transcript> transcript;
    bool dirty = false;
    bool _filling = false;
    bool adding = false;
    // The source probe runs; Start stays disabled until it answers.
    bool probing = false;
    std::optional<AddedTranscript> last_added;
    std::optional<QString> ram_warning;

    QLineEdit* path;
    QPushButton* btn_pick;
    QLabel* preset_state;
    QComboBox* case_;
    QDateEdit* date;
    Banner* ram_hint;
    QPushButton* btn_start;
    QPushButton* btn_cancel;
    QProgressBar* bar;
    QLabel* status;

    ElidedLabel* res_title;
    QComboBox* history;
    QLineEdit* search;
    QLabel* found;
    QComboBox* role;
    QPushButton* btn_role;
    QPushButton* btn_until;
    QSpinBox* n_speakers;
    QPushButton* btn_auto;
    QComboBox* speaker;
    QPushButton* btn_speaker_role;
    QLabel* empty_hint;
    QTableWidget* table;
    QPushButton* btn_save;
    QPushButton* btn_docx;
    QPushButton* btn_txt;
    QPushButton* btn_srt;
    QLabel* res_hint;
    QPushButton* btn_case;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::int64_t> selected_case() const;
    // Sizes the rows in view to their wrapped text.
    void fit_rows();
};

} // namespace verdolina::ui
