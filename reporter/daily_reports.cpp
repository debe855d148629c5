#include <cstdint>
#include <cstdio>

#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/report_shares.h"
#include "reporter/report_text.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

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
};

// Each block is gathered and written whole before the pass reads on, so what stands on
// standard output when a later line turns out invalid is every block before it.
void print_day_heading(report_text& out, const open_day& open) {
  out.text("\nFor ")
      .field(format_date(day_number(open.month, open.day, open.year)).c_str())
      .text(":\n");
}

void print_day_closing(report_text& out, double total) {
  out.text("\ttotal usage: ").duration(total).text("\n\n");
  out.write();
}

// Every program that ran on the open day, in the order of the program table.
void print_program_block(const open_day& open) {
  report_text out;
  print_day_heading(out, open);
  double total = 0.0;
  for (int i = 0; i < program_count; ++i) total += program_table[i]->active_seconds;
  for (int i = 0; i < program_count; ++i) {
    const program_entry& entry = *program_table[i];
    if (entry.run_count == 0) continue;
    out.text("\t")
        .padded(entry.program_name, 8)
        .text(" was run ")
        .count(entry.run_count)
        .text(" time")
        .field(plural_suffix(entry.run_count))
        .text(" and was active for ")
        .duration(entry.active_seconds)
        .text(" (")
        .share(daily_share(entry.active_seconds, total))
        .text("%)\n");
  }
  print_day_closing(out, total);
}

// Every task of the open day, in the order of its first run that day.
void print_task_block(const open_day& open) {
  report_text out;
  print_day_heading(out, open);
  double total = 0.0;
  for (int i = 0; i < task_count; ++i) total += task_table[i]->active_seconds;
  for (int i = 0; i < task_count; ++i) {
    const task_entry& entry = *task_table[i];
    if (entry.run_count == 0) continue;
    out.text("\t")
        .padded(entry.program_name, 8)
        .text(" ")
        .field(entry.argument_string)
        .text("\n\twas run ")
        .count(entry.run_count)
        .text(" time")
        .field(plural_suffix(entry.run_count))
        .text(" and was active for ")
        .duration(entry.active_seconds)
        .text(" (")
        .share(daily_share(entry.active_seconds, total))
        .text("%)\n");
  }
  print_day_closing(out, total);
}

}  // namespace

void report_daily_programs() {
  std::fputs("Daily program usage:\n", stdout);
  build_program_table();
  open_master_log();
  clear_program_usage();
  open_day open;
  while (read_run_record()) {
    if (!open.none && !open.holds(current_run.start_reading)) {
      print_program_block(open);
      clear_program_usage();
    }
    program_entry& entry = *program_table[find_program_entry(current_run.program_name)];
    entry.run_count += 1;
    entry.active_seconds += current_run.elapsed;
    open.take(current_run.start_reading);
  }
  if (!open.none) print_program_block(open);
  close_master_log();
  std::fputc('\f', stdout);
}

void report_daily_tasks() {
  std::fputs("Daily task usage:\n", stdout);
  free_task_table();
  open_master_log();
  open_day open;
  while (read_run_record()) {
    if (!open.none && !open.holds(current_run.start_reading)) {
      print_task_block(open);
      free_task_table();
    }
    add_task_run();
    open.take(current_run.start_reading);
  }
  if (!open.none) print_task_block(open);
  close_master_log();
  std::fputc('\f', stdout);
}
