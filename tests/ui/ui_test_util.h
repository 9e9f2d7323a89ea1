#pragma once
// Helpers shared by the widget tests, the kit demo and the kit benchmark.
#include "tasks/queue.h"
#include "ui/sidebar.h"
#include "ui/tray.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace verdolina::testing {

// The colour text is drawn in within `area` of `shot`. The background is
// the commonest colour there; glyph edges blend it with the text's colour,
// so the text's own colour is the one farthest from the background (seen
// more than once, to pass over a stray pixel).
inline QColor ink(const QImage& shot, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most)
            most = n, background = rgb;
    auto distance = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
            + std::abs(qBlue(c) - qBlue(background));
    };
    QRgb text = background;
    for (const auto& [rgb, n] : counts)
        if (n > 1 && distance(rgb) > distance(text))
            text = rgb;
    return QColor::fromRgb(text);
}

// The text colour of `w` as the window it sits in renders it.
inline QColor ink(QWidget* w)
{
    QWidget* top = w->window();
    // A label's own border and padding lie outside its contents; a button's
    // border is its outer few pixels.
    const QRect area = qobject_cast<QLabel*>(w) ? w->contentsRect() : w->rect().adjusted(3, 3, -3, -3);
    return ink(top->grab().toImage(), area.translated(w->mapTo(top, QPoint(0, 0))));
}

// The same for one row of a list.
inline QColor ink(QListWidget* list, int row)
{
    QWidget* top = list->window();
    const QRect item = list->visualItemRect(list->item(row));
    return ink(top->grab().toImage(), QRect(list->viewport()->mapTo(top, item.topLeft()), item.size()));
}

// Builds Trays as if the desktop had (or had not) a notification area.
struct FakeTrayArea {
    explicit FakeTrayArea(bool available)
        : saved(ui::Tray::system_tray_available())
    {
        ui::Tray::system_tray_available() = [available] { return available; };
    }
    ~FakeTrayArea() { ui::Tray::system_tray_available() = saved; }
    FakeTrayArea(const FakeTrayArea&) = delete;
    FakeTrayArea& operator=(const FakeTrayArea&) = delete;
    std::function<bool()> saved;
};

// A task box source in which every id is a running folder analysis of the
// case `title`, and nothing else is unfinished.
inline ui::TaskBoxSource running_analysis_source(const QString& title)
{
    ui::TaskBoxSource s;
    s.closed = [] { return false; };
    s.active_tasks = [] { return std::vector<tasks::Task> {}; };
    s.get_task = [](std::int64_t id) {
        tasks::Task t;
        t.id = id;
        t.kind = "folder_analysis";
        t.status = "running";
        t.payload = { { "case_id", 1 } };
        return t;
    };
    s.analysis_title = [title](const util::Json&) { return title; };
    s.progress_text = [](const tasks::ProgressEvent& ev) { return ev.label; };
    return s;
}

} // namespace verdolina::testing
