#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "reporter/count/day_window.h"
#include "reporter/count/report_shares.h"
#include "reporter/count/table_builds.h"
#include "reporter/report/days_on_workers.h"
#include "reporter/report/reports.h"

namespace {

// The usage of each program on the open day, by its position in the program table, and the
// positions that ran, so that a day block and the clearing after it visit those alone. Every
// other position holds 0 runs and no time.
class day_usage {
 public:
  day_usage()
      : runs_(std::make_unique<std::uint32_t[]>(program_table_size)),
        times_(std::make_unique<hundredths[]>(program_table_size)),
        costs_(std::make_unique<run_costs[]>(program_table_size)) {}

  void add(int position, const parsed_run& run) {
    const auto at = static_cast<std::size_t>(position);
    runs_[at] += 1;
    times_[at] += run_time(run.elapsed);
    costs_[at].add(run.facts);
    words_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  std::uint32_t runs(int position) const { return runs_[static_cast<std::size_t>(position)]; }
  hundredths time(int position) const { return times_[static_cast<std::size_t>(position)]; }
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
      times_[static_cast<std::size_t>(i)] = hundredths{};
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
    std::copy_backward(times_.get() + at, times_.get() + end - 1, times_.get() + end);
    std::copy_backward(costs_.get() + at, costs_.get() + end - 1, costs_.get() + end);
    runs_[at] = 0;
    times_[at] = hundredths{};
    costs_[at] = run_costs{};
    words_.fill(0);
    for (std::size_t i = 0; i < end; ++i) {
      if (runs_[i] != 0) words_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::unique_ptr<std::uint32_t[]> runs_;
  std::unique_ptr<hundredths[]> times_;
  std::unique_ptr<run_costs[]> costs_;
  std::array<std::uint64_t, word_count> words_{};
};

// Every program that ran on the day, in the order of the program table.
void program_block(std::uint32_t number, const program_table& programs, const day_usage& usage,
                   report_output& out) {
  out.day_start(report_kind::daily_programs, number);
  hundredths total;
  usage.for_each([&](int i) { total += usage.time(i); });
  usage.for_each([&](int i) {
    out.entry(report_kind::daily_programs,
              {programs[i].program_name, nullptr, usage.runs(i), usage.time(i),
               daily_share(usage.time(i), total), usage.costs(i)});
  });
  out.day_end(report_kind::daily_programs, number, total);
}

// Every task of the day, in the order of its first run that day.
void task_block(std::uint32_t number, const task_table& tasks, report_output& out) {
  out.day_start(report_kind::daily_tasks, number);
  const hundredths total = tasks.total_time();
  for (int i = 0; i < tasks.size(); ++i) {
    const task_entry& entry = tasks[i];
    if (entry.run_count == 0) continue;
    out.entry(report_kind::daily_tasks,
              {entry.program_name, entry.argument_string, entry.run_count, entry.active_time,
               daily_share(entry.active_time, total), entry.costs});
  }
  out.day_end(report_kind::daily_tasks, number, total);
}

// The daily task report's days: a task table for each block, emptied when a block starts in
// it. The report's own table serves the first slot; the others are made when a block first
// starts in them, so that adding a run only looks its table up.
class task_days final : public day_counter {
 public:
  explicit task_days(task_table& tasks) { slots_[0] = &tasks; }

  std::unique_ptr<tally> make_tally() const override { return std::make_unique<task_tally>(); }
  bool count_apart(tally& room, std::uint32_t day, std::span<const parsed_run* const> runs,
                   report_output& out) const override {
    task_table& tasks = static_cast<task_tally&>(room).tasks;
    tasks.clear();
    for (const parsed_run* run : runs) tasks.add_run(*run);
    task_block(day, tasks, out);
    return true;
  }

  [[gnu::noinline]] void start_alone(int slot) override {
    task_table*& tasks = slots_[static_cast<std::size_t>(slot)];
    if (tasks == nullptr) {
      made_.push_back(std::make_unique<task_table>());
      tasks = made_.back().get();
    }
    tasks->clear();
  }
  void add_alone(int slot, const parsed_run& run) override {
    slots_[static_cast<std::size_t>(slot)]->add_run(run);
  }
  [[gnu::noinline]] void end_alone(int slot, std::uint32_t day, report_output& out) override {
    task_block(day, *slots_[static_cast<std::size_t>(slot)], out);
  }

 private:
  struct task_tally final : tally {
    task_table tasks;
  };

  std::array<task_table*, day_window::most_held> slots_{};
  std::vector<std::unique_ptr<task_table>> made_;
};

// The daily program report's days: the usage of the programs of a table built before, for
// each block in a slot of its own, made when a block first starts in it.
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

  // Clearing visits the programs that ran alone, none when the slot's last block ended.
  [[gnu::noinline]] void start_alone(int slot) override {
    std::unique_ptr<day_usage>& usage = slots_[static_cast<std::size_t>(slot)];
    if (usage == nullptr) usage = std::make_unique<day_usage>();
    usage->clear();
  }
  void add_alone(int slot, const parsed_run& run) override {
    day_usage& usage = *slots_[static_cast<std::size_t>(slot)];
    const int count_before = programs_.size();
    const int position = programs_.find_entry(run);
    if (programs_.size() != count_before) {
      for (const std::unique_ptr<day_usage>& other : slots_) {
        if (other != nullptr) other->insert_at(position, programs_.size());
      }
    }
    usage.add(position, run);
  }
  [[gnu::noinline]] void end_alone(int slot, std::uint32_t day, report_output& out) override {
    day_usage& usage = *slots_[static_cast<std::size_t>(slot)];
    program_block(day, programs_, usage, out);
    usage.clear();
  }

 private:
  struct usage_tally final : tally {
    day_usage usage;
  };

  program_table& programs_;
  std::array<std::unique_ptr<day_usage>, day_window::most_held> slots_;
};

}  // namespace

void report_daily_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::daily_programs);
  build_program_table(log, programs, out.shows_run_facts());
  if (log.any_run()) out.latest_day_known(report_kind::daily_programs, log.last_day());
  program_days days(programs);
  count_days(log, pass_needs{.task_keys = false, .facts = out.shows_run_facts()}, days, out);
  out.report_end(report_kind::daily_programs);
}

void report_daily_tasks(master_log_reader& log, task_table& tasks, report_output& out) {
  out.report_start(report_kind::daily_tasks);
  tasks.clear();
  // The overall task report, when it ran, read the same runs.
  if (log.any_run()) out.latest_day_known(report_kind::daily_tasks, log.last_day());
  task_days days(tasks);
  count_days(log, pass_needs{.facts = out.shows_run_facts()}, days, out);
  out.report_end(report_kind::daily_tasks);
}
