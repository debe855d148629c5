#pragma once

#include <string>
#include <vector>

/// Runs the logger with its whole command line (program path first): prints what it has to
/// print on standard output and returns the exit code. Failures throw fatal_error, whose
/// message goes to standard output too.
int run_logger(const std::vector<std::string>& command_line);
