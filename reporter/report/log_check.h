#pragma once

#include <string>

#include "reporter/read/reading_settings.h"

/// Reads both logs to their ends and writes every line that is not a valid record to
/// standard output as "WEXO.UTG:LINE: reason" (or "SYSUSAGE.UTG:..."), then a summary line.
/// An "on" that another "on" follows is named as "SYSUSAGE.UTG:LINE: on without off (a
/// crash?)" and counted at the end of the system log's summary, apart from the invalid lines.
/// A log that cannot be opened gets the open-failure message on standard error, and the
/// other log is checked all the same. A system log that does not exist is "not present" and
/// no fault: a machine may have recorded no power event yet. Returns the exit code: 0 when
/// the logs are clean, 3 when a line is invalid, 2 when a log cannot be opened or read.
/// Changes no log. A log that
/// ends inside a line is read with the settings' pauses for the rest of it.
int check_logs(const std::string& master_log_path, const std::string& system_log_path,
               const reading_settings& settings);
