#include <array>
#include <bit>
#include <cstdint>

#include "reporter/calendar.h"
#include "reporter/report_shares.h"
#include "reporter/reports.h"
#include "reporter/table_builds.h"

namespace {

// The date whose runs are being gathered, as the start readings hold it.
struct open_day {
  bool none = true;  // no run read yet; a flag, since a damaged line may hold any day number
  std::int16_t day = 0;
  std::int16_t month = 0;
  std::int16_t year = 0;

  bool holds(const logged_reading& reading) const {
    return reading.day == day && reading.month == month && reading.year == year;
  }
  void take(const logged_reading& reading) {
    none = false;
    day = reading.day;
    month = reading.month;
    year = reading.year;
  }
  std::uint32_t number() const { return day_number(month, day, year); }
};

// The positions of the programs that ran on the open day, so that a day block and the
// clearing after it visit those entries alone. Every other entry holds 0 runs and 0.0
// seconds, which leave the day's total as it is, so the total is the same sum in table
// order. A program that the table gains during the pass moves the positions after it; the
// set is then read again from the run counts.
class day_programs {
 public:
  void add(int position) {
    words_[static_cast<std::size_t>(position / 64)] |= std::uint64_t{1} << (position % 64);
  }

  // The positions in table order.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (int w = 0; w < word_count; ++w) {
      for (std::uint64_t bits = words_[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
        visit(w * 64 + std::countr_zero(bits));
      }
    }
  }

  void clear_usage(program_table& programs) {
    for_each([&programs](int i) {
      programs[i].run_count = 0;
      programs[i].active_seconds = 0.0;
    });
    words_.fill(0);
  }

  void read_again(const program_table& programs) {
    words_.fill(0);
    for (int i = 0; i < programs.size(); ++i) {
      if (programs[i].run_count != 0) add(i);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::array<std::uint64_t, word_count> words_{};
};

// Every program that ran on the open day, in the order of the program table.
void program_block(const open_day& open, const program_table& programs, const day_programs& ran,
                   report_output& out) {
  const std::uint32_t day = open.number();
  out.day_start(report_kind::daily_programs, day);
  double total = 0.0;
  ran.for_each([&](int i) { total += programs[i].active_seconds; });
  ran.for_each([&](int i) {
    const program_entry& entry = programs[i];
    out.entry(report_kind::daily_programs,
              {entry.program_name, nullptr, entry.run_count, entry.active_seconds,
               daily_share(entry.active_seconds, total)});
  });
  out.day_end(report_kind::daily_programs, day, total);
}

// Every task of the open day, in the order of its first run that day.
void task_block(const open_day& open, const task_table& tasks, report_output& out) {
  const std::uint32_t day = open.number();
  out.day_start(report_kind::daily_tasks, day);
  const double total = tasks.total_seconds();
  for (int i = 0; i < tasks.size(); ++i) {
    const task_entry& entry = tasks[i];
    if (entry.run_count == 0) continue;
    out.entry(report_kind::daily_tasks,
              {entry.program_name, entry.argument_string, entry.run_count, entry.active_seconds,
               daily_share(entry.active_seconds, total)});
  }
  out.day_end(report_kind::daily_tasks, day, total);
}

}  // namespace

// Each day block goes to the output whole before the pass reads on, so what stands written
// when a later line turns out invalid is every block before it.
void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::daily_programs);
  build_program_table(log, programs);
  log.open();
  programs.clear_usage();
  open_day open;
  day_programs ran;
  // The runs are counted as the reader holds them, keys and all, without their fields copied.
  while (log.read_run_record()) {
    const parsed_run& run = *log.parsed();
    const logged_reading& start = log.start_reading();
    if (!open.none && !open.holds(start)) {
      program_block(open, programs, ran, out);
      ran.clear_usage(programs);
    }
    const int count_before = programs.size();
    const int position = programs.find_entry(run);
    if (programs.size() != count_before) ran.read_again(programs);
    program_entry& entry = programs[position];
    entry.run_count += 1;
    entry.active_seconds += run.elapsed;
    ran.add(position);
    open.take(start);
  }
  if (!open.none) program_block(open, programs, ran, out);
  log.close();
  out.report_end(report_kind::daily_programs);
}

void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out) {
  out.report_start(report_kind::daily_tasks);
  tasks.clear();
  log.open();
  open_day open;
  while (log.read_run_record()) {
    const logged_reading& start = log.start_reading();
    if (!open.none && !open.holds(start)) {
      task_block(open, tasks, out);
      tasks.clear();
    }
    tasks.add_run(*log.parsed());
    open.take(start);
  }
  if (!open.none) task_block(open, tasks, out);
  log.close();
  out.report_end(report_kind::daily_tasks);
}
