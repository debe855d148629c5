#pragma once

// The services that the two programs take from the system they run on. Each host has one
// source file that implements this header (host_posix.cpp, ...); nothing else in the
// project calls the system directly for these jobs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock_reading.h"

namespace host {

/// One sample of the local clock; date and time come from the same instant.
clock_reading read_clock();

/// How an attempt to run a command ended.
struct run_outcome {
  bool started = false;  ///< false: the command could not be run, see error_kind
  int error_kind = 0;    ///< when not started: an errno value, or a kind of the host's own
  int exit_code = 0;     ///< when started: the command's exit code, 128 + signal if killed
};

/// Runs a command with its arguments, one entry each, and waits for it to end. The command
/// is looked up by this host's rules and inherits the environment and the console; console
/// interrupts reach the command and leave the caller running.
run_outcome run_and_wait(const std::string& command_name,
                         const std::vector<std::string>& arguments);

/// The argument string of a run: the command's arguments as one text, the way this host
/// would hand them over on a single command line.
std::string join_arguments(const std::vector<std::string>& arguments);

/// This host's own description of an error kind, without a line end.
std::string describe_error(int error_kind);

/// The value of an environment variable, looked up by its exact name.
std::optional<std::string> find_environment(const std::string& name);

/// Sets an environment variable for this process and the commands it starts.
void set_environment(const std::string& name, const std::string& value);

/// The part of a program path after its directories.
std::string_view program_file_name(std::string_view program_path);

/// The directory prefix under which the logger writes its logs: empty for none, otherwise
/// the directory with a separator after it where this host needs one.
std::string log_directory_prefix(const std::optional<std::string>& directory);

/// The path of a log file in the reporter's log directory: the directory, a separator
/// unless it ends in one already, then the file name.
std::string reporter_log_path(const std::string& directory, std::string_view file_name);

/// A log file opened for appending; it is created when missing and closed when destroyed.
class append_file {
 public:
  append_file() = default;
  append_file(const append_file&) = delete;
  append_file& operator=(const append_file&) = delete;
  ~append_file();

  /// Opens the file for appending, creating it when missing; false when it cannot be opened.
  bool open(const std::string& path);

  /// Appends one line and this host's line end in a single write, then closes the file;
  /// false when the write or the close failed.
  bool write_line_and_close(std::string_view line);

 private:
  int descriptor_ = -1;
};

}  // namespace host
