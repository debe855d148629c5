#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

/// What a finished program left behind.
struct process_result {
  std::string out;     ///< everything written to standard output
  std::string err;     ///< everything written to standard error
  int exit_code = -1;  ///< exit code, or 128 + signal when killed
  int end_signal = 0;  ///< the signal that killed it, or 0 when it exited
};

/// How to start a program for a test.
struct process_options {
  /// Environment changes on top of the test's own environment: a value sets the variable,
  /// std::nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;
  std::string working_directory;     ///< empty: the test's own
  std::optional<std::string> input;  ///< standard input text; none: /dev/null
  std::vector<int> ignored_signals;  ///< ignored when the program starts, as nohup does
  std::vector<int> blocked_signals;  ///< in the signal mask the program starts with
};

/// True when the tests run under the emulator of a cross build (TEST_PROGRAM_EMULATOR), which
/// then starts the programs built for the target too; a case that needs what the target's
/// programs lack here (a preloaded library for the target, say) is skipped there.
bool programs_emulated();

/// The words that start a program: its path, after the emulator's words when it is built for
/// the target of a cross build; for a command that starts it in turn (setpriv, say).
std::vector<std::string> program_words(const std::string& program);

/// The words that run a program with its arguments: program_words() and then the arguments,
/// for a command that starts it in turn (timeout, a shell's "$@").
std::vector<std::string> command_words(const std::string& program,
                                       const std::vector<std::string>& arguments);

/// The same words quoted for sh, for a shell command line.
std::string shell_words(const std::string& program);

/// Runs a program with its arguments (argv[0] is the program path) and waits for it. A
/// program built for the target of a cross build is started through its emulator.
process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options = {});

/// Runs a program with an explicit argv[0].
process_result run_process_as(const std::string& program, const std::string& argv0,
                              const std::vector<std::string>& arguments,
                              const process_options& options = {});

/// A program started without waiting for it, so that a test can act while it runs.
class running_process {
 public:
  /// Starts a program (argv[0] is the program path); with `own_group` it leads a process
  /// group of its own, as a job started from an interactive shell does.
  running_process(const std::string& program, const std::vector<std::string>& arguments,
                  const process_options& options = {}, bool own_group = false);
  /// The same with an explicit argv[0].
  running_process(const std::string& program, const std::string& argv0,
                  const std::vector<std::string>& arguments, const process_options& options,
                  bool own_group);
  /// Kills the process group (or the process) when it was not waited for.
  ~running_process();
  running_process(const running_process&) = delete;
  running_process& operator=(const running_process&) = delete;

  pid_t pid() const { return pid_; }
  /// Sends a signal to every process of its group, as a console interrupt does.
  void signal_group(int signal) const;
  /// Collects its output until it ends, and waits for it. Of a program started through an
  /// emulator, the emulator's own note on a signal that ended it is not part of its output.
  process_result wait();

 private:
  pid_t pid_ = -1;
  bool own_group_ = false;
  bool emulated_ = false;
  bool waited_ = false;
  int out_fd_ = -1;
  int err_fd_ = -1;
};
