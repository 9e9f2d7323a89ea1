#pragma once
// The two hosts of the practice panel: the menu page «Судебная практика»,
// with a case picker, and the case card's tab of the same name, bound to
// the card's case.
#include "ui/pages/case_card.h"

#include <QWidget>

namespace verdolina::ui {

class AppContext;
class PracticePanel;

class PracticePage : public QWidget {
    Q_OBJECT
public:
    explicit PracticePage(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& ctx;
    PracticePanel* panel;

protected:
    // The picker lists the current cases each time the page is shown.
    void showEvent(QShowEvent* event) override;
};

class PracticeTab : public QWidget, public CaseTab {
    Q_OBJECT
public:
    explicit PracticeTab(CaseCard& card);
    // Binds the panel to the card's current case.
    void reload() override;

    CaseCard& card;
    PracticePanel* panel;
};

} // namespace verdolina::ui
