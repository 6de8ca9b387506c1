#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dui/core/internal/window_table.h"
#include "dui/core/window_api.h"
#include "tests/dui/probe_wnd.h"
#include "tests/dui/test_app.h"

namespace {

constexpr UINT WM_TEST_PAYLOAD = WM_USER + 11;
constexpr UINT WM_TEST_NUMBER = WM_USER + 12;

// A payload that counts its own destruction.
struct Counted {
    int value;
    std::atomic<int>* freed;
    ~Counted() { ++*freed; }
};

void DropCounted(WPARAM, LPARAM lParam) { delete reinterpret_cast<Counted*>(lParam); }

bool PostCounted(HWND hWnd, int value, std::atomic<int>& freed) {
    return PostMessage(hWnd, WM_TEST_PAYLOAD, static_cast<WPARAM>(value),
                       reinterpret_cast<LPARAM>(new Counted{value, &freed}), &DropCounted);
}

// The window's handler takes each payload it gets, as the browser's windows do, and notes it.
void TakePayloads(ProbeWnd& wnd, std::vector<int>& delivered) {
    wnd.onMessage = [&delivered](UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg != WM_TEST_PAYLOAD) return false;
        std::unique_ptr<Counted> payload(reinterpret_cast<Counted*>(lParam));
        delivered.push_back(payload->value);
        return true;
    };
}

// How the window goes around the posts.
enum class Ending { GoneBeforePosting, ClosedByAQueuedClose, DestroyedWithThemQueued, Remote };

struct EndingCase {
    const char* name;
    Ending ending;
    bool accepted;  // what every post returns
};

const EndingCase kEndings[] = {
    {"window gone before posting", Ending::GoneBeforePosting, false},
    {"closed by a close queued among them", Ending::ClosedByAQueuedClose, true},
    {"destroyed with them queued", Ending::DestroyedWithThemQueued, true},
    {"window of another process", Ending::Remote, false},
};

class PostedWorkTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Posts count times through post, with the window ending as asked: a queued close comes
    // after the first half. Returns what each post returned.
    static std::vector<bool> PostWhileEnding(ProbeWnd& wnd, Ending ending, int count,
                                             const std::function<bool(HWND, int)>& post) {
        HWND target = wnd.GetHWND();
        std::vector<bool> accepted;
        auto postRange = [&](int from, int to) {
            for (int i = from; i < to; ++i) accepted.push_back(post(target, i));
        };
        switch (ending) {
            case Ending::GoneBeforePosting:
                wnd.SendMessage(WM_CLOSE);
                postRange(0, count);
                break;
            case Ending::ClosedByAQueuedClose:
                postRange(0, count / 2);
                wnd.Close();
                postRange(count / 2, count);
                break;
            case Ending::DestroyedWithThemQueued:
                postRange(0, count);
                wnd.SendMessage(WM_CLOSE);
                break;
            case Ending::Remote:
                // Nothing listens behind it; only the kind of handle matters.
                target = dui::WindowTable::AddRemote(QStringLiteral("/nonexistent/pellora-remote"));
                postRange(0, count);
                break;
        }
        return accepted;
    }

    // Lets queued events run for a while, so that a late second delivery or drop would show.
    static void Settle() {
        RunEventsFor(100);
    }
};

TEST_F(PostedWorkTest, APayloadThatDoesNotReachItsWindowIsFreedOnceAndNeverDelivered) {
    constexpr int kPosts = 4;
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        std::atomic<int> freed{0};
        std::vector<int> delivered;
        ProbeWnd wnd;
        ASSERT_NE(wnd.Create(nullptr, u"payloads", 0, 0), nullptr);
        TakePayloads(wnd, delivered);
        std::vector<bool> accepted = PostWhileEnding(
            wnd, c.ending, kPosts, [&](HWND hWnd, int i) { return PostCounted(hWnd, i, freed); });
        EXPECT_EQ(accepted, std::vector<bool>(kPosts, c.accepted));
        EXPECT_TRUE(WaitUntil([&] { return freed == kPosts; }));
        Settle();
        EXPECT_EQ(freed, kPosts);
        // Only what was queued before the close arrives, in order.
        const std::vector<int> before =
            c.ending == Ending::ClosedByAQueuedClose ? std::vector<int>{0, 1} : std::vector<int>();
        EXPECT_EQ(delivered, before);
    }
}

