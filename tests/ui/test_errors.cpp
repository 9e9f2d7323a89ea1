// User texts by code and exception kind, and the hook that catches an
// exception escaping a handler at the application's event dispatch.
#include "api/errors.h"
#include "api/worker_client.h"
#include "logs/log.h"
#include "support/temp_dir.h"
#include "tasks/runner.h"
#include "ui/application.h"
#include "ui/errors.h"
#include "ui/msg.h"
#include "ui/ui_test_util.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// The Boost.Stacktrace that the hook links, to ask for a function's line.
#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace/frame.hpp>

using namespace verdolina::ui;

namespace {

// Exceptions as the system's modules define them: named for the log.
struct Named : verdolina::Error {
    Named(const char* name, const QString& message)
        : verdolina::Error(message)
        , name_(name)
    {
    }
    const char* type_name() const noexcept override { return name_; }
    const char* name_;
};

const QString kPdText = "Сервис нейромодуля временно недоступен. Повторите попытку позже.";

} // namespace

TEST(ErrorText, Codes)
{
    EXPECT_EQ(ERROR_TEXTS.size(), 19);
    EXPECT_EQ(error_text("rate_limited"), "Слишком много запросов. Повторите через минуту.");
    EXPECT_EQ(error_text("no_text"), ERROR_TEXTS["no_text"]);
    EXPECT_EQ(error_text("pd_unavailable"), kPdText);
    EXPECT_EQ(error_text("unauthorized"), verdolina::api::kSignInMessage);
    // Every code the service or the client can raise has a text of its own.
    for (const QString& code :
        verdolina::api::error_codes() + QSet<QString> { "network", "certificate", "bad_response", "HttpError" })
        EXPECT_FALSE(error_text(code).contains("(код: ")) << code.toStdString();
    EXPECT_TRUE(error_text("not_found").contains("«Мой профиль»"));
    EXPECT_EQ(error_text(""), "Не удалось выполнить операцию (код: ).");
    EXPECT_EQ(error_text("RuntimeError"), "Не удалось выполнить операцию (код: RuntimeError).");
}

TEST(ErrorText, RulesByKind)
{
    struct Case {
        ErrorFacts facts;
        QString expected;
    } cases[] = {
        { { ErrorKind::Network, "network", "Сервер недоступен" }, ERROR_TEXTS["network"] },
        { { ErrorKind::Api, "internal", "Сообщение сервиса" }, ERROR_TEXTS["internal"] }, // the table wins
        { { ErrorKind::Api, "pd_unavailable", "Сервис обезличивания недоступен." },
            "Сервис обезличивания недоступен." },
        { { ErrorKind::Api, "pd_unavailable", "" }, kPdText },
        { { ErrorKind::Api, "pd_unavailable", "Ошибка нейромодуля" }, kPdText },
        // The sign-in text whatever the service said.
        { { ErrorKind::Api, "unauthorized", "Invalid token" }, verdolina::api::kSignInMessage },
        { { ErrorKind::TaskFailure, "unauthorized", "" }, verdolina::api::kSignInMessage },
        { { ErrorKind::Api, "odd", "" }, "Ошибка нейромодуля." },
        { { ErrorKind::Leak, "", "Отправка заблокирована: ИНН." }, "Отправка заблокирована: ИНН." },
        { { ErrorKind::TaskFailure, "no_text", "своё сообщение" }, ERROR_TEXTS["no_text"] },
        { { ErrorKind::TaskFailure, "odd", "своё сообщение" }, "Не удалось выполнить операцию (код: odd)." },
        { { ErrorKind::Value, "", "Укажите наименование или ФИО." }, "Укажите наименование или ФИО." },
        { { ErrorKind::Value, "", "" }, UNEXPECTED_TEXT },
        { { ErrorKind::OS, "", "нет согласия на распознавание" }, "нет согласия на распознавание" },
        { { ErrorKind::Other, "", "Резервная копия повреждена." }, UNEXPECTED_TEXT },
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_text(c.facts), c.expected) << c.facts.message.toStdString();
}

