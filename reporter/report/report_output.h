#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reporter/count/hundredths.h"
#include "reporter/count/run_costs.h"

/// The five reports, in the order in which they run.
enum class report_kind {
  overall_tasks,
  daily_tasks,
  overall_programs,
  daily_programs,
  system_usage
};

/// One line of a report's table: a task (program and arguments) or a program (no arguments).
struct report_entry {
  const char* program_name = nullptr;
  const char* argument_string = nullptr;  ///< null for a program entry
  std::uint32_t run_count = 0;
  hundredths time;
  double share = 0.0;  ///< percentage of the report's or the day's total, as the text prints it
  run_costs costs;     ///< of its runs that have facts, in a pass that read them
};

/// Where the reports put what they found. The reports compute; an output formats. The calls
/// for one report come in this order: report_start, then for the overall reports entries and
/// overall_end; for the daily ones day_start, entries and day_end for each day, then
/// report_end; for the system report system_day for each finished day and system_end.
/// Days are the reporter's day numbers (calendar.h: day_number, format_date, date_of_day).
class report_output {
 public:
  virtual ~report_output() = default;

  /// Before the report reads its log (the system report: once the log is open), so that a
  /// failure leaves the heading written.
  virtual void report_start(report_kind kind) = 0;
  virtual void entry(report_kind kind, const report_entry& entry) = 0;
  /// After the entries of an overall report or a day block that --top cut: the one row that
  /// sums the `left_out` entries not shown (its name is null). The text reports show none.
  virtual void other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) {
    (void)kind;
    (void)sum;
    (void)left_out;
  }

  /// The end of an overall report: its total, the first and last day of the runs it counted
  /// (`any_run` false: no run, and both days are meaningless).
  virtual void overall_end(report_kind kind, hundredths total, bool any_run,
                           std::uint32_t first_day, std::uint32_t last_day) = 0;

  /// Before a daily report's first day block, when an earlier pass over the same runs read
  /// them: the latest day that a block of the report has. An output that holds the latest
  /// days back may settle each block as it ends instead.
  virtual void latest_day_known(report_kind kind, std::uint32_t day) {
    (void)kind;
    (void)day;
  }

  /// A daily report's day block; its entries come between the two calls.
  virtual void day_start(report_kind kind, std::uint32_t day) = 0;
  virtual void day_end(report_kind kind, std::uint32_t day, hundredths total) = 0;
  /// After a daily report's last day.
  virtual void report_end(report_kind kind) = 0;

  /// A day of the system report, once the next day's interval shows it finished.
  virtual void system_day(std::uint32_t day, hundredths on_time) = 0;
  /// The end of the system report: the last day (`day_opened` false: no interval was
  /// counted, day and time are 0) and the total of all days.
  virtual void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                          hundredths total) = 0;

  /// Whether the output shows the runs' facts (report_entry::costs), so that the reports'
  /// passes read them; the text reports do not, and pay nothing for them.
  virtual bool shows_run_facts() const { return false; }

  /// After the last report; an output that gathers writes here.
  virtual void finish() {}
  /// When a failure ends the reports, before it is told: an output that works on a thread
  /// of its own finishes what it was handed and throws the failure that ended that work, as
  /// the same calls made on one thread would have ended the run before this failure.
  virtual void settle_before_failure() {}

  /// An output of the same form that appends what it is handed to `into` instead of writing
  /// it, so that a part of the reports (a daily report's day blocks, or a whole report) can be
  /// made apart, on another thread, and written later in its place by write_made_apart; null
  /// when this output's parts cannot stand apart (it gathers, or puts something between
  /// them).
  virtual std::unique_ptr<report_output> output_apart(std::string& into) const {
    (void)into;
    return nullptr;
  }
  /// Writes what an output_apart made where the next part goes. Called from any thread, while
  /// no other call to this output is under way.
  virtual void write_made_apart(std::string_view text) { (void)text; }
};
