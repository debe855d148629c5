#pragma once

#include <string>

/// Every message of an error that ends the logger starts with this, the message following on
/// its line.
inline constexpr char fatal_prefix[] = "WEXO: Fatal Error - ";
/// A message of an error that the logger reports and goes on from starts with this.
inline constexpr char error_prefix[] = "WEXO: Error - ";

/// The logger's usage text, line ends included.
std::string usage_text();

/// The usage text, the long options and where the manual page is, for --help.
std::string help_text();

/// The name and version of the program and a line end, for --version.
std::string version_text();

/// The message for a command that could not be run, prefix and line end included.
std::string run_failure_message(int error_kind);

/// The message for a log that could not be opened ("master file", "system log file").
std::string open_failure_message(const char* what, const std::string& path);

/// The message for a log that could not be written or closed.
std::string write_failure_message(const char* what, const std::string& path);

/// The message, for standard error, for a run report that standard output did not take;
/// the run is recorded all the same.
std::string report_failure_message(int error_kind);
