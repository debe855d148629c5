#include "reporter/count/table_builds.h"

// The program table built alongside is the one that build_program_table would build from
// the same lines. Where that build would end the reporter (a full table, no memory), it is
// given up instead, so that build_program_table reads the log itself and ends the reporter
// at the same record.
void build_task_table(master_log_reader& log, task_table& tasks, program_table* programs) {
  if (!tasks.empty()) return;
  log.open();
  const bool programs_too = programs != nullptr && programs->empty();
  bool programs_fit = programs_too;
  // The runs are counted as the reader holds them, keys and all, without their fields copied.
  using keys_needed = master_log_reader::keys_needed;
  log.count_runs<keys_needed::task_and_program>([&](const parsed_run& run, const logged_reading&) {
    tasks.add_run(run);
    if (programs_fit) programs_fit = programs->try_add_run(run);
  });
  tasks.sort();
  if (programs_fit) {
    programs->sort();
  } else if (programs_too) {
    programs->clear();
  }
  log.close();
}

void build_program_table(master_log_reader& log, program_table& programs) {
  if (!programs.empty()) return;
  log.open();
  log.count_runs<master_log_reader::keys_needed::program>(
      [&](const parsed_run& run, const logged_reading&) { programs.add_run(run); });
  programs.sort();
  log.close();
}
