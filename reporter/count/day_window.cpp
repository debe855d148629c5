#include "reporter/count/day_window.h"

day_window::placement day_window::place(std::uint32_t number) {
  completed_count_ = 0;
  const std::int64_t day = static_cast<std::int32_t>(number);
  if (last_ >= 0 && held_[last_].day == day) return {held_[last_].place.slot, false};

  if (!any_ || day > latest_) latest_ = day;
  any_ = true;
  const std::int64_t window_start = latest_ - window_days;
  const bool older = day < window_start;
  // A block is complete once its day has left the window, and a block of an older day as
  // soon as a run of another day comes; so is every block before a run of an older day,
  // since that run's block prints after them. Only the first held blocks can print.
  while (held_count_ > 0 && (older || held_[0].older || held_[0].day < window_start)) {
    complete_first();
  }
  if (!older) {
    for (int i = 0; i < held_count_; ++i) {
      if (held_[i].day == day) {
        last_ = i;
        return {held_[i].place.slot, false};
      }
    }
  }
  // The held days lie within window_days of the first one's, each once, so there is room;
  // were there none, the first block would print early rather than memory grow.
  if (held_count_ == most_held) complete_first();
  const int slot = free_slot();
  slot_used_[slot] = true;
  held_[held_count_] = {day, {number, slot}, older};
  last_ = held_count_++;
  return {slot, true};
}

void day_window::finish() {
  completed_count_ = 0;
  while (held_count_ > 0) complete_first();
}

void day_window::stop() {
  completed_count_ = 0;
  if (last_ >= 0) remove(last_);
  while (held_count_ > 0) complete_first();
}

void day_window::complete_first() {
  completed_[completed_count_++] = held_[0].place;
  remove(0);
}

void day_window::remove(int position) {
  slot_used_[held_[position].place.slot] = false;
  for (int i = position + 1; i < held_count_; ++i) held_[i - 1] = held_[i];
  --held_count_;
  if (last_ == position) {
    last_ = -1;
  } else if (last_ > position) {
    --last_;
  }
}

int day_window::free_slot() const {
  int slot = 0;
  while (slot_used_[slot]) ++slot;
  return slot;
}
