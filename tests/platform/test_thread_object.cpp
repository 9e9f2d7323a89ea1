#include "platform/thread_object.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace verdolina;

namespace {

std::mutex ended_mutex;
std::vector<std::string> ended;

// Owns heap memory, as the program's per-thread objects do: a destructor run
// over freed storage reads another thread's leftovers or frees twice.
struct Probe {
    std::string text;
    ~Probe()
    {
        std::lock_guard lock(ended_mutex);
        ended.push_back(text);
    }
};

} // namespace

TEST(ThreadObject, EachThreadEndsItsOwnObjectIntactAndOnce)
{
    ended.clear();
    std::vector<std::string> written;
    for (int i = 0; i < 6; ++i) {
        const std::string text = "thread " + std::to_string(i) + std::string(200, 'x');
        written.push_back(text);
        std::thread([&text] {
            Probe& p = platform::thread_object<Probe>();
            EXPECT_EQ(&p, &platform::thread_object<Probe>()) << "one object per thread";
            p.text = text;
        }).join();
    }
    EXPECT_EQ(ended, written);
}

TEST(ThreadObject, ExitCallbacksRunInReverseOrderWhenTheThreadEnds)
{
    std::vector<int> order;
    // Registered from the thread itself; each callback sees its own object.
    struct Ctx {
        std::vector<int>* order;
        int n;
    };
    std::thread([&order] {
        for (int n : { 1, 2, 3 })
            platform::at_thread_exit(new Ctx { &order, n }, [](void* p) {
                auto* c = static_cast<Ctx*>(p);
                c->order->push_back(c->n);
                delete c;
            });
        EXPECT_TRUE(order.empty()) << "nothing runs before the thread ends";
    }).join();
    EXPECT_EQ(order, (std::vector<int> { 3, 2, 1 }));
}