TEST_F(PostedWorkTest, PayloadsFromAWorkerWhileTheWindowGoesArriveInOrderOrAreFreed) {
    constexpr int kPosts = 3000;
    constexpr int kBeforeClose = 200;
    std::atomic<int> freed{0};
    std::vector<int> delivered;
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"payloads", 0, 0);
    ASSERT_NE(hWnd, nullptr);
    wnd.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg != WM_TEST_PAYLOAD) return false;
        std::unique_ptr<Counted> payload(reinterpret_cast<Counted*>(lParam));
        delivered.push_back(payload->value);
        // Destroyed at once, in the middle of the worker's stream.
        if (delivered.size() == kBeforeClose) wnd.SendMessage(WM_CLOSE);
        return true;
    };
    std::atomic<int> refused{0};
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) {
            if (!PostCounted(hWnd, i, freed)) ++refused;
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return freed == kPosts; }, 20000));
    worker.join();
    Settle();

    EXPECT_EQ(freed, kPosts);
    ASSERT_EQ(delivered.size(), static_cast<size_t>(kBeforeClose));
    for (int i = 0; i < kBeforeClose; ++i) ASSERT_EQ(delivered[i], i);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_LE(refused, kPosts - kBeforeClose);
}

TEST_F(PostedWorkTest, TasksRunOnTheUiThreadInOrderWithTheWindowsMessages) {
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"tasks", 0, 0);
    ASSERT_NE(hWnd, nullptr);
    std::vector<std::string> order;
    wnd.onMessage = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != WM_TEST_NUMBER) return false;
        order.push_back("message " + std::to_string(wParam));
        return true;
    };
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        PostMessage(hWnd, WM_TEST_NUMBER, 1, 0);
        posted = PostTask(hWnd, [&] { order.push_back(IsUiThread() ? "task" : "task elsewhere"); });
        PostMessage(hWnd, WM_TEST_NUMBER, 2, 0);
    });
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(WaitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"message 1", "task", "message 2"}));
}

TEST_F(PostedWorkTest, ATaskForAGoneWindowNeverRunsAndFreesWhatItHolds) {
    for (const EndingCase& c : kEndings) {
        SCOPED_TRACE(c.name);
        ProbeWnd wnd;
        ASSERT_NE(wnd.Create(nullptr, u"tasks", 0, 0), nullptr);
        bool ran = false;
        std::weak_ptr<int> held;
        std::vector<bool> accepted = PostWhileEnding(wnd, c.ending, 1, [&](HWND hWnd, int) {
            auto resource = std::make_shared<int>(7);
            held = resource;
            return PostTask(hWnd, [resource, &ran] { ran = *resource == 7; });
        });
        EXPECT_EQ(accepted, std::vector<bool>{c.accepted});
        // Refused tasks are freed before PostTask returns.
        if (!c.accepted) {
            EXPECT_TRUE(held.expired());
        }
        EXPECT_TRUE(WaitUntil([&] { return held.expired(); }));
        Settle();
        EXPECT_FALSE(ran);
    }
}

// In a process of its own: makes an application, queues a payload and a task for a window
// that stays, and ends the application. The exit code is 0 when both were freed by then.
int TearDownAQueueHoldingWork() {
    static int argc = 1;
    static char name[] = "DuiTest";
    static char* argv[] = {name, nullptr};
    std::atomic<int> freed{0};
    std::weak_ptr<int> held;
    {
        QApplication app(argc, argv);
        // Left alive on purpose: only the queue's end may free what it holds.
        auto* wnd = new ProbeWnd;
        HWND hWnd = wnd->Create(nullptr, u"teardown", 0, 0);
        auto resource = std::make_shared<int>(1);
        held = resource;
        bool posted = PostCounted(hWnd, 0, freed) && PostTask(hWnd, [resource] {});
        resource.reset();
        if (!posted || freed != 0 || held.expired()) return 2;
    }
    return freed == 1 && held.expired() ? 0 : 1;
}

TEST(PostedWorkTeardownTest, TheUiThreadsQueueTornDownFreesQueuedPayloadsAndTasks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(TearDownAQueueHoldingWork()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
