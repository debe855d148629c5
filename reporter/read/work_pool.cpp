#include "reporter/read/work_pool.h"

#include <system_error>
#include <utility>

work_pool::work_pool(int threads, std::size_t queue_length)
    : queue_length_(queue_length < 1 ? 1 : queue_length) {
  for (int i = 0; i < threads; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

// The jobs still queued are done before the threads stop, so that every future is ready.
work_pool::~work_pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  job_waiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::future<void> work_pool::submit(std::packaged_task<void()> job) {
  std::future<void> done = job.get_future();
  if (workers_.empty()) {
    job();
    return done;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // A queue this long waits for threads that are all busy, or that the system does not
  // run: its oldest job, which is wanted first, is done here instead of waited for.
  while (jobs_.size() >= queue_length_ || jobs_.size() >= workers_.size()) {
    run_oldest(lock);
    lock.lock();
  }
  jobs_.push_back(std::move(job));
  const bool wake = should_wake();
  if (wake) waking_ = true;
  lock.unlock();
  if (wake) job_waiting_.notify_one();
  return done;
}

bool work_pool::run_waiting_job() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return false;
  run_oldest(lock);
  return true;
}

void work_pool::run_oldest(std::unique_lock<std::mutex>& lock) {
  std::packaged_task<void()> oldest = std::move(jobs_.front());
  jobs_.pop_front();
  lock.unlock();
  oldest();
}

void work_pool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    while (jobs_.empty() && !stop_) {
      ++sleeping_;
      job_waiting_.wait(lock);
      --sleeping_;
      // Whichever thread woke, the one woken on purpose included, looks at the queue now.
      waking_ = false;
    }
    if (jobs_.empty()) return;
    std::packaged_task<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    const bool wake = should_wake();
    if (wake) waking_ = true;
    lock.unlock();
    if (wake) job_waiting_.notify_one();
    job();
    lock.lock();
  }
}
