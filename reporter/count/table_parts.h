#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "reporter/count/tables.h"
#include "reporter/read/chunk_work.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/run_keys.h"

/// What the task table's pass counts on the reader's threads: each chunk's runs summed per
/// task and, when asked, per program, in the order of each one's first run in the chunk. The
/// calling thread then adds a chunk's tasks and programs to the tables in log order, rather
/// than its runs, and the tables come out as adding the runs one by one makes them: the same
/// entries in the same order, with the names of their first runs, and the same limits met at
/// the same task or program.
class table_parts final : public chunk_work {
 public:
  /// The usage of one task or program in a chunk, its first run there, and that run's keys,
  /// kept here so that adding the part reads the part alone until an entry is made for it.
  struct part {
    run_keys keys;
    const parsed_run* first;
    usage_sum usage;
  };
  /// A chunk's sums, tasks and programs each in the order of their first runs.
  struct chunk_parts final : chunk_work::result {
    std::vector<part> tasks;
    std::vector<part> programs;
    std::vector<std::int32_t> slots;  ///< the parts by key hash while they are counted
  };

  /// Sums tasks, and programs too when `programs`; with room for the sums of `rooms` chunks
  /// at once. A chunk parsed while every room is taken is left to the calling thread.
  table_parts(bool programs, std::size_t rooms);

  result* work(std::span<const parsed_run> runs) noexcept override;

  /// The chunk's sums are added to the tables: its room is free again.
  void give_back(chunk_work::result* made);

 private:
  const bool programs_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<chunk_parts>> rooms_;
  std::vector<chunk_parts*> free_rooms_;
};
