#include "core/parallel_threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/processors.h"

namespace parallel_threads_test {

// Threads of this process that stay runnable until stopped, as other programs' work would.
class BusyThreads {
  public:
    // Returns once every thread spins: a thread still being started is not yet runnable, and
    // the processors would look idle to a count taken at once.
    explicit BusyThreads(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                running_.fetch_add(1);
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        while (running_.load() < count)
            std::this_thread::yield();
    }
    ~BusyThreads() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
};

TEST(ParallelThreads, AtLeastOneAndNoMoreThanOpenMPAllows) {
    const int most = omp_get_max_threads();
    const int threads = idleProcessorThreads();
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, most);
    EXPECT_GE(plat::runnableThreadCount(), 1);  // the asking thread itself
}

// Every processor kept busy by other work leaves one thread for ours, never more.
TEST(ParallelThreads, ABusyMachineGetsOneThread) {
    const BusyThreads load(plat::usableProcessorCount());
    EXPECT_EQ(idleProcessorThreads(), 1);
}

// A count the user chose stays as it is.
TEST(ParallelThreads, TheUsersThreadCountIsKept) {
    const int before = omp_get_max_threads();
    const char* saved = std::getenv("OMP_NUM_THREADS");
    const std::string restore = saved != nullptr ? saved : "";
    ASSERT_EQ(setenv("OMP_NUM_THREADS", "3", 1), 0);
    omp_set_num_threads(3);
    {
        const BusyThreads load(plat::usableProcessorCount());
        EXPECT_EQ(fitThreadsToIdleProcessors(), 3);
    }
    EXPECT_EQ(omp_get_max_threads(), 3);
    if (saved != nullptr) {
        setenv("OMP_NUM_THREADS", restore.c_str(), 1);
    } else {
        unsetenv("OMP_NUM_THREADS");
    }
    omp_set_num_threads(before);
}

// The idle processors from the system's figures: the busier of the moment and the last minute
// counts, less what this process's own threads may have added to the minute's average.
TEST(ParallelThreads, IdleThreadsFollowTheBusierOfNowAndTheLastMinute) {
    struct Case {
        int runnable;
        double load;
        int expected;
    };
    const Case cases[] = {
        {1, 0.2, 8},   // quiet
        {9, 0.0, 1},   // every processor busy now
        {5, 1.0, 4},   // four busy now
        {3, 26.0, 1},  // a quiet moment on a machine busy all minute
        {1, 8.5, 8},   // the minute's load was our own eight threads
        {1, 12.0, 4},  // four more than ours
        {0, 0.0, 8},   // the system says nothing
        {0, 30.0, 1},  // only the average is known
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idleThreadsFrom(8, c.runnable, c.load, 8, 8), c.expected)
            << c.runnable << " runnable, load " << c.load;
    }
    EXPECT_EQ(idleThreadsFrom(8, 1, 0.0, 8, 4), 4) << "no more than OpenMP allows";
    EXPECT_EQ(idleThreadsFrom(8, 1, 0.0, 8, 0), 1) << "at least one";
}

// Work split into items: never more threads than items, one for a single item, and on a busy
// machine one however many items there are.
TEST(ParallelThreads, ThreadsForItemsFollowTheItemsAndTheIdleProcessors) {
    const int most = omp_get_max_threads();
    for (const int items : {-1, 0, 1, 2, 3, 1000}) {
        const int threads = threadsForItems(items);
        EXPECT_GE(threads, 1) << items;
        EXPECT_LE(threads, std::max(1, std::min(items, most))) << items;
    }
    const BusyThreads load(plat::usableProcessorCount());
    EXPECT_EQ(threadsForItems(1000), 1);
}

// The user's count holds for items however busy the machine, still bounded by the items.
TEST(ParallelThreads, ThreadsForItemsKeepTheUsersCount) {
    const int before = omp_get_max_threads();
    const char* saved = std::getenv("OMP_NUM_THREADS");
    const std::string restore = saved != nullptr ? saved : "";
    ASSERT_EQ(setenv("OMP_NUM_THREADS", "3", 1), 0);
    omp_set_num_threads(3);
    {
        const BusyThreads load(plat::usableProcessorCount());
        EXPECT_EQ(threadsForItems(1000), 3);
        EXPECT_EQ(threadsForItems(2), 2);
    }
    if (saved != nullptr) {
        setenv("OMP_NUM_THREADS", restore.c_str(), 1);
    } else {
        unsetenv("OMP_NUM_THREADS");
    }
    omp_set_num_threads(before);
}

}  // namespace parallel_threads_test
