#pragma once

#include "reporter/master_log_reader.h"
#include "reporter/records_output.h"

/// Hands every run record of the master log (within the reader's period) to the output, in
/// log order, with its fields whole. The reader must read on one thread.
void write_records(master_log_reader& log, records_output& out);
