#include "reporter/report/records_pass.h"

#include <string>

// The fields go out whole, as the line holds them, not cut as the reports keep them.
void write_records(master_log_reader& log, records_output& out) {
  log.open();
  std::string program;
  std::string arguments;
  while (log.read_run_record()) {
    const run_record& run = log.current();
    program.assign(log.whole_program_name());
    arguments.assign(log.whole_argument_string());
    out.record(run.start_reading, run.end_reading, run_time(run.elapsed), program.c_str(),
               arguments.c_str());
  }
  log.close();
  out.finish();
}
