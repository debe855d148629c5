#include <cstdio>

#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/report_shares.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

namespace {

// The closing lines of both reports: the total, the first and last day, the form feed. A log
// without run records leaves first_day above last_day; both dates then print as day 0.
void print_overall_closing(double total) {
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
  double total = 0.0;
  for (int i = 0; i < task_count; ++i) total += task_table[i]->active_seconds;
  for (int i = 0; i < task_count; ++i) {
    const task_entry& entry = *task_table[i];
    std::printf("\t%s %.60s\n\twas executed %lu time%s for ", entry.program_name,
                entry.argument_string, static_cast<unsigned long>(entry.run_count),
                plural_suffix(entry.run_count));
    print_duration(entry.active_seconds);
    std::printf(", or %.3f%% of total usage\n\n", overall_share(entry.active_seconds, total));
  }
  print_overall_closing(total);
}

void report_overall_programs() {
  std::fputs("Total program usage:\n", stdout);
  build_program_table();
  double total = 0.0;
  for (int i = 0; i < program_count; ++i) total += program_table[i]->active_seconds;
  for (int i = 0; i < program_count; ++i) {
    const program_entry& entry = *program_table[i];
    std::printf("\t%s twas executed %lu time%s for ", entry.program_name,
                static_cast<unsigned long>(entry.run_count), plural_suffix(entry.run_count));
    print_duration(entry.active_seconds);
    std::printf(", or %.3f%% of total usage\n", overall_share(entry.active_seconds, total));
  }
  print_overall_closing(total);
}
