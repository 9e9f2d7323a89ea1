#pragma once
// One court act of the practice panel's result list as a card: a tick box,
// the title (a press on it toggles the tick), the requisites, the relevance
// chip and the unverified mark, the excerpt or the analysis, and the two
// buttons. The card shows the analysis with the case's real values put
// back; the act it holds keeps its placeholders. Also the small module
// helpers the practice screens share.
#include "practice/act.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <map>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;

namespace verdolina::ui {

using Restore = std::function<QString(const QString&)>;

// Grade -> (background, text colour); other grades take "низкая".
extern const std::map<QString, std::pair<QString, QString>> RELEVANCE_COLORS;
inline const QString UNVERIFIED_CSS
    = QStringLiteral("background:#fbe5b0; color:#7a5000; border-radius:6px; padding:2px 8px; font-size:9pt;");
inline constexpr int EXCERPT_SHOWN = 700;

// Opens http(s) links (these exact lower-case prefixes) in the browser;
// anything else is ignored.
void open_url(const QString& url);
// A label styled as a coloured chip; `colors` is (background, text).
QLabel* chip(const QString& text, const std::pair<QString, QString>& colors);
// The excerpt as a card shows it: trimmed, at most EXCERPT_SHOWN code
// points and then "…".
QString shown_excerpt(const QString& excerpt);

class ActCard : public QFrame {
    Q_OBJECT
public:
    ActCard(const practice::Act& act, Restore restore, QWidget* parent = nullptr);

    // "Выжимка: …", "Вывод суда: …", "Как использовать: …" for the fields
    // that are set, one per line.
    static QString _analysis_text(const practice::Act& a);
    // Puts the act's text (analysis restored) on the clipboard; returns it.
    QString copy();

    practice::Act act;
    QCheckBox* check;
    QLabel* title;
    QLabel* relevance;
    QLabel* meta;
    QLabel* badge;
    QLabel* excerpt;
    QLabel* analysis;
    QPushButton* btn_open;
    QPushButton* btn_copy;
    Restore _restore;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace verdolina::ui
