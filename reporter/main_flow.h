#pragma once

#include <string>
#include <vector>

/// Runs the reporter with its whole command line (program path first): the banner, the
/// options, the log directory and the reports in their fixed order. Returns 0 when every
/// requested report has been printed and 1 after the usage text; failures throw
/// fatal_error, whose message goes to standard error.
int run_reporter(const std::vector<std::string>& command_line);
