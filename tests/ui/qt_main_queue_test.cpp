/*
 * Tests QtMainQueue, which runs posted tasks on the Qt main thread. The tests cover immediate
 * tasks on a later loop turn in posting order, delayed tasks by due time and then posting order,
 * and tasks posted from another thread. They also cover rearming the timer for an earlier task and
 * dropping pending tasks when the queue is destroyed. spinUntil pumps the event loop until a
 * condition holds or a limit passes.
 */
#include "ui/qt/main_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <thread>
#include <vector>

#include "qt_test_app.h"

namespace orvane::ui::qt {
namespace {
using namespace std::chrono_literals;

class QtMainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApp(); }

    // Runs the event loop until `done` holds or `limit` passes; answers `done()`.
    template <class Pred>
    bool spinUntil(Pred done, std::chrono::milliseconds limit = 20s) {
        // Each pass waits up to 5 ms for events, so the loop blocks briefly instead of spinning.
        // done() is checked again at the end, so a timeout still reports the true final state.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limit.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return done();
    }
};

TEST_F(QtMainQueueTest, RunsImmediateTasksInPostingOrderOnTheNextTurn) {
    QtMainQueue queue;
    std::vector<int> order;
    // Task 1 posts task 3 while it runs. Task 2, with zero delay, was posted earlier, so it runs
    // before task 3.
    queue.async([&] {
        order.push_back(1);
        queue.async([&] { order.push_back(3); });
    });
    queue.asyncAfter(0ms, [&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "nothing runs inside async";
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(QtMainQueueTest, DelayedTasksRunInDueOrderThenPostingOrder) {
    QtMainQueue queue;
    std::vector<int> order;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAt = -1;
    queue.asyncAfter(60ms, [&] {
        order.push_back(4);
        ranAt = clock.elapsed();
    });
    queue.asyncAfter(20ms, [&] { order.push_back(2); });
    // Same due time as task 2, so posting order puts it after 2.
    queue.asyncAfter(20ms, [&] { order.push_back(3); });
    queue.async([&] { order.push_back(1); });
    // Only the three asyncAfter tasks count as delayed; the async task is not among them.
    EXPECT_EQ(queue.delayedCount(), 3u);
    ASSERT_TRUE(spinUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GE(ranAt, 60) << "a delayed task never runs early";
    EXPECT_EQ(queue.delayedCount(), 0u);
}

TEST_F(QtMainQueueTest, TasksFromOtherThreadsRunOnTheMainThreadInTheirOrder) {
    QtMainQueue queue;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<int> offMain{0};
    // The worker posts all 101 tasks and is joined before the loop runs. Each task must still run
    // on the main thread, in posting order, with the delayed one last.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            queue.async([&, i] {
                if (std::this_thread::get_id() != mainThread) ++offMain;
                order.push_back(i);
            });
        }
        // A delay set off the main thread arms the main thread's timer.
        queue.asyncAfter(15ms, [&] {
            if (std::this_thread::get_id() != mainThread) ++offMain;
            order.push_back(100);
        });
    });
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 101; }));
    EXPECT_EQ(offMain.load(), 0);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST_F(QtMainQueueTest, AnEarlierTaskPostedLaterRearmsTheTimer) {
    QtMainQueue queue;
    std::vector<int> order;
    // Armed for an hour first: the short tasks run only if posting them rearms the timer.
    queue.asyncAfter(std::chrono::hours(1), [&] { order.push_back(2); });
    // The 5 ms task is posted from inside a running delayed task, so the timer must be rearmed
    // then too.
    queue.asyncAfter(10ms, [&] {
        order.push_back(1);
        queue.asyncAfter(5ms, [&] { order.push_back(3); });
    });
    ASSERT_TRUE(spinUntil([&] { return order.size() == 2; }, 20s));
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    // The hour-long task is the one still counted as delayed.
    EXPECT_EQ(queue.delayedCount(), 1u) << "the later task still waits";
}

TEST_F(QtMainQueueTest, PendingTasksAreDroppedWithTheQueue) {
    bool ran = false;
    {
        QtMainQueue queue;
        // Both tasks are posted and the queue is destroyed before any event loop turn, so neither
        // gets a chance to run.
        queue.async([&] { ran = true; });
        queue.asyncAfter(5ms, [&] { ran = true; });
    }
    // A later queue's task due after both has run: the dropped ones would have run before it.
    QtMainQueue later;
    bool laterRan = false;
    later.asyncAfter(50ms, [&] { laterRan = true; });
    ASSERT_TRUE(spinUntil([&] { return laterRan; }, 20s));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvane::ui::qt
