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
class work_pool {
 public:
  /// A pool of `threads` threads (0: none) whose queue holds at most `queue_length` jobs
  /// (at least 1). Fewer threads start when the system gives no more.
  work_pool(int threads, std::size_t queue_length);
  ~work_pool();
  work_pool(const work_pool&) = delete;
  work_pool& operator=(const work_pool&) = delete;

  /// Hands a job to the threads, waiting while the queue is full; the job must not outlive
  /// what it uses before its future is ready. Without threads it runs here and now.
  std::future<void> submit(std::packaged_task<void()> job);

  /// The threads that do the jobs, 0 when the calling thread does them.
  int thread_count() const { return static_cast<int>(workers_.size()); }

 private:
  void work();

  const std::size_t queue_length_;
  std::mutex mutex_;
  std::condition_variable job_waiting_;
  std::condition_variable room_in_queue_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
