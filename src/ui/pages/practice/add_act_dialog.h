#pragma once
// The dialog that adds a court act by hand: the act as a file or pasted
// text with its requisites (page 0), the anonymised text checked for
// remaining personal data (page 1), the index's verdict (page 2). The real
// text stays on this computer; with a case the act is kept in the case's
// practice. A send owns its own record, so a reply that comes after the
// dialog closed still stores the act.
#include "anon/leaks.h"
#include "util/json.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace verdolina::practice {
struct AnonAct;
}
namespace verdolina::tasks {
struct Task;
}

namespace verdolina::ui {

class AppContext;
class ActUploadFlow;
class Banner;

class AddActDialog : public QDialog {
    Q_OBJECT
public:
    // `case_id` none (or 0): the act goes to the shared index only. `flow`
    // is the panel's; a send is bound to it, so it outlives the dialog.
    AddActDialog(
        AppContext& ctx, std::optional<std::int64_t> case_id, ActUploadFlow* flow, QWidget* parent = nullptr);
    ~AddActDialog() override;

    void done(int r) override;

    void pick_file();
    util::Json meta_values() const;
    void next_step();
    void recheck();
    void send();

    bool closed = false;
    AppContext& ctx;
    std::optional<std::int64_t> case_id;
    ActUploadFlow* flow;
    QString real_text;
    util::Json meta = util::Json::object();
    std::optional<std::int64_t> extract_task;
    std::optional<util::Json> result_item;
    std::optional<std::int64_t> saved_id;
    std::vector<anon::Leak> leaks;
    QStackedWidget* pages = nullptr;

    // Form page.
    QRadioButton* src_file = nullptr;
    QRadioButton* src_text = nullptr;
    QLineEdit* file_path = nullptr;
    QPushButton* btn_pick = nullptr;
    QPlainTextEdit* paste = nullptr;
    QLineEdit* court = nullptr;
    QComboBox* level = nullptr;
    QDateEdit* date = nullptr;
    QLineEdit* case_no = nullptr;
    QComboBox* act_type = nullptr;
    QLineEdit* act_title = nullptr;
    QLineEdit* url = nullptr;
    Banner* form_error = nullptr;
    QPushButton* btn_next = nullptr;
    // Preview page.
    Banner* anon_info = nullptr;
    Banner* leak_banner = nullptr;
    QPlainTextEdit* preview = nullptr;
    Banner* send_error = nullptr;
    QPushButton* btn_back = nullptr;
    QPushButton* btn_recheck = nullptr;
    QPushButton* btn_send = nullptr;
    // Result page.
    Banner* result_banner = nullptr;
    QLabel* result_local = nullptr;
    QPushButton* btn_done = nullptr;

    void _source_changed();
    void _form_failed(const QString& text);
    void _extracted(qint64 task_id, qint64 case_id);
    void _extract_settled(const tasks::Task& task);
    // A run of its task that raised: without it the form would wait for
    // ever with "Далее" disabled.
    void _extract_error(qint64 task_id, const std::exception_ptr& error);
    void _have_text(const QString& text);
    void _show_preview(const practice::AnonAct& res);
    void _set_leaks(const std::vector<anon::Leak>& found);
    void _preview_edited();
    void _send_failed(const std::exception_ptr& error);
    // The reply of a send: the verdict on page 2 and, with a case, the act
    // kept in the case's practice (also when the dialog was closed meanwhile).
    void _submitted(const util::Json& data, const QString& anon_text);

    // The reply's result for the act (index 0), or a rejection when it has none.
    static util::Json result_of(const util::Json& data);

signals:
    // The act was kept in the case's practice under this row id.
    void stored(qint64 row_id);

private:
    struct SendRecord;
    void _submitted(const util::Json& data, const QString& anon_text, const SendRecord& record);
    void _build_form();
    void _build_preview();
    void _build_result();

    QButtonGroup* sources_ = nullptr;
    QMetaObject::Connection extracted_conn_;
    QMetaObject::Connection settled_conn_;
    QMetaObject::Connection error_conn_;
};

} // namespace verdolina::ui
