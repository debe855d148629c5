#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "reporter/count/report_shares.h"
#include "reporter/count/table_builds.h"
#include "reporter/report/reports.h"

namespace {

// The usage of each program on the open day, by its position in the program table, and the
// positions that ran, so that a day block and the clearing after it visit those alone. Every
// other position holds 0 runs and 0.0 seconds, which leave the day's total as it is, so the
// total is the same sum in table order.
class day_usage {
 public:
  day_usage()
      : runs_(std::make_unique<std::uint32_t[]>(program_table_size)),
        seconds_(std::make_unique<double[]>(program_table_size)) {}

  void add(int position, double elapsed) {
    const auto at = static_cast<std::size_t>(position);
    runs_[at] += 1;
    seconds_[at] += elapsed;
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  std::uint32_t runs(int position) const { return runs_[static_cast<std::size_t>(position)]; }
  double seconds(int position) const { return seconds_[static_cast<std::size_t>(position)]; }

  // The positions that ran, in table order.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (int w = 0; w < word_count; ++w) {
      for (std::uint64_t bits = words_[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
        visit(w * 64 + std::countr_zero(bits));
      }
    }
  }

  void clear() {
    for_each([this](int i) {
      runs_[static_cast<std::size_t>(i)] = 0;
      seconds_[static_cast<std::size_t>(i)] = 0.0;
    });
    words_.fill(0);
  }

  // A program that the table gained at `position` during the pass moves the positions from
  // there on, `count` of them now.
  void insert_at(int position, int count) {
    const auto at = static_cast<std::size_t>(position);
    const auto end = static_cast<std::size_t>(count);
    std::copy_backward(runs_.get() + at, runs_.get() + end - 1, runs_.get() + end);
    std::copy_backward(seconds_.get() + at, seconds_.get() + end - 1, seconds_.get() + end);
    runs_[at] = 0;
    seconds_[at] = 0.0;
    words_.fill(0);
    for (std::size_t i = 0; i < end; ++i) {
      if (runs_[i] != 0) words_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::unique_ptr<std::uint32_t[]> runs_;
  std::unique_ptr<double[]> seconds_;
  std::array<std::uint64_t, word_count> words_{};
};

// The date whose runs are being counted, as the start readings hold it: dates that differ
// in form are different days even where their day numbers agree.
struct open_day {
  bool none = true;  ///< no run read yet; a flag, since a damaged line may hold any day number
  logged_reading date;
  std::uint32_t number = 0;

  bool holds(const parsed_run& run) const {
    return run.start_reading.day == date.day && run.start_reading.month == date.month &&
           run.start_reading.year == date.year;
  }
  void take(const parsed_run& run) {
    none = false;
    date = run.start_reading;
    number = run.start_day;
  }
};

// Every program that ran on the day, in the order of the program table.
void program_block(std::uint32_t day, const program_table& programs, const day_usage& usage,
                   report_output& out) {
  out.day_start(report_kind::daily_programs, day);
  double total = 0.0;
  usage.for_each([&](int i) { total += usage.seconds(i); });
  usage.for_each([&](int i) {
    out.entry(report_kind::daily_programs,
              {programs[i].program_name, nullptr, usage.runs(i), usage.seconds(i),
               daily_share(usage.seconds(i), total)});
  });
  out.day_end(report_kind::daily_programs, day, total);
}

// Every task of the day, in the order of its first run that day.
void task_block(std::uint32_t day, const task_table& tasks, report_output& out) {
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

// One pass over the master log, each day counted run by run and its block written as soon as
// the next day's first run shows it complete, so that what stands written when a later line
// turns out invalid is every day before it.
template <typename add_run, typename end_day>
void count_days(master_log_reader& log, const pass_needs& needs, add_run&& add, end_day&& end) {
  open_day open;
  read_runs(log, needs, [&](const parsed_run& run) {
    if (open.none || !open.holds(run)) {
      if (!open.none) end(open.number);
      open.take(run);
    }
    add(run);
  });
  if (!open.none) end(open.number);
}

}  // namespace

// A program that the table does not hold yet gets its entry at its sorted place, and the
// day's usage moves with the positions after it.
void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::daily_programs);
  build_program_table(log, programs);
  day_usage usage;
  count_days(
      log, pass_needs{.task_keys = false},
      [&](const parsed_run& run) {
        const int count_before = programs.size();
        const int position = programs.find_entry(run);
        if (programs.size() != count_before) usage.insert_at(position, programs.size());
        usage.add(position, run.elapsed);
      },
      [&](std::uint32_t day) {
        program_block(day, programs, usage, out);
        usage.clear();
      });
  out.report_end(report_kind::daily_programs);
}

void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out) {
  out.report_start(report_kind::daily_tasks);
  tasks.clear();
  count_days(
      log, pass_needs{}, [&](const parsed_run& run) { tasks.add_run(run); },
      [&](std::uint32_t day) {
        task_block(day, tasks, out);
        tasks.clear();
      });
  out.report_end(report_kind::daily_tasks);
}
