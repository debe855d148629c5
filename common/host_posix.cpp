#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

#include "common/host.h"

extern char** environ;

namespace host {

clock_reading read_clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);

  clock_reading reading;
  reading.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  reading.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  reading.day = static_cast<std::uint8_t>(local.tm_mday);
  reading.day_of_week = static_cast<std::uint8_t>(local.tm_wday);
  reading.hours = static_cast<std::uint8_t>(local.tm_hour);
  reading.minutes = static_cast<std::uint8_t>(local.tm_min);
  // A leap second shows as 59, keeping the reading in the range the logs allow.
  reading.seconds = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  reading.hundredths = static_cast<std::uint8_t>(now.tv_nsec / 10'000'000);
  return reading;
}

std::int64_t steady_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// The command that the signals in passed_on_signals are passed on to while it runs, or 0.
// A signal handler can reach nothing but static storage.
volatile sig_atomic_t signalled_command = 0;

void pass_on(int signal) {
  const pid_t command = signalled_command;
  if (command > 0) kill(command, signal);
}

// The signals that would end the logger before it writes the record and that nothing but
// a request to end makes: the command gets them instead. Those that fault (SIGSEGV, ...)
// or stop keep their defaults.
constexpr int passed_on_signals[] = {SIGHUP,    SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                     SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
#ifdef SIGPOLL
                                     SIGPOLL
#endif
};

// The signals ignored while the command runs: the terminal sends SIGINT and SIGQUIT to the
// command itself, as system() has it; SIGXFSZ is ignored by the logger anyway, so that a
// write past the file size limit fails instead.
constexpr int ignored_signals[] = {SIGINT, SIGQUIT, SIGXFSZ};

// The signal handling while a command runs: the signals above, and SIGCHLD at its default,
// since an ignored SIGCHLD would leave no status to wait for. A passed-on signal that the
// logger was started with ignored (nohup) stays ignored, and the command inherits that.
// The passed-on signals are held back until the command is known, and again once it has
// ended, to the logger's end: the record is still written, and the logger ends as the
// command ended. The command starts with the handling and the mask the logger found.
class command_signals {
 public:
  command_signals() {
    sigemptyset(&passed_on_);
    for (const int signal : passed_on_signals) sigaddset(&passed_on_, signal);
    sigprocmask(SIG_BLOCK, &passed_on_, &saved_mask_);
    running_mask_ = saved_mask_;
    for (const int signal : passed_on_signals) sigdelset(&running_mask_, signal);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    struct sigaction forward {};
    forward.sa_handler = pass_on;
    forward.sa_mask = passed_on_;
    forward.sa_flags = SA_RESTART;
    std::size_t i = 0;
    for (const int signal : ignored_signals) {
      sigaction(signal, nullptr, &saved_[i++]);
      sigaction(signal, &ignore, nullptr);
    }
    for (const int signal : passed_on_signals) {
      sigaction(signal, nullptr, &saved_[i]);
      if (saved_[i++].sa_handler != SIG_IGN) sigaction(signal, &forward, nullptr);
    }
    sigaction(SIGCHLD, nullptr, &saved_[i]);
    sigaction(SIGCHLD, &by_default, nullptr);
  }
  ~command_signals() {
    ended();
    restore_handling();
  }
  command_signals(const command_signals&) = delete;
  command_signals& operator=(const command_signals&) = delete;

  // The command runs: what was held back, and every signal from now on, goes on to it.
  void started(pid_t command) {
    signalled_command = command;
    sigprocmask(SIG_SETMASK, &running_mask_, nullptr);
  }

  // The command has ended: nothing is passed on any more.
  void ended() {
    sigprocmask(SIG_BLOCK, &passed_on_, nullptr);
    signalled_command = 0;
  }

