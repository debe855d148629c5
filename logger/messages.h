#pragma once

#include <string>

/// Every error message of the logger starts with this, and the message follows on its line.
inline constexpr char fatal_prefix[] = "WEXO: Fatal Error - ";

/// The logger's usage text, line ends included.
std::string usage_text();

/// The message for a command that could not be run, prefix and line end included.
std::string run_failure_message(int error_kind);

/// The message for a log that could not be opened ("master file", "system log file").
std::string open_failure_message(const char* what, const std::string& path);

/// The message for a log that could not be written or closed.
std::string write_failure_message(const char* what, const std::string& path);
