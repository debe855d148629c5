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
#include "common/run_facts.h"

namespace host {

/// One sample of the local clock; date and time come from the same instant.
clock_reading read_clock();

/// Nanoseconds on this host's steady clock, which no clock setting or summer-time change
/// moves; only differences count.
std::int64_t steady_nanoseconds();

/// How an attempt to run a command ended.
struct run_outcome {
  bool started = false;  ///< false: the command could not be run, see error_kind
  int error_kind = 0;    ///< when not started: an errno value, or a kind of the host's own
  int exit_code = 0;     ///< when started: the command's exit code, 128 + signal if killed
  run_facts facts;       ///< when started: how it ended, its CPU seconds and peak memory
};

/// Runs a command with its arguments, one entry each, and waits for it to end. The command
/// is looked up by this host's rules and inherits the environment, the console, and the
/// signal handling and mask that the caller was started with. Console interrupts reach the
/// command and leave the caller running; a request to end the caller (POSIX: SIGHUP,
/// SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE, SIGPOLL) is
/// passed on to the command; one that comes after the command has ended is held back for
/// the rest of the caller's life. POSIX: a text file that the system will not start for
/// want of a "#!" line is run by /bin/sh, as shells do.
run_outcome run_and_wait(const std::string& command_name,
                         const std::vector<std::string>& arguments);

/// Ends the caller the way the command of `outcome` ended when a signal ended it (POSIX:
/// that signal's default action, no core file), so that whoever started the caller sees
/// what it would have seen without it; returns when the command ended by itself, and
/// always on a host without signals. Standard streams are flushed first.
void end_as_the_command_ended(const run_outcome& outcome);

/// Whether the logger's first argument is a command given by its path rather than a switch.
/// POSIX: it begins with '/' and holds a further '/' or names a file that exists. Windows,
/// where '/' begins switches, says no.
bool is_command_path(const std::string& first_argument);

/// The argument string of a run: the command's arguments as one text, the way this host
/// would hand them over on a single command line.
std::string join_arguments(const std::vector<std::string>& arguments);

/// This host's own description of an error kind, without a line end.
std::string describe_error(int error_kind);

/// Why a command could not be run, for the line after the message: this host's description
/// of the error kind, or "Is a directory" where the name leads to a directory.
std::string run_failure_reason(const std::string& command_name, int error_kind);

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

/// A log file opened for appending one line; closed when destroyed. A log directory that
/// others control is refused: one that others may write to must be sticky, and there what
/// another user may have planted is refused; any other must belong to the user or to root.
/// (POSIX: root with a user's own directory writes there as that user would: no link is
/// followed, only a log of that user or root is opened, and a new one is given to that user.)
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

  /// Opens the log at the path reserved once more, with the same checks, creating it when
  /// it is missing: a log moved away or replaced since it was reserved is not written to,
  /// the one now at the path is. False when it cannot be opened.
  bool open();

  /// Appends one line and this host's line end in a single write, with a line end in front
  /// when the file does not end in one (a torn last line), then closes the file; false when
  /// the write or the close failed. A line that cannot be written whole is cut off again,
  /// so the log stays as it was, where the file could be locked. Loggers appending at once
  /// take turns through a lock on the file, waited for a second at most.
  bool write_line_and_close(std::string_view line);

  /// Why the last reserve, open or write failed, as "Permission denied" or "owned by another
  /// user", without a line end.
  const std::string& failure() const { return failure_; }

  /// The last `size` bytes of the file reserved or opened (all of a shorter one), to look at
  /// its last record; empty when there is no file or it may not be read.
  std::string tail(std::size_t size) const;

 private:
  new_log_mode mode_;
  std::string path_;     ///< the path reserved
  std::string failure_;  ///< see failure()
#ifdef _WIN32
  void* file_ = nullptr;  ///< the open file's handle
#else
  int directory_ = -1;   ///< the directory that holds the file
  int descriptor_ = -1;  ///< the open file
  std::string name_;     ///< the file's name in that directory
  /// Opens the directory of path_ and checks it; false with failure_ set when refused.
  bool open_directory();
  /// Opens the log in the directory, creating it with `create`; false with failure_ set,
  /// and errno the system's error (0 for a refusal of the logger's own).
  bool open_log(bool create);
#endif
};

/// How replacing a state file ended.
enum class replace_result {
  done,
  not_opened,   ///< no new file could be made in the directory, or the old one is refused
  not_written,  ///< the new file could not be written, synced or renamed over the old one
};

/// A small file beside the logs that is replaced whole at each write, never appended to. It
/// keeps the rules of append_file: in a sticky directory that others may write to, a file
/// that another user may have planted there is neither read nor replaced.
class state_file {
 public:
  explicit state_file(new_log_mode mode) : mode_(mode) {}
  state_file(const state_file&) = delete;
  state_file& operator=(const state_file&) = delete;
  ~state_file();

  /// Opens the directory of the file; false when it cannot be opened.
  bool reserve(const std::string& path);

  /// The file's whole content; none when it is missing, refused, unreadable or longer than
  /// `limit` bytes.
  std::optional<std::string> read(std::size_t limit) const;

  /// Writes the content into a new file of an unpredictable name in the directory, syncs it
  /// to the disk and renames it over the file (then syncs the directory where it can), so
  /// that a reader finds the old content or the new, never a part. A new file that fails is
  /// removed again.
  replace_result replace(std::string_view content);

  /// Why reserve or replace failed: the system's reason or the logger's own refusal, as
  /// append_file gives it.
  const std::string& failure() const { return failure_; }

 private:
  new_log_mode mode_;
  std::string failure_;
#ifdef _WIN32
  std::string path_;  ///< the path reserved; empty when none
#else
  int directory_ = -1;  ///< the directory that holds the file, opened by reserve
  std::string name_;    ///< the file's name in that directory
#endif
};

/// The instant that a local reading names by this host's time-zone rules, in whole seconds
/// since 1970 (UTC); its hundredths are left out. A reading in an hour that occurs twice
/// names the earlier instant, one in an hour that is skipped is read as standard time. None
/// when the reading names no time the host can convert.
std::optional<std::int64_t> local_instant(const clock_reading& reading);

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