  // In the child, before it starts the command: the handling and the mask that the logger
  // found, for the command to inherit.
  void restore_in_child() const {
    restore_handling();
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  void restore_handling() const {
    std::size_t i = 0;
    for (const int signal : ignored_signals) sigaction(signal, &saved_[i++], nullptr);
    for (const int signal : passed_on_signals) sigaction(signal, &saved_[i++], nullptr);
    sigaction(SIGCHLD, &saved_[i], nullptr);
  }

  struct sigaction saved_[std::size(ignored_signals) + std::size(passed_on_signals) + 1]{};
  sigset_t passed_on_{};
  sigset_t saved_mask_{};
  sigset_t running_mask_{};  ///< the mask found, without the passed-on signals
};

// Starts one program file; returns 0 and the child's pid, or the error of the attempt.
// vfork lends the child this process's memory until the file has started, so nothing is
// copied and the child can hand back the error of a start that failed; the child runs
// nothing but system calls. It gets back the signal handling that the logger found.
// (posix_spawn would visit every signal's handling in the child, which costs more than all
// the rest of starting it.)
int spawn_file(const char* file, char* const argv[], const command_signals& signals, pid_t& child) {
  volatile int start_error = 0;
  const pid_t pid = vfork();
  if (pid == 0) {
    signals.restore_in_child();
    execve(file, argv, environ);
    start_error = errno;
    _exit(127);
  }
  if (pid < 0) return errno;
  if (start_error != 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return start_error;
  }
  child = pid;
  return 0;
}

// Whether a file that the system will not start looks like a program rather than a text:
// its first line holds a NUL byte, or it begins with the magic number of an executable
// (ELF, a DOS or Windows MZ, Mach-O). One that cannot be read counts as a program too,
// since no shell could read it either.
bool looks_binary(const char* path) {
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return true;
  unsigned char head[512];
  ssize_t count = -1;
  do {
    count = read(descriptor, head, sizeof head);
  } while (count < 0 && errno == EINTR);
  close(descriptor);
  if (count < 0) return true;
  const std::string_view text(reinterpret_cast<const char*>(head), static_cast<std::size_t>(count));
  static constexpr std::string_view magic_numbers[] = {
      "\x7f"
      "ELF",
      "MZ",
      "\xfe\xed\xfa\xce",
      "\xfe\xed\xfa\xcf",
      "\xce\xfa\xed\xfe",
      "\xcf\xfa\xed\xfe",
      "\xca\xfe\xba\xbe",
  };
  for (const std::string_view magic : magic_numbers) {
    if (text.starts_with(magic)) return true;
  }
  return text.substr(0, text.find('\n')).find('\0') != std::string_view::npos;
}

// Starts one program file; a text file that the system refuses for want of a "#!" line
// (ENOEXEC) is run by /bin/sh with the file's path and the arguments, as shells and
// execvp do. A file that looks like a program keeps ENOEXEC.
int spawn_program(const std::string& path, char* const argv[], const command_signals& signals,
                  pid_t& child) {
  const int result = spawn_file(path.c_str(), argv, signals, child);
  if (result != ENOEXEC || looks_binary(path.c_str())) return result;
  std::string shell = "/bin/sh";
  std::string script = path;
  std::vector<char*> shell_argv{shell.data(), script.data()};
  for (char* const* word = argv + 1; *word != nullptr; ++word) shell_argv.push_back(*word);
  shell_argv.push_back(nullptr);
  return spawn_file(shell.c_str(), shell_argv.data(), signals, child) == 0 ? 0 : ENOEXEC;
}

// An attempt that fails like this goes on to the next directory of PATH.
bool search_goes_on(int error) { return error == ENOENT || error == ENOTDIR || error == EACCES; }

// The error that starting a file would give because it is not there (ENOENT, ENOTDIR), or 0.
// Each attempt to start a file costs a new process; a look-up first spares that cost in
// every directory of PATH that does not hold the command.
int missing_file_error(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? errno : 0;
}

// Starts the command: a name with a '/' as given, any other name along PATH.
int spawn_command(const std::string& name, char* const argv[], const command_signals& signals,
                  pid_t& child) {
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string::npos) return spawn_program(name, argv, signals, child);

  const char* path_value = std::getenv("PATH");
  if (path_value == nullptr) return ENOENT;
  const std::string_view path_list(path_value);
  int first_denial = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(path_list.find(':', start), path_list.size());
    const std::string_view entry = path_list.substr(start, end - start);
    std::string candidate = entry.empty() ? std::string(".") : std::string(entry);
    candidate += '/';
    candidate += name;
    int result = missing_file_error(candidate);
    if (result == 0) result = spawn_program(candidate, argv, signals, child);
    if (!search_goes_on(result)) return result;
    if (result == EACCES && first_denial == 0) first_denial = EACCES;
    if (end == path_list.size()) break;
    start = end + 1;
  }
  return first_denial != 0 ? first_denial : ENOENT;
}

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

// CPU time cut to hundredths of a second.
std::int64_t hundredths_of(const timeval& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 100 + time.tv_usec / 10'000;
}

// What the status and the resource use of an ended command tell.
run_facts facts_of(int status, const rusage& usage) {
  run_facts facts;
  if (WIFSIGNALED(status)) {
    facts.signal = static_cast<std::uint32_t>(WTERMSIG(status));
  } else {
    facts.exit_status = static_cast<std::uint32_t>(exit_code_of(status));
  }
  facts.user_hundredths = hundredths_of(usage.ru_utime);
  facts.system_hundredths = hundredths_of(usage.ru_stime);
#ifdef __APPLE__
  facts.max_rss_kib = static_cast<std::uint64_t>(usage.ru_maxrss) / 1024;  // bytes there
#else
  facts.max_rss_kib = static_cast<std::uint64_t>(usage.ru_maxrss);  // KiB on Linux and BSD
#endif
  return facts;
}

}  // namespace

