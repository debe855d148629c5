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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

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

// The command that SIGHUP and SIGTERM are passed on to while it runs, or 0. A signal
// handler can reach nothing but static storage.
volatile sig_atomic_t signalled_command = 0;

void pass_on(int signal) {
  const pid_t command = signalled_command;
  if (command > 0) kill(command, signal);
}

// The signal handling while a command runs. SIGINT and SIGQUIT, which the terminal sends to
// the command itself, are ignored, as system() does. SIGHUP (a closed terminal) and SIGTERM
// would end the logger before it writes the record: they are passed on to the command,
// unless they were ignored already (nohup), which the command then inherits. They are held
// back until the command is known, and again once it has ended, to the logger's end: the
// record is still written, and the logger ends with the command's status.
class command_signals {
 public:
  command_signals() {
    sigemptyset(&passed_on_);
    sigaddset(&passed_on_, SIGHUP);
    sigaddset(&passed_on_, SIGTERM);
    sigprocmask(SIG_BLOCK, &passed_on_, &saved_mask_);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction forward {};
    forward.sa_handler = pass_on;
    forward.sa_mask = passed_on_;
    forward.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) {
      sigaction(handled[i], nullptr, &saved_[i]);
      const bool interrupt = handled[i] == SIGINT || handled[i] == SIGQUIT;
      if (interrupt) {
        sigaction(handled[i], &ignore, nullptr);
      } else if (saved_[i].sa_handler != SIG_IGN) {
        sigaction(handled[i], &forward, nullptr);
      }
    }
  }
  ~command_signals() {
    ended();
    for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &saved_[i], nullptr);
  }
  command_signals(const command_signals&) = delete;
  command_signals& operator=(const command_signals&) = delete;

  // The command runs: what was held back, and every signal from now on, goes on to it.
  void started(pid_t command) {
    signalled_command = command;
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

  // The command has ended: nothing is passed on any more.
  void ended() {
    sigprocmask(SIG_BLOCK, &passed_on_, nullptr);
    signalled_command = 0;
  }

  // In the child, before it starts the command: the handling and the mask that the logger
  // found, for the command to inherit.
  void restore_in_child() const {
    for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &saved_[i], nullptr);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  static constexpr int handled[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  struct sigaction saved_[std::size(handled)]{};
  sigset_t passed_on_{};
  sigset_t saved_mask_{};
};

// Starts one program file; returns 0 and the child's pid, or the error of the attempt.
// vfork lends the child this process's memory until the file has started, so nothing is
// copied and the child can hand back the error of a start that failed; the child runs
// nothing but system calls. It gets back the signal handling that the logger found.
// (posix_spawn would visit every signal's handling in the child, which costs more than all
// the rest of starting it.)
int spawn_file(const std::string& path, char* const argv[], const command_signals& signals,
               pid_t& child) {
  const char* const file = path.c_str();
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
  if (name.find('/') != std::string::npos) return spawn_file(name, argv, signals, child);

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
    if (result == 0) result = spawn_file(candidate, argv, signals, child);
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
  // another process that gets its pid; then it is reaped.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  while_the_command_runs.ended();
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      status = 0xff00;  // the child is gone without a status: report 255
      break;
    }
  }
  outcome.started = true;
  outcome.exit_code = exit_code_of(status);
  return outcome;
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
