/*
 * Prints two usage summaries to stdout, one entry per task or per program with its run count,
 * active time and share of the total. Each report builds its global table, takes the total from
 * it, gathers the entries in a report_text, writes them and then prints the closing lines.
 */
#include <cstdio>

#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/report_shares.h"
#include "reporter/report_text.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

namespace {

// The closing lines of both reports: the total, the first and last day, the form feed. A log
// without run records leaves first_day above last_day; both dates then print as day 0.
void print_overall_closing(double total) {
  // first_day starts at 0xffffffff and last_day at 0, so equal days mean a log of one day, not an
  // empty one.
  const bool no_run = first_day > last_day;
  std::fputs("\n\tTotal time ", stdout);
  print_duration(total);
  std::fputs("\n\tReport starts on ", stdout);
  print_date(no_run ? 0 : first_day);
  std::fputs(" and ends on ", stdout);
  print_date(no_run ? 0 : last_day);
  std::fputs("\n\n\f", stdout);
}

}  // namespace

void report_overall_tasks() {
  std::fputs("Total task usage:\n", stdout);
  build_task_table();
  // The total comes from the table just built, so the build must run first.
  const double total = task_table_seconds();
  report_text out;
  for (int i = 0; i < task_count; ++i) {
    const task_entry& entry = *task_table[i];
    out.text("\t")
        .field(entry.program_name)
        .text(" ")
        .field(entry.argument_string, 60)
        .text("\n\twas executed ")
        .times(entry.run_count)
        .text(" for ")
        .duration(entry.active_seconds)
        .text(", or ")
        .share(overall_share(entry.active_seconds, total))
        .text("% of total usage\n\n");
  }
  // The entries must go out before the closing lines, which are put on stdout directly.
  out.write();
  print_overall_closing(total);
}

void report_overall_programs() {
  std::fputs("Total program usage:\n", stdout);
  build_program_table();
  const double total = program_table_seconds();
  report_text out;
  for (int i = 0; i < program_count; ++i) {
    const program_entry& entry = *program_table[i];
    out.text("\t")
        .field(entry.program_name)
        .text(" twas executed ")
        .times(entry.run_count)
        .text(" for ")
        .duration(entry.active_seconds)
        .text(", or ")
        .share(overall_share(entry.active_seconds, total))
        .text("% of total usage\n");
  }
  out.write();
  print_overall_closing(total);
}
