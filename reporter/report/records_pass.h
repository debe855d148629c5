#pragma once

#include "reporter/output/records_output.h"
#include "reporter/read/master_log_reader.h"

/// Hands every run record of the master log (within the reader's period) to the output, in
/// log order, with its fields whole.
void write_records(master_log_reader& log, records_output& out);
