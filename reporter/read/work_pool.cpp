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
  {
    std::unique_lock<std::mutex> lock(mutex_);
    room_in_queue_.wait(lock, [this] { return jobs_.size() < queue_length_; });
    jobs_.push_back(std::move(job));
  }
  job_waiting_.notify_one();
  return done;
}

void work_pool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    job_waiting_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    std::packaged_task<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    room_in_queue_.notify_one();
    job();
    lock.lock();
  }
}
