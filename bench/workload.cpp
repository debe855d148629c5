/*
 * Generates the days of a made-up log, one for each successful next_day(), in date order. The
 * constructor first draws the name pools and a fixed list of arguments for each program;
 * next_day() then spreads the runs over the days and picks their times, programs and arguments.
 * Everything draws from the one stream random_, so an added, dropped or reordered draw changes all
 * that follows it.
 */
#include "bench/workload.h"

#include <algorithm>
#include <cmath>

#include "bench/name_pools.h"
#include "common/epoch_seconds.h"

namespace {

constexpr std::size_t program_pool_size = 300;
constexpr std::size_t argument_pool_size = 400;
constexpr std::int64_t hundredths_per_second = 100;
constexpr std::int64_t hundredths_per_hour = 3600 * hundredths_per_second;
constexpr std::int64_t hundredths_per_day = 24 * hundredths_per_hour;

// A reading of the moment that lies the given hundredths after 1 January 1970, 00:00.
clock_reading reading_at(std::int64_t moment) {
  // The moment must not be negative, since / and % round towards zero. A rest of 4530725
  // hundredths becomes 12:35:07.25.
  const std::int64_t days = moment / hundredths_per_day;
  std::int64_t rest = moment % hundredths_per_day;
  const civil_date date = civil_from_days(days);
  clock_reading r;
  r.year = static_cast<std::uint16_t>(date.year);
  r.month = static_cast<std::uint8_t>(date.month);
  r.day = static_cast<std::uint8_t>(date.day);
  // Day 0 was a Thursday, which is 4 when Sunday is 0.
  r.day_of_week = static_cast<std::uint8_t>((days + 4) % 7);
  r.hours = static_cast<std::uint8_t>(rest / hundredths_per_hour);
  rest %= hundredths_per_hour;
  r.minutes = static_cast<std::uint8_t>(rest / (60 * hundredths_per_second));
  rest %= 60 * hundredths_per_second;
  r.seconds = static_cast<std::uint8_t>(rest / hundredths_per_second);
  r.hundredths = static_cast<std::uint8_t>(rest % hundredths_per_second);
  return r;
}

// A value between low and high, evenly spread on a logarithmic scale.
std::int64_t log_between(random_source& random, double low, double high) {
  // low must be above 0. Half way, at 0.5, lies the geometric mean: 4242 for 300 to 60000.
  return static_cast<std::int64_t>(low * std::pow(high / low, random.unit()));
}

}  // namespace

// The last day is always 31 December 2026; a day_total of 365 starts on 1 January 2026.
workload::workload(std::uint64_t run_count, std::uint64_t seed, std::int64_t day_total)
    : random_(seed),
      run_count_(run_count),
      program_choice_(program_pool_size, 1.1),
      first_day_(days_from_civil(2026, 12, 31) + 1 - day_total),
      day_total_(day_total) {
  program_names_ = make_program_names(random_, program_pool_size);
  argument_strings_ = make_argument_strings(random_, argument_pool_size);

  // The most used programs run with many different arguments, the rare ones with one or two,
  // which keeps the number of tasks in the low thousands at any log size.
  const zipf_table argument_choice(argument_strings_.size(), 0.9);
  for (std::size_t rank = 0; rank < program_names_.size(); ++rank) {
    // This gives 41 draws for the first program, 5 for the hundredth and 3 for the
    // three-hundredth. Draws may repeat an argument, which makes it more likely for that program.
    const auto count = static_cast<std::size_t>(1 + 40.0 / std::sqrt(rank + 1.0));
    std::vector<std::size_t> arguments;
    for (std::size_t i = 0; i < count; ++i) arguments.push_back(argument_choice.draw(random_));
    program_arguments_.push_back(arguments);
  }
}

const zipf_table& workload::table_of_size(std::size_t size) {
  auto found = tables_.find(size);
  if (found == tables_.end()) found = tables_.emplace(size, zipf_table(size, 1.0)).first;
  return found->second;
}

std::int64_t workload::draw_elapsed_hundredths() {
  const double kind = random_.unit();
  // The limits are cumulative: 45% take no time, 30% up to 3 seconds, 17% up to 10 minutes, 7.9%
  // up to 4 hours and 0.1% are negative.
  if (kind < 0.45) return 0;  // most commands end within a hundredth
  if (kind < 0.75) return random_.between(1, 300);
  if (kind < 0.92) return log_between(random_, 300, 600 * hundredths_per_second);
  if (kind < 0.999)
    return log_between(random_, 600 * hundredths_per_second, 4 * hundredths_per_hour);
  return -random_.between(1, hundredths_per_hour);  // the clock was set back during the run
}

bool workload::next_day(generated_day& day) {
  const auto total = static_cast<std::int64_t>(run_count_);
  while (next_day_index_ < day_total_) {
    const std::int64_t d = next_day_index_++;
    // The runs numbered begin to end - 1 fall on this day; with fewer runs than days, most
    // days have none.
    const std::int64_t begin = (d * total + day_total_ - 1) / day_total_;
    // Both bounds round up, and one day's end is the next day's begin, so each run falls on
    // exactly one day. With 3 runs over 7 days, days 0, 2 and 4 get one each.
    const std::int64_t end = ((d + 1) * total + day_total_ - 1) / day_total_;
    if (end == begin) continue;

    const std::int64_t midnight = (first_day_ + d) * hundredths_per_day;
    const std::int64_t on =
        midnight + 7 * hundredths_per_hour + random_.between(0, 3 * hundredths_per_hour);
    const std::int64_t length = random_.between(8 * hundredths_per_hour, 15 * hundredths_per_hour);
    const std::int64_t count = end - begin;

    day.runs.clear();
    std::int64_t last_end = on;
    for (std::int64_t j = 0; j < count; ++j) {
      generated_run run;
      // Run j starts within the j-th of count equal slices, so the starts come out in order
      // without sorting, though runs may overlap.
      const double place = (static_cast<double>(j) + random_.unit()) / static_cast<double>(count);
      const std::int64_t start = on + 30 * hundredths_per_second +
                                 static_cast<std::int64_t>(place * static_cast<double>(length));
      const std::int64_t finish = start + draw_elapsed_hundredths();
      run.start = reading_at(start);
      run.end = reading_at(finish);
      run.program = program_choice_.draw(random_);
      const std::vector<std::size_t>& choices = program_arguments_[run.program];
      // The draw picks a place in the program's own list, which holds the index into
      // argument_strings_.
      run.argument = choices[table_of_size(choices.size()).draw(random_)];
      day.runs.push_back(run);
      last_end = std::max(last_end, finish);
    }

    day.power_on = reading_at(on);
    day.rebooted = random_.chance(0.01);
    day.reboot = reading_at(on + length / 2);
    day.off_logged = !random_.chance(0.02);
    // The 60 seconds exceed the 30 added to each start, so no run starts or ends after the
    // power-off. At the latest this is about 05:02 the next morning, before the earliest power-on
    // at 07:00.
    day.power_off = reading_at(std::max(on + length, last_end) + 60 * hundredths_per_second);
    return true;
  }
  return false;
}
