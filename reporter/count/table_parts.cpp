#include "reporter/count/table_parts.h"

#include <bit>

namespace {

// Sums the runs into parts, one for each key that `same` tells apart, found through slots
// of part numbers by the key's hash; the slots are twice as many as the runs, a power of 2.
template <typename key_hash, typename same_key>
void sum_parts(std::span<const parsed_run> runs, std::vector<table_parts::part>& parts,
               std::vector<std::int32_t>& slots, key_hash hash_of, same_key same) {
  parts.clear();
  const std::size_t slot_count = std::bit_ceil(2 * runs.size() + 2);
  slots.assign(slot_count, -1);
  const std::size_t mask = slot_count - 1;
  for (const parsed_run& run : runs) {
    std::size_t slot = hash_of(run) & mask;
    while (true) {
      const std::int32_t at = slots[slot];
      if (at < 0) {
        slots[slot] = static_cast<std::int32_t>(parts.size());
        parts.push_back({run.keys, &run, {}});
        parts.back().usage.add(run);
        break;
      }
      table_parts::part& found = parts[static_cast<std::size_t>(at)];
      if (same(found.keys, run.keys)) {
        found.usage.add(run);
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
}

}  // namespace

// The rooms' memory is taken here rather than grown by the threads that sum: memory that a
// thread's allocations leave behind serves that thread alone.
table_parts::table_parts(bool programs, std::size_t rooms) : programs_(programs) {
  constexpr std::size_t parts_kept = 2048;
  for (std::size_t i = 0; i < rooms; ++i) {
    rooms_.push_back(std::make_unique<chunk_parts>());
    rooms_.back()->tasks.reserve(parts_kept);
    if (programs_) rooms_.back()->programs.reserve(parts_kept);
    rooms_.back()->slots.reserve(2 * parts_kept);
    free_rooms_.push_back(rooms_.back().get());
  }
}

table_parts::result* table_parts::work(std::span<const parsed_run> runs) noexcept {
  chunk_parts* made = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_rooms_.empty()) return nullptr;
    made = free_rooms_.back();
    free_rooms_.pop_back();
  }
  try {
    // A parsed run's names are never longer than its keys hold: the keys tell tasks and
    // programs apart, as in the tables.
    sum_parts(
        runs, made->tasks, made->slots, [](const parsed_run& run) { return run.keys.task_hash; },
        [](const run_keys& a, const run_keys& b) { return a.task == b.task; });
    if (programs_) {
      sum_parts(
          runs, made->programs, made->slots,
          [](const parsed_run& run) { return run.keys.program_hash; },
          [](const run_keys& a, const run_keys& b) { return a.program() == b.program(); });
    }
    return made;
  } catch (...) {
    // Without memory for the sums the calling thread counts the runs itself.
    give_back(made);
    return nullptr;
  }
}

void table_parts::give_back(chunk_work::result* made) {
  if (made == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  free_rooms_.push_back(static_cast<chunk_parts*>(made));
}
