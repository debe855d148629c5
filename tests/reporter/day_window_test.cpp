/*
 * Feeds sequences of start days to a day_window and compares the blocks it completes, written as
 * text, with the blocks expected. Each case of the table goes through blocks_of, which calls place
 * for run after run and ends with finish or stop. Alongside the window it keeps arrays of its own,
 * indexed by slot, so that a run put into a wrong slot shows at once. Completed blocks are read
 * after each call on the window and before the run is noted, because the slot a block gives up may
 * be the one the run takes.
 */
#include "reporter/count/day_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reporter/count/calendar.h"

// The blocks that a sequence of runs' start days makes, each with the runs it holds, in the
// order they complete; and that every run goes to a held block in a slot of its own.

namespace {

// day_number takes the year as an offset from 1900, so 2026 goes in as 126 and 1899 as -1. The
// cases before 1900 rely on that negative offset.
std::uint32_t on(int year, int month, int day) {
  return day_number(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                    static_cast<std::int16_t>(year - 1900));
}
std::uint32_t march(int day) { return on(2026, 3, day); }

// Chooses the last call on the window: finish for at_the_end, stop for by_a_failure. The failure
// cases expect the block holding the last run to be missing.
enum class ending { at_the_end, by_a_failure };

// Each completed block as "date: run run ...", the runs numbered from 0.
std::vector<std::string> blocks_of(const std::vector<std::uint32_t>& days, ending end) {
  day_window window;
  std::array<std::string, day_window::most_held> runs_in_slot;
  // The braces set each flag to false; without them the first check of a slot would read an
  // indeterminate value.
  std::array<bool, day_window::most_held> slot_held{};
  std::vector<std::string> blocks;
  // Moves the blocks of the latest call from the slot arrays to the result. A block listed a
  // second time finds its slot no longer held and fails the check.
  const auto take_completed = [&] {
    for (const day_window::block& block : window.completed()) {
      const auto slot = static_cast<std::size_t>(block.slot);
      EXPECT_TRUE(slot_held[slot]) << "slot " << slot;
      blocks.push_back(format_date(block.day) + ":" + runs_in_slot[slot]);
      runs_in_slot[slot].clear();
      slot_held[slot] = false;
    }
  };
  for (std::size_t run = 0; run < days.size(); ++run) {
    const day_window::placement placed = window.place(days[run]);
    take_completed();
    // The slot indexes both arrays below, so a bad one ends the case here instead of reaching past
    // their ends.
    if (placed.slot < 0 || placed.slot >= day_window::most_held) {
      ADD_FAILURE() << "run " << run << " in slot " << placed.slot;
      return blocks;
    }
    const auto slot = static_cast<std::size_t>(placed.slot);
    // A new block takes a free slot; a run of a held block finds it in its slot.
    EXPECT_EQ(slot_held[slot], !placed.opened) << "run " << run;
    slot_held[slot] = true;
    runs_in_slot[slot] += " " + std::to_string(run);
  }
  if (end == ending::at_the_end) {
    window.finish();
  } else {
    window.stop();
  }
  take_completed();
  return blocks;
}

// A run's number is its place in days, which is what the expected texts list after the date.
struct window_case {
  const char* name;
  std::vector<std::uint32_t> days;
  ending end;
  std::vector<std::string> blocks;
};

// A date stays open while it is at most 7 days before the latest one: with 12 March seen, 5 March
// still joins its block and 4 March does not. Blocks complete in the order they were opened, not
// by date, so 12 March prints before 10 March when it came first.
TEST(day_window, each_date_is_one_block_within_the_window_and_older_dates_go_classic) {
  // In the case of 1, 2, 9, 1 and 9 March, run 2 leaves 2 March within reach (7 days) and 1 March
  // out of it (8 days). Run 3 is then too old, which ends the held blocks, so run 4 opens a second
  // block for 9 March.
  const std::vector<window_case> cases = {
      {"in date order",
       {march(12), march(12), march(13), march(14), march(14)},
       ending::at_the_end,
       {"12 March 2026: 0 1", "13 March 2026: 2", "14 March 2026: 3 4"}},
      {"a run of yesterday after today's",
       {march(12), march(13), march(13), march(12), march(13)},
       ending::at_the_end,
       {"12 March 2026: 0 3", "13 March 2026: 1 2 4"}},
      {"7 days back joins its date",
       {march(5), march(12), march(5)},
       ending::at_the_end,
       {"5 March 2026: 0 2", "12 March 2026: 1"}},
      {"8 days back is a block of its own",
       {march(4), march(12), march(4), march(4)},
       ending::at_the_end,
       {"4 March 2026: 0", "12 March 2026: 1", "4 March 2026: 2 3"}},
      {"a date first seen after a later one prints after it",
       {march(12), march(10), march(12), march(10)},
       ending::at_the_end,
       {"12 March 2026: 0 2", "10 March 2026: 1 3"}},
      {"a date leaves the window as later dates come",
       {march(1), march(2), march(9), march(1), march(9)},
       ending::at_the_end,
       {"1 March 2026: 0", "2 March 2026: 1", "9 March 2026: 2", "1 March 2026: 3",
        "9 March 2026: 4"}},
      {"a clock set back by years: the old dates by the classic rule, then the window again",
       {march(12), march(13), on(2016, 3, 12), on(2016, 3, 12), on(2016, 3, 13), on(2016, 3, 12),
        march(13), march(12), march(14)},
       ending::at_the_end,
       {"12 March 2026: 0", "13 March 2026: 1", "12 March 2016: 2 3", "13 March 2016: 4",
        "12 March 2016: 5", "13 March 2026: 6", "12 March 2026: 7", "14 March 2026: 8"}},
      {"a clock set forward by years and back",
       {march(12), on(2036, 3, 12), march(13)},
       ending::at_the_end,
       {"12 March 2026: 0", "12 March 2036: 1", "13 March 2026: 2"}},
      {"the days before 1900 come before 1900",
       {on(1900, 1, 1), on(1899, 12, 30), on(1900, 1, 1), on(1900, 1, 1)},
       ending::at_the_end,
       {"1 January 1900: 0 2 3", "30 December 1899: 1"}},
      {"a date comes back on every day of a week",
       {march(12), march(13), march(12), march(14), march(12), march(19), march(12), march(20),
        march(12)},
       ending::at_the_end,
       {"12 March 2026: 0 2 4 6", "13 March 2026: 1", "14 March 2026: 3", "19 March 2026: 5",
        "20 March 2026: 7", "12 March 2026: 8"}},
      // The first date holds back the dates before and after it that came later: fifteen
      // blocks at once.
      {"the most blocks held",
       {march(8), march(1), march(2), march(3), march(4), march(5), march(6), march(7), march(9),
        march(10), march(11), march(12), march(13), march(14), march(15), march(8), march(16)},
       ending::at_the_end,
       {"8 March 2026: 0 15", "1 March 2026: 1", "2 March 2026: 2", "3 March 2026: 3",
        "4 March 2026: 4", "5 March 2026: 5", "6 March 2026: 6", "7 March 2026: 7",
        "9 March 2026: 8", "10 March 2026: 9", "11 March 2026: 10", "12 March 2026: 11",
        "13 March 2026: 12", "14 March 2026: 13", "15 March 2026: 14", "16 March 2026: 16"}},
      {"no run", {}, ending::at_the_end, {}},
      {"a failure drops the last run's block",
       {march(5), march(6), march(6), march(7)},
       ending::by_a_failure,
       {"5 March 2026: 0", "6 March 2026: 1 2"}},
      {"a failure after a run of an earlier date drops that date",
       {march(12), march(13), march(12)},
       ending::by_a_failure,
       {"13 March 2026: 1"}},
      {"a failure in an older date's block",
       {march(12), march(1), march(1)},
       ending::by_a_failure,
       {"12 March 2026: 0"}},
      {"a failure before any run", {}, ending::by_a_failure, {}},
  };
  for (const window_case& c : cases) {
    EXPECT_EQ(blocks_of(c.days, c.end), c.blocks) << c.name;
  }
}

}  // namespace
