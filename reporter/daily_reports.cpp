#include <array>
#include <bit>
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
// The positions of the programs that ran on the open day, so that a day block and the
// clearing after it visit those entries alone. Every other entry holds 0 runs and 0.0
// seconds, which leave the day's total as it is, so the total is the same sum in table
// order. A program that the table gains during the pass moves the positions after it; the
// set is then read again from the run counts.
class day_programs {
 public:
  void add(int position) { words_[position / 64] |= std::uint64_t{1} << (position % 64); }

  // The positions in table order.
  template <typename Visit>
  void for_each(Visit visit) const {
    for (int w = 0; w < word_count; ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        visit(w * 64 + std::countr_zero(bits));
      }
    }
  }

  void clear_usage() {
    for_each([](int i) {
      program_table[i]->run_count = 0;
      program_table[i]->active_seconds = 0.0;
    });
    words_.fill(0);
  }

  void read_again() {
    words_.fill(0);
    for (int i = 0; i < program_count; ++i) {
      if (program_table[i]->run_count != 0) add(i);
    }
  }

 private:
  static constexpr int word_count = (program_table_size + 63) / 64;
  std::array<std::uint64_t, word_count> words_{};
};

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
void print_program_block(const open_day& open, const day_programs& ran) {
  report_text out;
  print_day_heading(out, open);
  double total = 0.0;
  ran.for_each([&total](int i) { total += program_table[i]->active_seconds; });
  ran.for_each([&out, total](int i) {
    const program_entry& entry = *program_table[i];
    out.text("\t")
        .padded(entry.program_name, 8)
        .text(" was run ")
        .times(entry.run_count)
        .text(" and was active for ")
        .duration(entry.active_seconds)
        .text(" (")
        .share(daily_share(entry.active_seconds, total))
        .text("%)\n");
  });
  print_day_closing(out, total);
}

// Every task of the open day, in the order of its first run that day.
void print_task_block(const open_day& open) {
  report_text out;
  print_day_heading(out, open);
  const double total = task_table_seconds();
  for (int i = 0; i < task_count; ++i) {
    const task_entry& entry = *task_table[i];
    if (entry.run_count == 0) continue;
    out.text("\t")
        .padded(entry.program_name, 8)
        .text(" ")
        .field(entry.argument_string)
        .text("\n\twas run ")
        .times(entry.run_count)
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
  day_programs ran;
  while (read_run_record()) {
    if (!open.none && !open.holds(current_run.start_reading)) {
      print_program_block(open, ran);
      ran.clear_usage();
    }
    const std::int16_t count_before = program_count;
    const int position = find_program_entry(current_run.program_name);
    if (program_count != count_before) ran.read_again();
    program_entry& entry = *program_table[position];
    entry.run_count += 1;
    entry.active_seconds += current_run.elapsed;
    ran.add(position);
    open.take(current_run.start_reading);
  }
  if (!open.none) print_program_block(open, ran);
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
