#include "reporter/count/table_builds.h"

#include <cstddef>
#include <optional>

#include "reporter/count/table_parts.h"
#include "reporter/read/run_batch.h"

// The program table built alongside is the one that build_program_table would build from
// the same lines. Where that build would end the reporter (a full table, no memory), it is
// given up instead, so that build_program_table reads the log itself and ends the reporter
// at the same record.
void build_task_table(master_log_reader& log, task_table& tasks, program_table* programs,
                      bool with_facts) {
  if (!tasks.empty()) return;
  const bool programs_too = programs != nullptr && programs->empty();
  bool programs_fit = programs_too;
  const auto add = [&](const parsed_run& run) {
    tasks.add_run(run);
    if (programs_fit) programs_fit = programs->try_add_run(run);
  };
  // On threads, the threads that parse the chunks sum their runs as well, and this thread
  // adds the sums; a chunk they did not sum has its runs added one by one.
  std::optional<table_parts> parts;
  if (log.reads_on_threads()) {
    parts.emplace(programs_too, log.chunks_at_once() + 2);
  }
  const pass_with_work pass(log, pass_needs{.facts = with_facts}, parts ? &*parts : nullptr);
  if (parts && log.pool() != nullptr) {
    run_batch batch;
    while (log.next(batch)) {
      auto* const sums = static_cast<table_parts::chunk_parts*>(batch.work_result());
      if (sums == nullptr) {
        visit_runs(batch, add);
        continue;
      }
      for (const table_parts::part& task : sums->tasks) {
        tasks.add_usage(task.keys, *task.first, task.usage);
      }
      for (std::size_t i = 0; programs_fit && i < sums->programs.size(); ++i) {
        const table_parts::part& program = sums->programs[i];
        programs_fit = programs->try_add_usage(program.keys, *program.first, program.usage);
      }
      parts->give_back(sums);
    }
  } else {
    log.each_run(add);
  }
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
