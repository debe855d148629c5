#include "reporter/entry_index.h"

namespace {

// Twice the entries or more, as a power of two, keeps every probe sequence short.
std::size_t slot_count_for(std::size_t entries) {
  std::size_t count = 16;
  while (count < 2 * entries) count *= 2;
  return count;
}

}  // namespace

entry_index::entry_index(std::size_t entries)
    : mask_(slot_count_for(entries) - 1), slots_(slot_count_for(entries)) {
  used_.reserve(entries);
}

void entry_index::insert(std::uint32_t hash, std::int16_t position) {
  std::size_t slot = hash & mask_;
  while (slots_[slot].position >= 0) slot = (slot + 1) & mask_;
  slots_[slot].hash = hash;
  slots_[slot].position = position;
  used_.push_back(static_cast<std::uint32_t>(slot));
}

void entry_index::clear() {
  for (const std::uint32_t slot : used_) slots_[slot] = stored{};
  used_.clear();
}
