#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "reporter/count/report_shares.h"
#include "reporter/count/table_builds.h"
#include "reporter/report/days_on_workers.h"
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
        seconds_(std::make_unique<double[]>(program_table_size)),
        costs_(std::make_unique<run_costs[]>(program_table_size)) {}

  void add(int position, const parsed_run& run) {
    const auto at = static_cast<std::size_t>(position);
    runs_[at] += 1;
    seconds_[at] += run.elapsed;
    costs_[at].add(run.facts);
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  std::uint32_t runs(int position) const { return runs_[static_cast<std::size_t>(position)]; }
  double seconds(int position) const { return seconds_[static_cast<std::size_t>(position)]; }
  const run_costs& costs(int position) const { return costs_[static_cast<std::size_t>(position)]; }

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
      costs_[static_cast<std::size_t>(i)] = run_costs{};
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
    std::copy_backward(costs_.get() + at, costs_.get() + end - 1, costs_.get() + end);
    runs_[at] = 0;
    seconds_[at] = 0.0;
    costs_[at] = run_costs{};
    words_.fill(0);
    for (std::size_t i = 0; i < end; ++i) {
      if (runs_[i] != 0) words_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::unique_ptr<std::uint32_t[]> runs_;
  std::unique_ptr<double[]> seconds_;
  std::unique_ptr<run_costs[]> costs_;
  std::array<std::uint64_t, word_count> words_{};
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
               daily_share(usage.seconds(i), total), usage.costs(i)});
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
               daily_share(entry.active_seconds, total), entry.costs});
  }
  out.day_end(report_kind::daily_tasks, day, total);
}

// The daily task report's days: a task table emptied every day.
class task_days final : public day_counter {
 public:
  explicit task_days(task_table& tasks) : tasks_(tasks) {}

  std::unique_ptr<tally> make_tally() const override { return std::make_unique<task_tally>(); }
  bool count_apart(tally& room, std::uint32_t day, std::span<const parsed_run* const> runs,
                   report_output& out) const override {
    task_table& tasks = static_cast<task_tally&>(room).tasks;
    tasks.clear();
    for (const parsed_run* run : runs) tasks.add_run(*run);
    task_block(day, tasks, out);
    return true;
  }

  void add_alone(const parsed_run& run) override { tasks_.add_run(run); }
  void end_alone(std::uint32_t day, report_output& out) override {
    task_block(day, tasks_, out);
    tasks_.clear();
  }

 private:
  struct task_tally final : tally {
    task_table tasks;
  };
  task_table& tasks_;
};

// The daily program report's days: the usage of the programs of a table built before. A
// program that the table does not hold yet gets its entry at its sorted place, on the
// calling thread alone, and the day's usage moves with the positions after it.
class program_days final : public day_counter {
 public:
  explicit program_days(program_table& programs) : programs_(programs) {}

  std::unique_ptr<tally> make_tally() const override { return std::make_unique<usage_tally>(); }
  bool count_apart(tally& room, std::uint32_t day, std::span<const parsed_run* const> runs,
                   report_output& out) const override {
    day_usage& usage = static_cast<usage_tally&>(room).usage;
    usage.clear();
    for (const parsed_run* run : runs) {
      const int position = programs_.find_held(*run);
      if (position < 0) {
        usage.clear();
        return false;
      }
      usage.add(position, *run);
    }
    program_block(day, programs_, usage, out);
    usage.clear();
    return true;
  }
  void prepare_apart() override { programs_.prepare_lookups(); }

  void add_alone(const parsed_run& run) override {
    const int count_before = programs_.size();
    const int position = programs_.find_entry(run);
    if (programs_.size() != count_before) usage_.insert_at(position, programs_.size());
    usage_.add(position, run);
  }
  void end_alone(std::uint32_t day, report_output& out) override {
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

void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::daily_programs);
  build_program_table(log, programs, out.shows_run_facts());
  program_days days(programs);
  count_days(log, pass_needs{.task_keys = false, .facts = out.shows_run_facts()}, days, out);
  out.report_end(report_kind::daily_programs);
}

void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out) {
  out.report_start(report_kind::daily_tasks);
  tasks.clear();
  task_days days(tasks);
  count_days(log, pass_needs{.facts = out.shows_run_facts()}, days, out);
  out.report_end(report_kind::daily_tasks);
}
