#pragma once

#include "reporter/count/day_counting.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/report/report_output.h"

/// The rest of a pass over the opened master log with whole days counted on the reader's
/// threads: the calling thread reads the runs and gathers them into days, the threads count
/// the days and make their blocks, and the blocks are written in log order, each once
/// day_window shows that no later run falls in it. A day too long for the reader's chunks to
/// keep is counted alone. The blocks, the messages and the point at which a failure ends the
/// pass are those of count_days_alone: a block is written only when every block before it
/// is, and a failure of a day (a table that fills up) comes before a failure of a later line.
/// A day that needs the alone calls (count_day says so), or a run whose block is an earlier
/// day's (a date that falls back within the window, which a log in date order never has),
/// makes the pass read the log again from its start alone, writing only the blocks not yet
/// written.
///
/// False, with nothing read, when the log is read on the calling thread or `out` cannot make
/// its parts apart; count_days_alone then does the pass.
bool count_days_on_threads(master_log_reader& log, day_counting& days, report_output& out);
