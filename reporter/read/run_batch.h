#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "reporter/read/log_chunk.h"
#include "reporter/read/parsed_run.h"

/// Runs of the master log that follow one another, as the reader hands them out, and the
/// chunk they stand in: the runs, their fields included, stay valid until the batch is
/// dropped, on any thread. A batch is moved, never copied; an empty one holds nothing.
class run_batch {
 public:
  run_batch() = default;
  run_batch(chunk_ring& ring, log_chunk& chunk, std::uint32_t first_line)
      : ring_(&ring), chunk_(&chunk), first_line_(first_line) {}
  run_batch(run_batch&& other) noexcept { *this = std::move(other); }
  run_batch& operator=(run_batch&& other) noexcept {
    if (this != &other) {
      let_go();
      ring_ = std::exchange(other.ring_, nullptr);
      chunk_ = std::exchange(other.chunk_, nullptr);
      first_line_ = std::exchange(other.first_line_, 0);
    }
    return *this;
  }
  ~run_batch() { let_go(); }

  /// The runs that the period selects, in log order.
  std::span<const parsed_run> runs() const {
    return chunk_ == nullptr ? std::span<const parsed_run>{}
                             : std::span<const parsed_run>(chunk_->runs);
  }
  /// The line number of the first line that the batch's runs were read from, counted from 1
  /// at the opening of the log; the lines outside the period count too.
  std::uint32_t first_line() const { return first_line_; }
  /// What the pass's chunk work made of the batch's runs; null when it made nothing.
  chunk_work::result* work_result() const {
    return chunk_ == nullptr ? nullptr : chunk_->work_result;
  }
  /// The lines the batch was read from.
  std::uint32_t line_count() const { return chunk_ == nullptr ? 0 : chunk_->lines; }

 private:
  void let_go() {
    if (chunk_ != nullptr) ring_->give_back(chunk_);
    ring_ = nullptr;
    chunk_ = nullptr;
  }

  chunk_ring* ring_ = nullptr;
  log_chunk* chunk_ = nullptr;
  std::uint32_t first_line_ = 0;
};
