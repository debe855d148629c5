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

std::optional<zone_state> local_zone_at(long long instant) {
  const auto time = static_cast<time_t>(instant);
  if (static_cast<long long>(time) != instant) return std::nullopt;
  tzset();  // takes up a change of TZ; cheap when nothing changed
  tm local{};
  if (localtime_r(&time, &local) == nullptr) return std::nullopt;
  return zone_state{static_cast<long long>(local.tm_gmtoff), local.tm_isdst > 0};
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

namespace {

// Every open of a log: for appending, kept from the commands, never the controlling
// terminal, and not waiting for a reader when it is a FIFO (which is then refused).
constexpr int log_open_flags = O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A directory that others than its owner may write in and that is sticky, like /tmp: there
// another user may plant a file or a link under the log's name.
bool shared_sticky(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The rule of the kernel's protected_symlinks and protected_regular, checked here because
// many systems turn them off: in a shared sticky directory only what belongs to the user or
// to the directory's owner is followed or opened.
bool trusted_owner(const struct stat& directory, uid_t owner) {
  return !shared_sticky(directory) || owner == geteuid() || owner == directory.st_uid;
}

// Moves a descriptor above the standard streams. When the logger was started with one of
// them closed, a file opened in its place would take what is written there: the run report
// would land in the log.
int above_standard_streams(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(descriptor);
  errno = error;
  return moved;
}

// Opens for reading and appending (reading tells whether the file ends in a line end), or
// for appending alone when the file may not be read.
int open_for_append(int directory, const char* name, int flags, mode_t mode) {
  const int descriptor = openat(directory, name, O_RDWR | log_open_flags | flags, mode);
  if (descriptor >= 0 || errno != EACCES) return descriptor;
  return openat(directory, name, O_WRONLY | log_open_flags | flags, mode);
}

// Whether what was opened may take the log: a regular file, in a shared sticky directory
// only one of a trusted owner unless the logger made it or a trusted link led to it; or a
// character device such as /dev/null. A FIFO, a socket or a directory is refused.
bool acceptable(int descriptor, const struct stat& directory, bool vouched_for) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) return vouched_for || trusted_owner(directory, info.st_uid);
  return S_ISCHR(info.st_mode);
}

// Opens the log `name` in the directory: an existing one, or with `create` a new one of the
// given mode. The checks are made on what was opened: the name is first opened without
// following a link; a link is followed only when its owner is trusted. -1 with errno set
// when it cannot be opened or is refused.
int open_log_in(int directory, const std::string& name, bool create, mode_t mode) {
  struct stat directory_info;
  if (fstat(directory, &directory_info) != 0) return -1;
  // A few rounds, for a name that another process makes or changes in between.
  for (int round = 0; round < 4; ++round) {
    bool vouched_for = false;
    int descriptor = open_for_append(directory, name.c_str(), O_NOFOLLOW, 0);
    if (descriptor < 0 && errno == ELOOP) {
      struct stat link;
      if (fstatat(directory, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISLNK(link.st_mode)) continue;
      if (!trusted_owner(directory_info, link.st_uid)) {
        errno = EACCES;
        return -1;
      }
      descriptor = open_for_append(directory, name.c_str(), create ? O_CREAT : 0, mode);
      vouched_for = true;
    } else if (descriptor < 0 && errno == ENOENT && create) {
      descriptor = open_for_append(directory, name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      if (descriptor < 0 && errno == EEXIST) continue;
      vouched_for = true;
    }
    if (descriptor < 0) return -1;
    if (!acceptable(descriptor, directory_info, vouched_for)) {
      close(descriptor);
      errno = EACCES;
      return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return above_standard_streams(descriptor);
  }
  errno = ELOOP;
  return -1;
}

// Whether a line appended now would need a line end in front: the file is a regular one
// whose last byte is not a line end. A file that cannot be read is taken as whole. Another
// logger's record may be half in the file for a moment (a write across a page grows the
// file twice), so a last byte that is not a line end counts only once the size holds still.
bool ends_torn(int descriptor, struct stat& info) {
  for (int look = 0; look < 5; ++look) {
    if (!S_ISREG(info.st_mode) || info.st_size == 0) return false;
    char last = '\n';
    if (pread(descriptor, &last, 1, info.st_size - 1) != 1 || last == '\n') return false;
    const off_t seen = info.st_size;
    const timespec moment{0, 2'000'000};
    nanosleep(&moment, nullptr);
    if (fstat(descriptor, &info) != 0) return false;
    if (info.st_size == seen) return true;
  }
  return true;
}

// Takes a write lock on the whole log for the look at how it ends and the append after it,
// so that two loggers that meet one torn last line do not both put a line end after it (an
// empty line, which no report reads). Readers take no lock and are not held up. The wait
// is bounded (about a second) so that a writer that keeps the lock, stuck or on purpose,
// delays the record but never stops it; where the file cannot be locked (a device, a file
// system without locks) the logger does without. Closing the file gives the lock back.
void lock_for_append(int descriptor) {
  struct flock whole_file {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (fcntl(descriptor, F_SETLK, &whole_file) == 0) return;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return;
    const timespec moment{0, 1'000'000};
    nanosleep(&moment, nullptr);
  }
}

// Whether `size` more bytes stay within the file size limit; a write across it would store
// a part of the line.
bool within_size_limit(const struct stat& info, std::size_t size) {
  if (!S_ISREG(info.st_mode)) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(info.st_size) + size <= limit.rlim_cur;
}

}  // namespace

append_file::~append_file() {
  if (descriptor_ >= 0) close(descriptor_);
  if (directory_ >= 0) close(directory_);
}

bool append_file::reserve(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
#ifdef O_PATH
  directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  directory_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
  directory_ = above_standard_streams(directory_);
  if (directory_ < 0) return false;
  descriptor_ = open_log_in(directory_, name_, false, 0);
  if (descriptor_ >= 0) return true;
  if (errno != ENOENT) return false;
  return faccessat(directory_, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool append_file::open() {
  if (descriptor_ >= 0) return true;
  if (directory_ < 0) return false;
  const mode_t mode = mode_ == new_log_mode::private_to_user ? 0600 : 0666;
  descriptor_ = open_log_in(directory_, name_, true, mode);
  return descriptor_ >= 0;
}

bool append_file::write_line_and_close(std::string_view line) {
  lock_for_append(descriptor_);
  struct stat info {};
  fstat(descriptor_, &info);
  std::string record;
  record.reserve(line.size() + 2);
  if (ends_torn(descriptor_, info)) record += '\n';
  record += line;
  record += '\n';
  ssize_t written = -1;
  if (within_size_limit(info, record.size())) {
    do {
      written = write(descriptor_, record.data(), record.size());
    } while (written < 0 && errno == EINTR);
  }
  const bool whole = written == static_cast<ssize_t>(record.size());
  const bool closed = close(descriptor_) == 0;
  descriptor_ = -1;
  return whole && closed;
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
