#include "reporter/count/report_shares.h"
#include "reporter/count/table_builds.h"
#include "reporter/report/reports.h"

void report_overall_tasks(master_log_reader& log, task_table& tasks, program_table* programs,
                          report_output& out) {
  out.report_start(report_kind::overall_tasks);
  build_task_table(log, tasks, programs, out.shows_run_facts());
  const hundredths total = tasks.total_time();
  for (int i = 0; i < tasks.size(); ++i) {
    const task_entry& entry = tasks[i];
    out.entry(report_kind::overall_tasks,
              {entry.program_name, entry.argument_string, entry.run_count, entry.active_time,
               overall_share(entry.active_time, total), entry.costs});
  }
  out.overall_end(report_kind::overall_tasks, total, log.any_run(), log.first_day(),
                  log.last_day());
}

void report_overall_programs(master_log_reader& log, program_table& programs, report_output& out) {
  out.report_start(report_kind::overall_programs);
  build_program_table(log, programs, out.shows_run_facts());
  const hundredths total = programs.total_time();
  for (int i = 0; i < programs.size(); ++i) {
    const program_entry& entry = programs[i];
    out.entry(report_kind::overall_programs,
              {entry.program_name, nullptr, entry.run_count, entry.active_time,
               overall_share(entry.active_time, total), entry.costs});
  }
  out.overall_end(report_kind::overall_programs, total, log.any_run(), log.first_day(),
                  log.last_day());
}
