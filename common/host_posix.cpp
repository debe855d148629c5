#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

namespace {

// Ignores SIGINT and SIGQUIT for as long as it lives, as system() does while its child runs.
class interrupts_ignored {
 public:
  interrupts_ignored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~interrupts_ignored() {
    sigaction(SIGINT, &saved_interrupt_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  interrupts_ignored(const interrupts_ignored&) = delete;
  interrupts_ignored& operator=(const interrupts_ignored&) = delete;

 private:
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

// Starts one program file; returns 0 and the child's pid, or the error of the attempt.
// vfork lends the child this process's memory until the file has started, so nothing is
// copied and the child can hand back the error of a start that failed; the child runs
// nothing but system calls. It gets back the default handling of the two interrupts that
// the logger ignores while the command runs. (posix_spawn would visit every signal's
// handling in the child, which costs more than all the rest of starting it.)
int spawn_file(const std::string& path, char* const argv[], pid_t& child) {
  const char* const file = path.c_str();
  volatile int start_error = 0;
  const pid_t pid = vfork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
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
int spawn_command(const std::string& name, char* const argv[], pid_t& child) {
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string::npos) return spawn_file(name, argv, child);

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
    if (result == 0) result = spawn_file(candidate, argv, child);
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
  interrupts_ignored while_the_command_runs;
  pid_t child = 0;
  const int error = spawn_command(command_name, argv.data(), child);
  if (error != 0) {
    outcome.error_kind = error;
    return outcome;
  }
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

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string describe_error(int error_kind) { return std::strerror(error_kind); }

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

append_file::~append_file() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool append_file::open(const std::string& path) {
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return descriptor_ >= 0;
}

bool append_file::write_line_and_close(std::string_view line) {
  std::string record(line);
  record += '\n';
  ssize_t written;
  do {
    written = write(descriptor_, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  const bool whole = written == static_cast<ssize_t>(record.size());
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  return whole && closed;
}

}  // namespace host
