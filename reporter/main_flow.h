#pragma once

#include <string>
#include <vector>

/// Runs the reporter with its whole command line (program path first): the banner, the
/// options, the log directory and the reports in their fixed order, the records or the log
/// check. Returns the exit code: 0 when all asked for has been written (also after --help
/// and --version), 1 after the usage text or a bad date or format, and the log check's own
/// 0, 2 or 3; other failures throw fatal_error, whose message goes to standard error.
int run_reporter(const std::vector<std::string>& command_line);
