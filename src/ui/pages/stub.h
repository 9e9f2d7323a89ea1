#pragma once
// A page for a section that is not built yet.
#include <QWidget>

namespace verdolina::ui {

class StubPage : public QWidget {
    Q_OBJECT
public:
    StubPage(const QString& heading, const QString& description, QWidget* parent = nullptr);
};

} // namespace verdolina::ui
