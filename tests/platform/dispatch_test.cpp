/*
 * Tests ManualMainQueue, whose clock moves only through advance and whose tasks run only when
 * runPending or advance pumps them. Both calls return how many tasks ran.
 */
#include "platform/dispatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane::platform {
namespace {
using namespace std::chrono_literals;

TEST(ManualMainQueue, RunsInTimeOrderAndOnlyWhenDue) {
    ManualMainQueue queue;
    std::vector<int> order;
    queue.asyncAfter(8000ms, [&] { order.push_back(3); });
    queue.async([&] { order.push_back(1); });
    queue.asyncAfter(10ms, [&] { order.push_back(2); });
    // At time 0 only the immediate task is due. advance(7999ms) then runs the 10ms task, and the
    // 8000ms task runs after one more millisecond.
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.advance(7999ms), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    queue.advance(1ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.now(), 8000ms);
}

TEST(ManualMainQueue, TasksEnqueuedByTasksOrOtherThreadsRunInTheSamePump) {
    ManualMainQueue queue;
    int ran = 0;
    // A task posted from another thread and the task it posts itself both run in a single
    // runPending, which returns 2.
    std::thread worker([&] { queue.async([&] { ++ran; queue.async([&] { ++ran; }); }); });
    worker.join();
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace orvane::platform
