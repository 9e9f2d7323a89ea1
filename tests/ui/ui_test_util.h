#pragma once
// Helpers shared by the widget tests, the kit demo and the kit benchmark.
#include "tasks/queue.h"
#include "ui/sidebar.h"
#include "ui/tray.h"

#include <QString>
#include <functional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace verdolina::testing {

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
