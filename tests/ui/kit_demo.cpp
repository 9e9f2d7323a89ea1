// Shows the kit as a lawyer would see it and saves screenshots: the main
// window with the task box, notice bars, and a page of banners, buttons, a
// record table and a form; a placeholder page; the window at its minimum
// size; a question box and the error box. Usage: ui_kit_demo OUTPUT_DIR (see scripts/screenshot).
#include "demo_util.h"
#include "ui/errors.h"
#include "ui/main_window.h"
#include "ui/msg.h"
#include "ui/notice_bar.h"
#include "ui/pages/stub.h"
#include "ui/sidebar.h"
#include "ui/theme.h"
#include "ui/tray.h"
#include "ui/ui_test_util.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <cstdio>

using namespace verdolina::ui;

namespace {

const char* const kNav[] = { "Мои дела", "Календарь сроков", "Анализ папки дела", "Создать документ",
    "Проверить договор", "Судебная практика", "Транскрибация", "Стороны и участники", "Мой профиль" };

// The page is created without a parent and handed out through make_page, so the receiver has to
// take ownership of it.
QWidget* cases_page()
{
    auto* page = new QWidget;
    page->setObjectName("Workspace");
    QVBoxLayout* lay = page_layout(page);
    lay->addWidget(title("Мои дела", "Дела, документы и сроки. Двойной щелчок открывает карточку дела."));

    auto* search = new QLineEdit;
    search->setPlaceholderText("Поиск по названию, стороне или номеру дела");
    auto* stage = fit_combo(new QComboBox);
    stage->addItems({ "Все стадии", "Досудебная", "Первая инстанция", "Апелляция" });
    lay->addLayout(hrow({ search, stage, button("Новое &дело", Primary) }, true));

    auto* table = make_table({ "Дело", "Стадия", "Клиент", "Изменено", "Размер" }, 0);
    // Each row gives its five cells in the order of the headings, and the closing list has one
    // value per row. The sizes are raw byte counts of different magnitude, 1500 KiB, 700 MiB and
    // 88 KiB, so that fmt_size() is seen at several scales.
    fill_table(table,
        { { "Иванов И. И. к ООО «Северная звезда» о взыскании неустойки по договору долевого участия",
              "Первая инстанция", "Иванов И. И.", fmt_dt("2024-03-05T07:08:09Z"), fmt_size(1536000) },
            { "Банкротство ООО «Вектор»", "Досудебная", "ООО «Вектор»", fmt_dt("2024-02-28T15:40:00Z"),
                fmt_size(734003200) },
            { "Защита Петрова П. П. по ч. 4 ст. 159 УК РФ", "Апелляция", "Петров П. П.", fmt_dt("2024-01-17T09:00:00Z"),
                fmt_size(90112) } },
        QVariantList { 1, 2, 3 });
    table->setMinimumHeight(170);
    lay->addWidget(table);

    auto* card = new Card;
    // The text is long enough to show the elision once main() shrinks the window to its minimum
    // size.
    auto* heading = new ElidedLabel(
        "Иванов И. И. к ООО «Северная звезда» о взыскании неустойки по договору участия в долевом строительстве");
    heading->setObjectName("SectionTitle");
    card->lay->addWidget(heading);
    card->lay->addWidget(new Banner("Сведения о сторонах заполнены. Сроки рассчитаны по производственному календарю."));
    card->lay->addWidget(new Banner("До подачи апелляционной жалобы осталось 3 дня.", "warn"));
    card->lay->addWidget(new Banner("Срок подачи отзыва истёк 12.03.2024.", "danger"));
    card->lay->addLayout(
        hrow({ button("Сохранить", Primary), button("Отмена"), nullptr, button("Удалить дело", Danger) }));
    lay->addWidget(card);
    lay->addStretch(1);
    return page;
}

// The main window over demo services: the cases page drawn from the kit,
// stub pages elsewhere, a task in progress and the deadline bar shown.
MainWindow* frame()
{
    // The callbacks set here return fixed answers and capture nothing, so they remain valid after
    // frame() returns and need no database behind them.
    WindowServices svc;
    svc.tasks
        = verdolina::testing::running_analysis_source("Иванов И. И. к ООО «Северная звезда» о взыскании неустойки");
    svc.running = [] { return QSet<qint64>(); };
    svc.run_task = [](qint64) {};
    svc.resume_all = [] {};
    svc.close_to_tray = [] { return false; };
    svc.has_profile = [] { return true; };
    // Builds a page for the key "cases" alone; null for any other key leaves the window to put a
    // stub there. The parent argument is ignored.
    svc.make_page = [](const QString& key, QWidget*) { return key == "cases" ? cases_page() : nullptr; };
    auto* w = new MainWindow(std::move(svc), "0.6.1");
    // The progress event is handed to the widget directly; no task has to run for the box to fill.
    w->task_widget->on_progress(
        verdolina::tasks::ProgressEvent { 12, "ocr", "Распознавание страниц", 30.0, 41.7, "running", "стр. 14 из 32" });
    w->deadline_bar->show_text("Сегодня истекает 1 срок, на этой неделе — ещё 2.", "danger");
    w->update_ready(
        "Загружена новая версия 0.7.0. Обновление установится автоматически при выходе из программы.", "0.7.0");
    // The caller owns the window; main() deletes it.
    return w;
}

bool save(QWidget* w, const QString& path)
{
    return verdolina::testing::save_shot(w, path);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede app_icon() and every widget, because Qt needs the application object before it
    // can create pixmaps or widgets.
    verdolina::testing::DemoApp demo(argc, argv);
    QApplication::setWindowIcon(app_icon());
    const QString out = demo.out;
    bool ok = true;

    MainWindow* window = frame();
    window->show();
    // Showing, resizing and switching pages leave layout and paint events queued. Handling them
    // here, and once more inside save_shot(), keeps the grab from catching a half laid out window.
    QApplication::processEvents();
    ok &= save(window, out + "/kit_frame.png");
    // make_page returns null for this key, so the picture shows a stub inside the frame.
    window->go("practice");
    QApplication::processEvents();
    ok &= save(window, out + "/kit_frame_stub.png");
    // Back to the crowded kit page before shrinking, since that is the page where a lack of room
    // shows.
    window->go("cases");
    window->resize(window->minimumSize());
    QApplication::processEvents();
    ok &= save(window, out + "/kit_frame_min.png");

    // A top-level widget of its own, outside the main window, so nothing else gives it a size. It
    // lives on the stack and is destroyed before demo.
    StubPage stub("Судебная практика", "Поиск и анализ судебной практики по делу появится в следующем выпуске.");
    stub.resize(900, 400);
    stub.show();
    QApplication::processEvents();
    ok &= save(&stub, out + "/kit_stub.png");

    // The question box as ask() builds it and the hook's error box, grabbed
    // while their modal loops run.
    auto grab_next_box = [&](const QString& file) {
        // The timer is started before the box opens, because the call that opens it does not
        // return until the box closes; the box's own event loop delivers the timeout. The box must
        // be up within 200 ms: the timer fires once and does nothing if the active modal widget is
        // not a QMessageBox. The file name is captured by value because the argument is gone by
        // then, while ok lives in main().
        QTimer::singleShot(200, [&ok, file] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ok &= save(box, file);
                // Ends the box's modal loop, which lets the waiting msg::ask() or msg::error()
                // return. The answer does not matter, as main() ignores it.
                box->done(0);
            }
        });
    };
    grab_next_box(out + "/kit_ask.png");
    msg::ask(window, RUNNING_TASK_QUESTION);
    grab_next_box(out + "/kit_error.png");
    msg::error(nullptr, UNHANDLED_TEXT);
    const QPixmap icon = app_icon().pixmap(64, 64);
    // Saved straight from the pixmap, without the printed line of save_shot(), yet a failure still
    // counts in the exit code.
    ok &= icon.save(out + "/kit_icon.png");
    // Widgets must be gone before the QApplication inside demo is destroyed at the end of main().
    delete window;
    return ok ? 0 : 1;
}
