/*
 * Tests the toolkit's message layer on ProbeWnd windows. It covers posting and sending from worker
 * threads, handles of closed windows, timers, modal loops and their return codes, and finding a
 * window by class from another process. Each test installs an onMessage handler that returns true
 * for the messages it takes and may set the result seen by SendMessage. ShowModal pumps messages
 * until a quit or close ends it, and Guard ensures a failing test still leaves that loop.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "dui/core/window_api.h"
#include "tests/dui/probe_wnd.h"
#include "tests/dui/test_app.h"

namespace {

// Private message numbers above WM_USER, used only by these tests.
constexpr UINT WM_TEST_DATA = WM_USER + 1;
constexpr UINT WM_TEST_DONE = WM_USER + 2;

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Ends a modal loop that would otherwise run forever when a test fails.
    void Guard(HWND hWnd) {
        // Posts WM_QUIT with code 99 after ten seconds, so a loop that returns 99 ran into this
        // timeout instead of its own end.
        QTimer::singleShot(10000, qApp, [hWnd] { PostMessage(hWnd, WM_QUIT, 99, 0); });
    }
};

TEST_F(WindowMessagesTest, MessagesPostedFromWorkersArriveInOrderOnTheUiThread) {
    ProbeWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, u"probe", 0, 0), nullptr);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::map<int, std::vector<int>> received;
    bool allOnUiThread = true;
    int done = 0;
    wnd.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (msg == WM_TEST_DATA) {
            // Every data message must be handled on the UI thread, whichever worker posted it.
            allOnUiThread = allOnUiThread && IsUiThread();
            // Values are grouped by worker, because order is only expected within one sender's
            // posts, not across threads.
            received[static_cast<int>(wParam)].push_back(static_cast<int>(lParam));
            return true;
        }
        // The loop ends with code 7 only after all four workers have posted done, which each does
        // after its 300 data messages.
        if (msg == WM_TEST_DONE && ++done == kThreads) PostQuitMessage(7);
        return msg == WM_TEST_DONE;
    };
    std::vector<std::thread> workers;
    HWND hWnd = wnd.GetHWND();
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([hWnd, t] {
            for (int i = 0; i < kPerThread; ++i) PostMessage(hWnd, WM_TEST_DATA, t, i);
            PostMessage(hWnd, WM_TEST_DONE, t, 0);
        });
    }
    Guard(hWnd);
    // Workers may start posting before the loop runs; their messages wait in the queue until
    // ShowModal pumps them.
    UINT code = wnd.ShowModal();
    for (auto& worker : workers) worker.join();

    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(allOnUiThread);
    ASSERT_EQ(received.size(), static_cast<size_t>(kThreads));
    for (const auto& [thread, values] : received) {
        ASSERT_EQ(values.size(), static_cast<size_t>(kPerThread)) << "thread " << thread;
        // Each worker's values must arrive as 0 through 299 in order.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(values[i], i) << "thread " << thread;
    }
}

TEST_F(WindowMessagesTest, SendMessageFromAWorkerWaitsForTheUiThreadsAnswer) {
    ProbeWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, u"probe", 0, 0), nullptr);
    wnd.onMessage = [](UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (msg != WM_TEST_DATA) return false;
        // Answers -1 if the handler ever runs off the UI thread, so 21 gives 42 only when it is
        // handled there.
        result = IsUiThread() ? static_cast<LRESULT>(wParam) * 2 : -1;
        return true;
    };
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> finished{false};
    HWND hWnd = wnd.GetHWND();
    std::thread worker([&] {
        // Blocks this worker until the UI thread answers, so WaitUntil on the main thread must let
        // that message be handled.
        answer = SendMessage(hWnd, WM_TEST_DATA, 21, 0);
        finished = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    // Sent from the UI thread itself, the same handler answers 5 with 10.
    EXPECT_EQ(SendMessage(hWnd, WM_TEST_DATA, 5, 0), 10);
}

TEST_F(WindowMessagesTest, MessagesToAGoneWindowAreRefused) {
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"probe", 0, 0);
    ASSERT_TRUE(IsWindow(hWnd));
    wnd.SendMessage(WM_CLOSE, 3, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(wnd.finalMessages, 1);
    // After the close, posting to the old handle fails and sending returns 0.
    EXPECT_FALSE(PostMessage(hWnd, WM_TEST_DATA, 0, 0));
    EXPECT_EQ(SendMessage(hWnd, WM_TEST_DATA, 0, 0), 0);
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST_DATA, 0, 0));
    // A later window never gets the old handle.
    ProbeWnd next;
    EXPECT_NE(next.Create(nullptr, u"next", 0, 0), hWnd);
}

TEST_F(WindowMessagesTest, TimerTicksUntilKilled) {
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"probe", 0, 0);
    int ticks = 0;
    int otherTicks = 0;
    wnd.onMessage = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != WM_TIMER) return false;
        // Timer 101 kills itself on its third tick.
        if (wParam == 101) {
            if (++ticks == 3) KillTimer(hWnd, 101);
        } else if (wParam == 7) {
            ++otherTicks;
        }
        return true;
    };
    // SetTimer returns the id it was given, 101.
    EXPECT_EQ(SetTimer(hWnd, 101, 10), 101u);
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
    // Another timer that ticks several times proves the killed one stayed quiet meanwhile.
    SetTimer(hWnd, 7, 10);
    EXPECT_TRUE(WaitUntil([&] { return otherTicks >= 5; }));
    EXPECT_EQ(ticks, 3);
    // Killing a timer that is already killed reports false.
    EXPECT_FALSE(KillTimer(hWnd, 101));
    EXPECT_TRUE(KillTimer(hWnd, 7));
}

TEST_F(WindowMessagesTest, ATimerNeverTicksBeforeItsTime) {
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"probe", 0, 0);
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    wnd.onMessage = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_TIMER) return false;
        ticks.push_back(clock.elapsed());
        return true;
    };
    clock.start();
    // Tick i, counting from 0, may come no earlier than 400*(i+1) ms: 400, 800, 1200.
    SetTimer(hWnd, 5, 400);
    ASSERT_TRUE(WaitUntil([&] { return ticks.size() >= 3; }));
    KillTimer(hWnd, 5);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i], 400 * static_cast<qint64>(i + 1)) << i;
}

TEST_F(WindowMessagesTest, ModalLoopEndsOnCloseWithItsCodeOrOnQuit) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        UINT expected;
        bool windowRemains;
    };
    // A close ends the loop with its wParam and destroys the window. A quit also ends it with its
    // wParam, but the window remains.
    const Case cases[] = {
        {"close", WM_CLOSE, 5, 5, false},
        {"quit", WM_QUIT, 9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWnd wnd;
        HWND hWnd = wnd.Create(nullptr, u"probe", 0, 0);
        Guard(hWnd);
        // Posted from a zero-delay timer, so it arrives once the modal loop is running.
        QTimer::singleShot(0, qApp, [hWnd, c] { PostMessage(hWnd, c.message, c.wParam, 0); });
        EXPECT_EQ(wnd.ShowModal(), c.expected);
        EXPECT_EQ(IsWindow(hWnd), c.windowRemains);
    }
}

TEST_F(WindowMessagesTest, AHandlerThatKeepsCloseKeepsTheWindow) {
    ProbeWnd wnd;
    HWND hWnd = wnd.Create(nullptr, u"probe", 0, 0);
    int closes = 0;
    wnd.onMessage = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        // Takes the first WM_CLOSE so the window stays; the second falls through and ends the
        // loop.
        if (msg == WM_CLOSE && ++closes == 1) return true;
        return false;
    };
    Guard(hWnd);
    QTimer::singleShot(0, qApp, [&] {
        wnd.Close(4);
        // The second close is queued from within the first's callback, so it comes after the first
        // has been handled.
        QTimer::singleShot(0, qApp, [&] { wnd.Close(6); });
    });
    // The loop returns the second close's 6, because the close carrying 4 was swallowed.
    EXPECT_EQ(wnd.ShowModal(), 6u);
    EXPECT_EQ(closes, 2);
}

TEST_F(WindowMessagesTest, AWindowFoundByClassInAnotherProcessGetsTheMessage) {
    // Created under a class name so that another process can find it with FindWindow.
    ProbeWnd wnd(u"Pellora Test Target");
    HWND hWnd = wnd.Create(nullptr, u"target", 0, 0);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(FindWindow(u"Pellora Test Target"), hWnd);
    EXPECT_EQ(FindWindow(u"Pellora Test Nobody"), nullptr);
    LPARAM seen = 0;
    wnd.onMessage = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg != WM_TEST_DATA) return false;
        seen = lParam;
        result = 1234;
        return true;
    };
    Guard(hWnd);
    QProcess sender;
    // The helper gets the class name, WM_TEST_DATA, 77 and WM_CLOSE. The test expects it to
    // deliver 77, print the answer 1234, and close the window so the loop ends with 0.
    sender.start(QStringLiteral(PELLORA_BIN_DIR "/DuiSendMessage"),
                 {QStringLiteral("Pellora Test Target"), QString::number(WM_TEST_DATA),
                  QStringLiteral("77"), QString::number(WM_CLOSE)});
    UINT code = wnd.ShowModal();
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    EXPECT_EQ(seen, 77);
    EXPECT_EQ(sender.readAllStandardOutput().trimmed(), QByteArray("1234"));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(FindWindow(u"Pellora Test Target"), nullptr);
}

}  // namespace