TEST(ErrorText, Exceptions)
{
    struct Case {
        std::exception_ptr e;
        QString expected;
    } cases[] = {
        { std::make_exception_ptr(Named("ValidationError", "ИНН должен содержать 10 или 12 цифр.")),
            "ИНН должен содержать 10 или 12 цифр." },
        { std::make_exception_ptr(Named("ExpertConsentRequired", "режим эксперта выключен в профиле")),
            "режим эксперта выключен в профиле" },
        { std::make_exception_ptr(verdolina::api::NetworkUnavailable("Сеть недоступна")), ERROR_TEXTS["network"] },
        { std::make_exception_ptr(verdolina::api::ApiError("internal", "Сбой на сервере")), ERROR_TEXTS["internal"] },
        { std::make_exception_ptr(verdolina::api::ApiError("pd_unavailable", "Сервис обезличивания недоступен.")),
            "Сервис обезличивания недоступен." },
        // Without a text of its own the client's default text is the message.
        { std::make_exception_ptr(verdolina::api::ApiError("pd_unavailable")), kPdText },
        { std::make_exception_ptr(verdolina::api::ApiError("odd")), "Ошибка нейромодуля" },
        { std::make_exception_ptr(verdolina::api::ApiError("rate_limited")), ERROR_TEXTS["rate_limited"] },
        { std::make_exception_ptr(verdolina::api::InvalidValue("неизвестный task_type")), "неизвестный task_type" },
        // A task's failure is shown by its code, never by its own message.
        { std::make_exception_ptr(verdolina::tasks::TaskFailure("no_text", "нет текста в файле Иванова")),
            ERROR_TEXTS["no_text"] },
        { std::make_exception_ptr(verdolina::tasks::TaskFailure("odd", "своё сообщение")),
            "Не удалось выполнить операцию (код: odd)." },
        // A name alone makes no kind of service error.
        { std::make_exception_ptr(Named("NetworkUnavailable", "")), UNEXPECTED_TEXT },
        { std::make_exception_ptr(Named("LeakDetected", "Отправка заблокирована: в тексте найдены данные (ИНН).")),
            "Отправка заблокирована: в тексте найдены данные (ИНН)." },
        // A Russian message of another kind is not shown through error_text.
        { std::make_exception_ptr(Named("BackupError", "Неверный пароль резервной копии.")), UNEXPECTED_TEXT },
        { std::make_exception_ptr(Named("DatabaseLockedError", "База занята.")), UNEXPECTED_TEXT },
        { std::make_exception_ptr(std::invalid_argument("Не выбраны файлы для извлечения.")),
            "Не выбраны файлы для извлечения." },
        { std::make_exception_ptr(std::invalid_argument("")), UNEXPECTED_TEXT },
        { std::make_exception_ptr(std::runtime_error("boom")), UNEXPECTED_TEXT },
        { std::make_exception_ptr(42), UNEXPECTED_TEXT },
        { std::exception_ptr(), UNEXPECTED_TEXT },
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_text(c.e), c.expected);
    EXPECT_EQ(error_text(), UNEXPECTED_TEXT);
}

TEST(ErrorText, PlaceKeepsTheLastSixFramesOutermostFirst)
{
    std::vector<Frame> trace;
    for (int i = 1; i <= 10; ++i)
        trace.push_back({ QString("f%1.cpp").arg(i), i, QString("fn%1()").arg(i) });
    EXPECT_EQ(place_text(trace),
        "f5.cpp:5 fn5(); f6.cpp:6 fn6(); f7.cpp:7 fn7(); f8.cpp:8 fn8(); "
        "f9.cpp:9 fn9(); f10.cpp:10 fn10()");
    EXPECT_EQ(place_text({ { "", 0, "run" } }), "?:? run");
    EXPECT_EQ(place_text({}), "?");
}

namespace {

struct HookTest : ::testing::Test {
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "verdolina-test";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new Application(argc, argv);
        install_excepthook();
        verdolina::logs::setup_logging(logs.path());
        msg::prompts().error = [this](QWidget* parent, const QString& text, const QString& title) {
            boxes << title + "|" + text;
            parents << parent;
            if (during_box)
                during_box();
        };
    }

    std::string log_text()
    {
        std::ifstream in(logs / "app.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the event loop until `done` holds (two seconds at most).
    void run_events(const std::function<bool()>& done)
    {
        QTimer poll;
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done() || ++rounds > 400)
                QCoreApplication::exit(0);
        });
        poll.start(5);
        QCoreApplication::exec();
    }

    verdolina::testing::TempDir logs;
    msg::ScopedPrompts scoped;
    QStringList boxes;
    QList<QWidget*> parents;
    std::function<void()> during_box;
};

[[gnu::noinline]] void open_case_card(int)
{
    throw Named("KeyError", "Иванов Иван 1234567890");
}

// Whether this build has line tables for the test's own code: only then can
// a log line name a source place.
bool source_places_known()
{
    return boost::stacktrace::frame(reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(&open_case_card))
               .source_line()
        > 0;
}

} // namespace

