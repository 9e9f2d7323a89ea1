#pragma once
// The window "Содержание документов" of a finished folder analysis, and the
// texts it is made of: the readable form of the model's JSON replies (any
// shape, any depth) as plain text and as HTML for Qt's rich-text views, the
// case overview handed on to the case card, and the flat list of problems.
#include "tasks/folder_analysis.h"
#include "util/json.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QVBoxLayout;

namespace verdolina::ui {

namespace result {

// Display label by reply key; a key without one is shown as it is.
extern const QMap<QString, QString> LABELS;
QString label(const QString& key);

// The plain text of one reply value.
QString item_text(const util::Json& value);
// An HTML fragment of a reply value; `skip` names members of a top-level
// object left out.
QString to_html(const util::Json& value, const QStringList& skip = {});
// The same reading in plain text, for views without markup: each member of
// a top-level object under its label, list items as lines of their own.
QString to_text(const util::Json& value);
// The case overview as plain text, for the case's short description.
QString overview_text(const tasks::AnalysisResult& r);
// Every problem line of the result, in the order the window lists them.
QStringList collect_problems(const tasks::AnalysisResult& r);

// The overview keys listed on the problems tab rather than the overview tab.
inline const QStringList PROBLEM_KEYS = { QStringLiteral("problems"), QStringLiteral("weak_points"),
    QStringLiteral("contradictions"), QStringLiteral("missing_documents") };

} // namespace result

// Document status code -> label of its section title.
extern const QMap<QString, QString> DOC_STATUS;
// The label of a document waiting for recognition because a page failed.
extern const QString NOT_RECOGNIZED_LABEL;

// Collapsible sections stacked top to bottom, each closed at first.
class Accordion : public QWidget {
    Q_OBJECT
public:
    explicit Accordion(QWidget* parent = nullptr);
    void add(const QString& title, const QString& body_html);

    QVBoxLayout* lay;
    std::vector<std::pair<QToolButton*, QLabel*>> sections;
};

class ResultDialog : public QDialog {
    Q_OBJECT
public:
    // `case_listed`: the case already shows in the case list.
    ResultDialog(tasks::AnalysisResult result, bool case_listed, QWidget* parent = nullptr);

    void _copy();
    void _create();

    tasks::AnalysisResult result;
    QTabWidget* tabs;
    QTextBrowser* overview;
    Accordion* accordion;
    QTextBrowser* problems;
    QPushButton* btn_copy;
    QPushButton* btn_case;
    QPushButton* btn_close;

signals:
    void create_case(qint64 case_id, const QString& description);
};

} // namespace verdolina::ui
