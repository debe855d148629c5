#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "reporter/output/html_page_builder.h"

// Recorded calls (html_recording) replayed on a thread of its own, so that the page is put
// together beside the thread that reads the log and hands out its days, rather than after
// it. The calls wait in a short queue; the thread that hands them waits while it is full.

/// A thread that replays the calls handed to it, in the order handed, into a page that no
/// other thread calls meanwhile.
class html_replay_thread {
 public:
  /// Starts the thread; throws std::system_error where none can be started.
  explicit html_replay_thread(html_page_builder& into);
  /// Stops the thread: calls not yet replayed are dropped.
  ~html_replay_thread();
  html_replay_thread(const html_replay_thread&) = delete;
  html_replay_thread& operator=(const html_replay_thread&) = delete;

  /// Takes `calls` to replay after those handed before, and leaves it empty for the next
  /// ones; waits while the queue is full. Throws what ended a replay before.
  void hand(std::string& calls);
  /// Waits until every call handed is replayed, and ends the thread; throws what ended a
  /// replay.
  void finish();

  /// The recorded calls handed at once, and the bytes past which no more are taken to wait.
  static constexpr std::size_t hand_bytes = 16 * 1024;
  static constexpr std::size_t most_waiting_bytes = 64 * 1024;

 private:
  void run();

  html_page_builder& into_;
  std::mutex mutex_;
  std::condition_variable work_;   // calls to replay, or the end
  std::condition_variable space_;  // room in the queue, or a failure
  std::deque<std::string> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool ending_ = false;    // nothing more is handed
  bool stopping_ = false;  // what waits is dropped
  std::exception_ptr failure_;
  std::thread thread_;  // last, so that it starts once the rest is made
};
