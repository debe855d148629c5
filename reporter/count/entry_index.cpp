#include "reporter/count/entry_index.h"

namespace {

constexpr std::size_t fewest_slots = 16;

// Twice the entries or more, as a power of two.
std::size_t slot_count_for(std::size_t entries) {
  std::size_t count = fewest_slots;
  while (count < 2 * entries) count *= 2;
  return count;
}

}  // namespace

entry_index::entry_index(std::size_t entries) {
  slots_.reserve(slot_count_for(entries));
  entries_.reserve(entries);
  use_slots(fewest_slots);
}

// Resizing within the reserved room neither allocates nor fails.
void entry_index::use_slots(std::size_t count) {
  slots_.assign(count, stored{});
  mask_ = count - 1;
}

void entry_index::place(const stored& entry) {
  std::size_t slot = entry.hash & mask_;
  while (slots_[slot].position >= 0) slot = (slot + 1) & mask_;
  slots_[slot] = entry;
}

void entry_index::insert(std::uint32_t hash, std::int16_t position) {
  entries_.push_back(stored{hash, position});
  if (slots_.size() < 2 * entries_.size()) {
    use_slots(slots_.size() * 2);
    for (const stored& entry : entries_) place(entry);
  } else {
    place(entries_.back());
  }
}

// A table that is emptied is mostly filled again to about the same size (the daily task
// report does so every day), so the slots stay in proportion to what it held.
void entry_index::clear() {
  const std::size_t held = entries_.size();
  entries_.clear();
  use_slots(slot_count_for(held));
}
