#pragma once

// The services that the two programs take from the system they run on. Each host has one
// source file that implements this header (host_posix.cpp, ...); nothing else in the
// project calls the system directly for these jobs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock_reading.h"

namespace host {

/// One sample of the local clock; date and time come from the same instant.
clock_reading read_clock();

/// The host's local time-zone rules at one instant.
struct zone_state {
  long long utc_offset = 0;  ///< seconds that local time is ahead of UTC
  bool summer_time = false;  ///< whether summer (daylight saving) time is in force
};

/// The local time-zone rules (POSIX: as TZ names them) at an instant given as seconds since
/// 1970-01-01 00:00 UTC; none when the host cannot convert that instant.
std::optional<zone_state> local_zone_at(long long instant);

/// Nanoseconds on this host's steady clock, which no clock setting or summer-time change
/// moves; only differences count.
std::int64_t steady_nanoseconds();

/// How an attempt to run a command ended.
struct run_outcome {
  bool started = false;  ///< false: the command could not be run, see error_kind
  int error_kind = 0;    ///< when not started: an errno value, or a kind of the host's own
  int exit_code = 0;     ///< when started: the command's exit code, 128 + signal if killed
};

/// Runs a command with its arguments, one entry each, and waits for it to end. The command
/// is looked up by this host's rules and inherits the environment and the console; console
/// interrupts reach the command and leave the caller running, and a request to end the
/// caller (POSIX: SIGHUP, SIGTERM) is passed on to the command; one that comes after the
/// command has ended is held back for the rest of the caller's life.
run_outcome run_and_wait(const std::string& command_name,
                         const std::vector<std::string>& arguments);

/// Whether the logger's first argument is a command given by its path rather than a switch.
/// POSIX: it begins with '/' and holds a further '/' or names a file that exists. Windows,
/// where '/' begins switches, says no.
bool is_command_path(const std::string& first_argument);

/// The argument string of a run: the command's arguments as one text, the way this host
/// would hand them over on a single command line.
std::string join_arguments(const std::vector<std::string>& arguments);

/// This host's own description of an error kind, without a line end.
std::string describe_error(int error_kind);

/// From now on a write to a closed pipe or past the file size limit fails with an error
/// instead of ending the program (POSIX: SIGPIPE and SIGXFSZ are ignored). Called once no
/// command is left to run, so that no command inherits it.
void report_failed_writes();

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

/// Who may read a log that the logger creates (an existing log keeps its own mode).
enum class new_log_mode {
  private_to_user,  ///< the user alone (0600): a log of command lines
  as_umask_allows,  ///< everyone the umask lets read it (0644 under 022): a log of on and off
};

/// A log file opened for appending one line; closed when destroyed. In a sticky directory
/// that others may write to, it refuses what another user may have planted there.
class append_file {
 public:
  explicit append_file(new_log_mode mode) : mode_(mode) {}
  append_file(const append_file&) = delete;
  append_file& operator=(const append_file&) = delete;
  ~append_file();

  /// Makes sure that a line can be appended later: opens the file when it exists, and
  /// otherwise checks that its directory exists and the user may create files in it.
  /// False when neither holds, or when what lies there is refused.
  bool reserve(const std::string& path);

  /// Opens the file reserved, creating it when it is (still) missing; false when it cannot
  /// be opened.
  bool open();

  /// Appends one line and this host's line end in a single write, with a line end in front
  /// when the file does not end in one (a torn last line), then closes the file; false when
  /// the write or the close failed. Loggers appending at once take turns through a lock
  /// on the file, waited for a second at most.
  bool write_line_and_close(std::string_view line);

 private:
  new_log_mode mode_;
#ifdef _WIN32
  std::string path_;      ///< the path reserved; empty when none
  void* file_ = nullptr;  ///< the open file's handle
#else
  int directory_ = -1;   ///< the directory that holds the file, opened by reserve
  int descriptor_ = -1;  ///< the open file
  std::string name_;     ///< the file's name in that directory
#endif
};

/// A log opened for reading, or the host's reason why it was not.
struct read_file {
  std::FILE* file = nullptr;  ///< null when refused
  std::string reason;         ///< with no file: why, as "Permission denied"
  bool missing = false;       ///< with no file: nothing is there under that name
};

/// The reason given for a FIFO, a socket, a directory or a device.
inline constexpr const char* not_a_regular_file = "not a regular file";

/// Opens a file for reading from its start without waiting on it: a FIFO, a socket, a
/// directory or a character or block device (which may never end, as /dev/zero) is refused
/// with the reason "not a regular file", before anything is read. The stream is unbuffered:
/// the readers read in large blocks into buffers of their own.
read_file open_for_reading(const std::string& path);

/// Whether the stream writes to a terminal, which obeys the control bytes it is sent.
bool writes_to_terminal(std::FILE* stream);

/// The longest path this host opens, in bytes without a terminating zero (POSIX: 4095).
std::size_t longest_path();

/// The next byte of standard input, read alone so that nothing after it is taken from the
/// input; -1 at its end or when it cannot be read.
int read_input_byte();

/// Reads up to `size` bytes from `offset` of a file opened by open_for_reading, without
/// moving its stream; several threads may read one file at once. The count read, fewer
/// only where the file ends, or -1 on failure with errno set.
long long read_at(std::FILE* file, std::uint64_t offset, char* into, std::size_t size);

}  // namespace host
