#pragma once
// The window that offers the documents found in a watched case folder: the
// files with their dates and two choices, as case events and as a refresh
// of the case from its folder. It decides nothing itself: the caller reads
// its result and the two boxes once it has finished.
#include "ui/watch.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;

namespace verdolina::ui {

class WatchNoticeDialog : public QDialog {
    Q_OBJECT
public:
    WatchNoticeDialog(const QString& case_title, std::vector<WatchedFile> files, QWidget* parent = nullptr);

    std::vector<WatchedFile> files;
    QLabel* heading;
    QListWidget* list;
    QCheckBox* events;
    QCheckBox* refresh;
};

} // namespace verdolina::ui
