#pragma once

#include <cstdint>
#include <string>

// The fatal errors of reading the logs, each thrown as fatal_error with its message and
// exit code.

/// A log that cannot be opened, and the host's reason why.
[[noreturn]] void throw_cannot_open(const std::string& path, const std::string& reason);
/// A log that was opened but could not be read to its end.
[[noreturn]] void throw_cannot_read(const std::string& path);
/// The messages of the two above, for a caller that goes on after the failure. The path
/// is shown with its control bytes as blanks.
std::string cannot_open_message(const std::string& path, const std::string& reason);
std::string cannot_read_message(const std::string& path);
/// A line that is not a valid record; `log_name` is the log's file name.
[[noreturn]] void throw_invalid_data(const char* log_name, std::uint32_t line_number);
/// A table that is full, or memory that ran out.
[[noreturn]] void throw_out_of_memory();
