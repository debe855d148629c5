/*
 * Streams the log to the output one record at a time, closing the log before finishing the output.
 */
#include "reporter/records_pass.h"

void write_records(master_log_reader& log, records_output& out) {
  log.open();
  while (log.read_run_record()) {
    const run_record& run = log.current();
    out.record(run.start_reading, run.end_reading, run.elapsed, run.program_name,
               run.argument_string);
  }
  log.close();
  out.finish();
}
