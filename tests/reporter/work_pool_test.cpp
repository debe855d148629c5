#include "reporter/read/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The pool does every job once, on a worker or on the thread that hands the jobs out, and
// that thread never waits for a worker to make room: it does the waiting jobs itself.

namespace {

using namespace std::chrono_literals;

// Threads that arrive and wait until `expected` have arrived, or until a few seconds have
// passed; says whether all came.
class meeting {
 public:
  explicit meeting(int expected) : expected_(expected) {}
  bool arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    all_came_.notify_all();
    return all_came_.wait_for(lock, 5s, [this] { return arrived_ >= expected_; });
  }

 private:
  const int expected_;
  std::mutex mutex_;
  std::condition_variable all_came_;
  int arrived_ = 0;
};

TEST(work_pool, every_job_runs_once_on_any_count_of_threads_and_queue_length) {
  struct setting {
    int threads;
    std::size_t queue_length;
  };
  for (const setting s :
       {setting{0, 1}, setting{1, 1}, setting{2, 3}, setting{4, 18}, setting{7, 2}}) {
    SCOPED_TRACE(std::to_string(s.threads) + " threads, a queue of " +
                 std::to_string(s.queue_length));
    std::vector<std::atomic<int>> runs(2000);
    std::vector<std::future<void>> done;
    {
      work_pool pool(s.threads, s.queue_length);
      for (std::size_t i = 0; i < runs.size(); ++i) {
        done.push_back(pool.submit(std::packaged_task<void()>([&runs, i] { ++runs[i]; })));
        // The caller takes a hand now and then, as a daily pass does while it waits.
        if (i % 7 == 0) pool.run_waiting_job();
      }
      for (std::future<void>& job : done) job.wait();
      EXPECT_FALSE(pool.run_waiting_job());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "job " << i;
  }
}

// Jobs handed out at once reach every worker, though the caller woke only the first: four
// jobs that each wait for the other three finish only when four workers run them together.
TEST(work_pool, jobs_handed_out_together_wake_every_worker) {
  work_pool pool(4, 18);
  meeting all_four(4);
  std::atomic<int> met{0};
  std::vector<std::future<void>> done;
  for (int i = 0; i < 4; ++i) {
    done.push_back(pool.submit(std::packaged_task<void()>([&] {
      if (all_four.arrive_and_wait()) ++met;
    })));
  }
  for (std::future<void>& job : done) job.wait();
  EXPECT_EQ(met.load(), 4);
}

// Workers that do not finish (threads the system does not run) hold up nothing: the jobs
// handed out after theirs are done on the calling thread, in the order they came, once
// there is one waiting for every worker or the queue is full.
TEST(work_pool, the_caller_does_the_waiting_jobs_while_every_worker_is_busy) {
  struct setting {
    int threads;
    std::size_t queue_length;
  };
  for (const setting s : {setting{1, 1}, setting{3, 18}, setting{3, 2}}) {
    SCOPED_TRACE(std::to_string(s.threads) + " threads, a queue of " +
                 std::to_string(s.queue_length));
    work_pool pool(s.threads, s.queue_length);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::future<void>> held;
    std::vector<std::promise<void>> started(static_cast<std::size_t>(s.threads));
    // One at a time, each taken by a worker before the next is handed out.
    for (std::promise<void>& start : started) {
      std::future<void> running = start.get_future();
      held.push_back(pool.submit(std::packaged_task<void()>([&start, released] {
        start.set_value();
        released.wait();
      })));
      if (running.wait_for(5s) != std::future_status::ready) {
        release.set_value();
        FAIL() << "no worker took a job";
      }
    }

    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::future<void>> done;
    for (int i = 0; i < 6; ++i) {
      done.push_back(pool.submit(std::packaged_task<void()>([&order, caller, i] {
        EXPECT_EQ(std::this_thread::get_id(), caller) << "job " << i;
        order.push_back(i);
      })));
    }
    // No more wait than there are workers: the caller did the others as it handed them out,
    // and asks for the rest.
    EXPECT_GE(order.size(), 6 - static_cast<std::size_t>(s.threads));
    while (pool.run_waiting_job()) {
    }
    for (std::future<void>& job : done) {
      EXPECT_EQ(job.wait_for(0s), std::future_status::ready);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (std::future<void>& job : held) {
      EXPECT_EQ(job.wait_for(0s), std::future_status::timeout);
    }
    release.set_value();
  }
}

}  // namespace