run_outcome run_and_wait(const std::string& command_name,
                         const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(command_name);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  run_outcome outcome;
  command_signals while_the_command_runs;
  pid_t child = 0;
  const int error = spawn_command(command_name, argv.data(), while_the_command_runs, child);
  if (error != 0) {
    outcome.error_kind = error;
    return outcome;
  }
  while_the_command_runs.started(child);
  // The child is waited for without reaping it, so that no signal can be passed on to
  // another process that gets its pid; then it is reaped, with what it used.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  while_the_command_runs.ended();
  int status = 0;
  rusage usage{};
  outcome.started = true;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      // The child is gone without a status: report 255, and nothing of what it used.
      outcome.exit_code = 255;
      outcome.facts.exit_status = 255;
      return outcome;
    }
  }
  outcome.exit_code = exit_code_of(status);
  outcome.facts = facts_of(status, usage);
  return outcome;
}

void end_as_the_command_ended(const run_outcome& outcome) {
  if (!outcome.started || !outcome.facts.signal) return;
  const int signal = static_cast<int>(*outcome.facts.signal);
  std::fflush(nullptr);
  // The command wrote its own core file where it was to; the logger writes none.
  rlimit no_core{};
  getrlimit(RLIMIT_CORE, &no_core);
  no_core.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &no_core);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(signal, &by_default, nullptr);
  sigset_t that_signal;
  sigemptyset(&that_signal);
  sigaddset(&that_signal, signal);
  // Pending at once, so that it is delivered as soon as it is unblocked.
  kill(getpid(), signal);
  sigprocmask(SIG_UNBLOCK, &that_signal, nullptr);
  // Still here: the signal's default action does not end a process.
}

bool is_command_path(const std::string& first_argument) {
  if (first_argument.size() < 2 || first_argument[0] != '/') return false;
  if (first_argument.find('/', 1) != std::string::npos) return true;
  struct stat info;
  return lstat(first_argument.c_str(), &info) == 0;
}

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string describe_error(int error_kind) { return std::strerror(error_kind); }

std::string run_failure_reason(const std::string& command_name, int error_kind) {
  // A directory cannot be run (EACCES); the first file of that name along PATH is the one
  // that the search stopped at first.
  if (error_kind == EACCES && !command_name.empty()) {
    std::vector<std::string> candidates;
    const char* path_value = std::getenv("PATH");
    if (command_name.find('/') != std::string::npos) {
      candidates.push_back(command_name);
    } else if (path_value != nullptr) {
      const std::string_view path_list(path_value);
      for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path_list.find(':', start), path_list.size());
        const std::string_view entry = path_list.substr(start, end - start);
        candidates.push_back((entry.empty() ? std::string(".") : std::string(entry)) + '/' +
                             command_name);
        if (end == path_list.size()) break;
        start = end + 1;
      }
    }
    for (const std::string& candidate : candidates) {
      struct stat info;
      if (stat(candidate.c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
      break;
    }
  }
  return describe_error(error_kind);
}

void report_failed_writes() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

std::optional<std::string> find_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_environment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

std::string_view program_file_name(std::string_view program_path) {
  const std::size_t slash = program_path.rfind('/');
  return slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
}

std::string log_directory_prefix(const std::optional<std::string>& directory) {
  if (!directory || directory->empty()) return {};
  std::string prefix = *directory;
  if (prefix.back() != '/') prefix += '/';
  return prefix;
}

std::string reporter_log_path(const std::string& directory, std::string_view file_name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += file_name;
  return path;
}

// O_NONBLOCK keeps the open from waiting for a writer on a FIFO; what was opened is then
// judged by fstat of the descriptor itself, and reads block again as usual.
read_file open_for_reading(const std::string& path) {
  read_file result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // A socket cannot be opened at all; it is named for what it is.
    struct stat status;
    const bool socket = stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    result.reason = socket ? not_a_regular_file : std::strerror(error);
    result.missing = error == ENOENT;
    return result;
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    result.reason = std::strerror(errno);
    ::close(fd);
    return result;
  }
  // A device is refused as well: /dev/zero never ends, and /dev/null holds no log.
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISDIR(status.st_mode) ||
      S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    result.reason = not_a_regular_file;
    ::close(fd);
    return result;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  result.file = fdopen(fd, "rb");
  if (result.file == nullptr) {
    result.reason = std::strerror(errno);
    ::close(fd);
    return result;
  }
  std::setvbuf(result.file, nullptr, _IONBF, 0);
  return result;
}

bool writes_to_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::size_t longest_path() { return PATH_MAX - 1; }

int read_input_byte() {
  unsigned char byte = 0;
  ssize_t count;
  do {
    count = read(STDIN_FILENO, &byte, 1);
  } while (count < 0 && errno == EINTR);
  return count == 1 ? byte : -1;
}

long long read_at(std::FILE* file, std::uint64_t offset, char* into, std::size_t size) {
  const int descriptor = fileno(file);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count =
        pread(descriptor, into + done, size - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return static_cast<long long>(done);
}

}  // namespace host
