#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

/// Threads that do jobs handed to them in the order they come, from a queue of bounded
/// length. Each job's future tells its caller when it is done; the caller takes the futures
/// in the order it likes. A pool of no threads does every job at once on the calling thread,
/// with the same code. Threads without a job sleep; nothing spins.
///
/// The thread that hands out the jobs does some of them itself rather than wait: the oldest
/// one waiting when the queue is full, or when every thread has one waiting already, and any
/// that it asks for with run_waiting_job. A sleeping thread is woken for a job only when no
/// other is being woken, and each thread that takes a job wakes the next while jobs wait, so
/// that the wake-ups cost the threads rather than the one that hands out the jobs.
class work_pool {
 public:
  /// A pool of `threads` threads (0: none) whose queue holds at most `queue_length` jobs
  /// (at least 1). Fewer threads start when the system gives no more.
  work_pool(int threads, std::size_t queue_length);
  ~work_pool();
  work_pool(const work_pool&) = delete;
  work_pool& operator=(const work_pool&) = delete;

  /// Hands a job to the threads; the job must not outlive what it uses before its future is
  /// ready. Without threads it runs here and now.
  std::future<void> submit(std::packaged_task<void()> job);

  /// Does the oldest job that no thread has taken yet here and now; false when none waits.
  bool run_waiting_job();

  /// The threads that do the jobs, 0 when the calling thread does them.
  int thread_count() const { return static_cast<int>(workers_.size()); }

 private:
  void work();
  // Takes the oldest job waiting out of the queue and does it, the lock let go meanwhile;
  // returns with the lock let go.
  void run_oldest(std::unique_lock<std::mutex>& lock);
  // Under the mutex: a sleeping thread is to be woken for the jobs waiting, when none is
  // being woken already.
  bool should_wake() const { return !jobs_.empty() && sleeping_ > 0 && !waking_; }

  const std::size_t queue_length_;
  std::mutex mutex_;
  std::condition_variable job_waiting_;
  std::deque<std::packaged_task<void()>> jobs_;
  int sleeping_ = 0;     ///< threads waiting for a job
  bool waking_ = false;  ///< one of them is woken and has not looked at the queue yet
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
