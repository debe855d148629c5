#pragma once

#include <string>
#include <vector>

/// Runs the logger with its whole command line (program path first): prints the run report
/// on standard error (--help and --version on standard output) and returns the exit code.
/// Failures, the usage text among them, throw fatal_error, whose message goes to standard
/// error too.
int run_logger(const std::vector<std::string>& command_line);
