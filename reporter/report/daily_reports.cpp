#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "reporter/count/day_counting.h"
#include "reporter/count/days_on_threads.h"
#include "reporter/count/report_shares.h"
#include "reporter/count/table_builds.h"
#include "reporter/report/reports.h"

namespace {

// The usage of each program on the open day, by its position in the program table, and the
// positions that ran, so that a day block and the clearing after it visit those alone. Every
// other position holds 0 runs and no time.
class day_usage {
 public:
  day_usage()
      : runs_(std::make_unique<std::uint32_t[]>(program_table_size)),
        times_(std::make_unique<hundredths[]>(program_table_size)) {}

  void add(int position, std::int64_t elapsed) {
    const auto at = static_cast<std::size_t>(position);
    runs_[at] += 1;
    times_[at] += run_time(elapsed);
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  std::uint32_t runs(int position) const { return runs_[static_cast<std::size_t>(position)]; }
  hundredths time(int position) const { return times_[static_cast<std::size_t>(position)]; }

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
      times_[static_cast<std::size_t>(i)] = hundredths{};
    });
    words_.fill(0);
  }

  // A program that the table gained at `position` during the pass moves the positions from
  // there on, `count` of them now.
  void insert_at(int position, int count) {
    const auto at = static_cast<std::size_t>(position);
    const auto end = static_cast<std::size_t>(count);
    std::copy_backward(runs_.get() + at, runs_.get() + end - 1, runs_.get() + end);
    std::copy_backward(times_.get() + at, times_.get() + end - 1, times_.get() + end);
    runs_[at] = 0;
    times_[at] = hundredths{};
    words_.fill(0);
    for (std::size_t i = 0; i < end; ++i) {
      if (runs_[i] != 0) words_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::unique_ptr<std::uint32_t[]> runs_;
  std::unique_ptr<hundredths[]> times_;
  std::array<std::uint64_t, word_count> words_{};
};

// Every program that ran on the day, in the order of the program table.
void program_block(const open_day& day, const program_table& programs, const day_usage& usage,
                   report_output& out) {
  const std::uint32_t number = day.number();
  out.day_start(report_kind::daily_programs, number);
  hundredths total;
  usage.for_each([&](int i) { total += usage.time(i); });
  usage.for_each([&](int i) {
    out.entry(report_kind::daily_programs, {programs[i].program_name, nullptr, usage.runs(i),
                                            usage.time(i), daily_share(usage.time(i), total)});
  });
  out.day_end(report_kind::daily_programs, number, total);
}

// Every task of the day, in the order of its first run that day.
void task_block(const open_day& day, const task_table& tasks, report_output& out) {
  const std::uint32_t number = day.number();
  out.day_start(report_kind::daily_tasks, number);
  const hundredths total = tasks.total_time();
  for (int i = 0; i < tasks.size(); ++i) {
    const task_entry& entry = tasks[i];
    if (entry.run_count == 0) continue;
    out.entry(report_kind::daily_tasks, {entry.program_name, entry.argument_string, entry.run_count,
                                         entry.active_time, daily_share(entry.active_time, total)});
  }
  out.day_end(report_kind::daily_tasks, number, total);
}

// The daily task report's days: a task table emptied every day.
class task_days final : public day_counting {
 public:
  explicit task_days(task_table& tasks) : tasks_(tasks) {}

  std::unique_ptr<tally> make_tally() const override { return std::make_unique<task_tally>(); }
  bool count_day(tally& room, const open_day& day, const run_stretch* stretches,
                 std::size_t stretch_count, report_output& out) const override {
    task_table& tasks = static_cast<task_tally&>(room).tasks;
    tasks.clear();
    for_each_run(stretches, stretch_count, [&tasks](const parsed_run& run) {
      tasks.add_run(run);
      return true;
    });
    task_block(day, tasks, out);
    return true;
  }

  void start_alone() override { tasks_.clear(); }
  void add_alone(const parsed_run& run) override { tasks_.add_run(run); }
  void end_alone(const open_day& day, report_output& out) override { task_block(day, tasks_, out); }

 private:
  struct task_tally final : tally {
    task_table tasks;
  };
  task_table& tasks_;
};

// The daily program report's days: the usage of the programs of a table built before.
class program_days final : public day_counting {
 public:
  explicit program_days(program_table& programs) : programs_(programs) {}

  std::unique_ptr<tally> make_tally() const override { return std::make_unique<usage_tally>(); }
  bool count_day(tally& room, const open_day& day, const run_stretch* stretches,
                 std::size_t stretch_count, report_output& out) const override {
    day_usage& usage = static_cast<usage_tally&>(room).usage;
    const bool all_held =
        for_each_run(stretches, stretch_count, [this, &usage](const parsed_run& run) {
          const int position = programs_.find_held(run);
          if (position >= 0) usage.add(position, run.elapsed);
          return position >= 0;
        });
    if (!all_held) {
      usage.clear();
      return false;
    }
    program_block(day, programs_, usage, out);
    usage.clear();
    return true;
  }
  void prepare_days_apart() override { programs_.prepare_lookups(); }

  void start_alone() override {}
  void add_alone(const parsed_run& run) override {
    const int count_before = programs_.size();
    const int position = programs_.find_entry(run);
    if (programs_.size() != count_before) usage_.insert_at(position, programs_.size());
    usage_.add(position, run.elapsed);
  }
  void end_alone(const open_day& day, report_output& out) override {
    program_block(day, programs_, usage_, out);
    usage_.clear();
  }

 private:
  struct usage_tally final : tally {
    day_usage usage;
  };
  program_table& programs_;
  day_usage usage_;
};

}  // namespace

// Each day block goes to the output whole before the pass reads past the next day's first
// run, so what stands written when a later line turns out invalid is every block before it.
void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::daily_programs);
  build_program_table(log, programs);
  log.open();
  program_days days(programs);
  if (!count_days_on_threads(log, days, out)) {
    count_days_alone<master_log_reader::keys_needed::program>(log, days, out);
  }
  log.close();
  out.report_end(report_kind::daily_programs);
}

void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out) {
  out.report_start(report_kind::daily_tasks);
  tasks.clear();
  log.open();
  task_days days(tasks);
  if (!count_days_on_threads(log, days, out)) count_days_alone(log, days, out);
  log.close();
  out.report_end(report_kind::daily_tasks);
}
