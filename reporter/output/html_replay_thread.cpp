/*
 * Replays recorded calls into the page on a second thread, fed through a queue bounded by bytes.
 * mutex_ guards the queue, its byte count, the two end flags and failure_; hand waits on space_,
 * and run on work_. An exception from a replay ends run, and the next hand or finish throws it
 * again.
 */
#include "reporter/output/html_replay_thread.h"

#include <utility>

#include "reporter/output/html_recording.h"

html_replay_thread::html_replay_thread(html_page_builder& into)
    : into_(into), thread_([this] { run(); }) {}

html_replay_thread::~html_replay_thread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void html_replay_thread::hand(std::string& calls) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The bound is tested before the new bytes are added, so 65,000 waiting bytes still let 16,384
  // more in.
  space_.wait(lock, [this] { return waiting_bytes_ < most_waiting_bytes || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  waiting_bytes_ += calls.size();
  waiting_.push_back(std::move(calls));
  calls.clear();
  lock.unlock();
  work_.notify_one();
}

void html_replay_thread::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
}

void html_replay_thread::run() {
  std::string calls;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return !waiting_.empty() || ending_ || stopping_; });
      // With ending_ alone the queue is drained first; stopping_ leaves at once.
      if (stopping_ || waiting_.empty()) return;
      calls = std::move(waiting_.front());
      waiting_.pop_front();
      waiting_bytes_ -= calls.size();
    }
    space_.notify_one();
    try {
      replay_recording(calls, into_);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      waiting_.clear();
      space_.notify_one();
      return;
    }
  }
}
