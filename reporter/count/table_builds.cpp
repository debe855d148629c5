#include "reporter/count/table_builds.h"

// The program table built alongside is the one that build_program_table would build from
// the same lines. Where that build would end the reporter (a full table, no memory), it is
// given up instead, so that build_program_table reads the log itself and ends the reporter
// at the same record.
void build_task_table(master_log_reader& log, task_table& tasks, program_table* programs,
                      bool with_facts) {
  if (!tasks.empty()) return;
  const bool programs_too = programs != nullptr && programs->empty();
  bool programs_fit = programs_too;
  read_runs(log, pass_needs{.facts = with_facts}, [&](const parsed_run& run) {
    tasks.add_run(run);
    if (programs_fit) programs_fit = programs->try_add_run(run);
  });
  tasks.sort();
  if (programs_fit) {
    programs->sort();
  } else if (programs_too) {
    programs->clear();
  }
}

void build_program_table(master_log_reader& log, program_table& programs, bool with_facts) {
  if (!programs.empty()) return;
  read_runs(log, pass_needs{.task_keys = false, .facts = with_facts},
            [&](const parsed_run& run) { programs.add_run(run); });
  programs.sort();
}
