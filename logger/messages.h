#pragma once

#include <string>

/// Every message of an error that ends the logger starts with this, the message following on
/// its line.
inline constexpr char fatal_prefix[] = "WEXO: Fatal Error - ";
/// The line that tells why, after each failure message, starts with this.
inline constexpr char reason_prefix[] = "WEXO: ";

/// The logger's usage text, line ends included.
std::string usage_text();

/// The usage text, the long options and where the manual page is, for --help.
std::string help_text();

/// The name and version of the program and a line end, for --version.
std::string version_text();

/// The message for a command that could not be run, prefix and line end included, then the
/// line "WEXO: name: reason" with the command's name as typed.
std::string run_failure_message(int error_kind, const std::string& command_name,
                                const std::string& reason);

/// The message for a log that could not be opened ("master file", "system log file"), then
/// the line "WEXO: reason".
std::string open_failure_message(const char* what, const std::string& path,
                                 const std::string& reason);

/// The message for a log that could not be written or closed, then the line "WEXO: reason".
std::string write_failure_message(const char* what, const std::string& path,
                                  const std::string& reason);

/// The run report: when the command started and ended and how many seconds it took.
std::string run_report(const std::string& start, const std::string& end, double elapsed);
