#include "reporter/report/records_pass.h"

#include <string>

// The fields go out whole, as the line holds them, not cut as the reports keep them.
void write_records(master_log_reader& log, records_output& out) {
  std::string program;
  std::string arguments;
  const pass_needs needs{.task_keys = false, .readings = true, .facts = true, .whole_fields = true};
  read_runs(log, needs, [&](const parsed_run& run) {
    program.assign(run.program_name, run.program_name_length);
    arguments.assign(run.argument_string, run.argument_length);
    out.record(run.start_reading, run.end_reading, run_time(run.elapsed), program.c_str(),
               arguments.c_str(), run.facts);
  });
  out.finish();
}