TEST_F(HookTest, SlotFailureIsLoggedWithoutMessageShownOnceAndTheLoopGoesOn)
{
    QPushButton button("Открыть");
    QObject::connect(&button, &QPushButton::clicked, [] { open_case_card(7); });
    int after = 0;
    QTimer click, later;
    click.setSingleShot(true);
    later.setSingleShot(true);
    QObject::connect(&click, &QTimer::timeout, [&] { button.click(); });
    QObject::connect(&later, &QTimer::timeout, [&] { ++after; });
    click.start(0);
    later.start(20);
    run_events([&] { return after > 0; });

    EXPECT_EQ(after, 1); // the loop went on with the next event
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Ошибка|" + UNHANDLED_TEXT);
    EXPECT_EQ(parents[0], nullptr);
    const std::string log = log_text();
    EXPECT_NE(log.find("ERROR verdolina.ui unhandled KeyError at "), std::string::npos) << log;
    EXPECT_EQ(log.find("Иван"), std::string::npos) << log;
    EXPECT_EQ(log.find("1234567890"), std::string::npos) << log;
    // The event loop lies far below the throw: six frames, five separators.
    const std::string line = log.substr(log.find("unhandled"));
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 5) << line;
    // The throwing function is named from the line tables or, without
    // them, from the symbol table; its file and line need the line tables.
    const auto last = line.substr(line.rfind(';') + 1);
    EXPECT_NE(last.find("open_case_card"), std::string::npos) << line;
    EXPECT_EQ(last.find("clone"), std::string::npos) << line;
    if (source_places_known()) {
        EXPECT_NE(last.find(" test_errors.cpp:"), std::string::npos) << line;
    }
}

namespace {

// Bodies that differ, so that no optimiser folds one function into the other.
[[gnu::noinline]] void save_case_card()
{
    throw Named("KeyError", "save");
}

[[gnu::noinline]] void close_case_card()
{
    throw Named("KeyError", "close");
}

} // namespace

TEST(ThrowTrace, AnExceptionIsPlacedByItsOwnThrowNotAnEarlierOneAtItsAddress)
{
    // The first object is freed at the end of its catch, so the second one
    // is usually given its address; both records stay in the ring.
    try {
        save_case_card();
    } catch (const Named&) {
    }
    std::exception_ptr second;
    try {
        close_case_card();
    } catch (const Named&) {
        second = std::current_exception();
    }
    const std::vector<Frame> frames = throw_frames(second);
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames.back().function.indexOf("close_case_card"), -1) << frames.back().function.toStdString();
    EXPECT_TRUE(throw_frames(std::make_exception_ptr(Named("KeyError", "x"))).empty());
}

TEST(ThrowTrace, FunctionNamesWithoutSignatureTemplatesOrClones)
{
    const struct {
        const char* symbol;
        const char* name;
    } cases[] = {
        { "QAbstractButton::click()", "QAbstractButton::click" },
        { "ns::Flow::on_settled(ns::Task const&) const", "ns::Flow::on_settled" },
        { "std::vector<int, std::allocator<int> >::push_back(int const&)", "std::vector::push_back" },
        { "void ns::run<int>(int&&)", "ns::run" },
        { "(anonymous namespace)::open_case_card(int) [clone .constprop.0]", "(anonymous namespace)::open_case_card" },
        { "ns::Box::show() [clone .constprop.0] [clone .cold]", "ns::Box::show" },
        { "ns::Page::build(int) [clone .isra.0]", "ns::Page::build" },
        { "ns::Page::build()::{lambda()#1}::operator()() const", "ns::Page::build()::{lambda()#1}::operator()" },
        { "operator<<(std::ostream&, ns::Row const&)", "operator<<" },
        { "ns::Ptr::operator->() const", "ns::Ptr::operator->" },
        { "ns::Key::operator<(ns::Key const&) const", "ns::Key::operator<" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(short_function_name(c.symbol), c.name) << c.symbol;
}

TEST_F(HookTest, FailuresWhileTheBoxIsOpenAreOnlyLogged)
{
    QTimer fail;
    fail.setSingleShot(true);
    QObject::connect(&fail, &QTimer::timeout, [] { throw std::runtime_error("secret"); });
    // While the first box is "open", a second handler fails in its nested loop.
    during_box = [&] {
        during_box = nullptr;
        fail.start(0);
        for (int i = 0; i < 100 && log_text().find("RuntimeError") == std::string::npos; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    QTimer first;
    first.setSingleShot(true);
    QObject::connect(&first, &QTimer::timeout, [] { throw std::out_of_range("secret"); });
    first.start(0);
    run_events([&] { return !boxes.isEmpty() && !during_box; });
    EXPECT_EQ(boxes.size(), 1);
    const std::string log = log_text();
    EXPECT_NE(log.find("unhandled KeyError at"), std::string::npos) << log;
    EXPECT_NE(log.find("unhandled RuntimeError at"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);

    // Once the box is closed, the next failure shows a box again.
    fail.start(0);
    run_events([&] { return boxes.size() == 2; });
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(HookTest, UnknownPlaceAndABoxThatFails)
{
    msg::prompts().error = [this](QWidget*, const QString&, const QString&) {
        boxes << "tried";
        throw std::runtime_error("no display");
    };
    // An exception from elsewhere has no recorded frames.
    unhandled_exception(std::make_exception_ptr(std::logic_error("x")), {});
    EXPECT_NE(log_text().find("unhandled Exception at ?"), std::string::npos) << log_text();
    // The failed box left the flag down: the next failure tries again.
    unhandled_exception(std::make_exception_ptr(std::logic_error("x")), {});
    EXPECT_EQ(boxes, QStringList({ "tried", "tried" }));
}
