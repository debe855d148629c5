#include "support/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

// A program run under libfaketime keeps its clock in shared memory named after its process
// id and removes it when it exits; one ended by a signal leaves the names behind, and a
// later program that gets the same id (they are reused soon) finds them taken and runs on
// the real clock. So the names go once the program is reaped.
void remove_fake_clock_names(pid_t pid) {
  char name[48];
  std::snprintf(name, sizeof name, "/faketime_shm_%ld", static_cast<long>(pid));
  shm_unlink(name);
  std::snprintf(name, sizeof name, "/faketime_sem_%ld", static_cast<long>(pid));
  sem_unlink(name);
}

// The words of the emulator that starts the programs of a cross build; none elsewhere.
std::vector<std::string> emulator_words() {
  std::istringstream text(TEST_PROGRAM_EMULATOR);
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

// The machine an ELF file is built for (its e_machine field), or -1 for any other file.
int elf_machine(const char* path) {
  unsigned char header[20] = {};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = read(fd, header, sizeof header);
  close(fd);
  if (n != static_cast<ssize_t>(sizeof header) || header[0] != 0x7f ||
      std::memcmp(header + 1, "ELF", 3) != 0) {
    return -1;
  }
  // EI_DATA says which byte of the field comes first: 1 the low one.
  return header[5] == 1 ? header[18] | header[19] << 8 : header[19] | header[18] << 8;
}

// Whether a program is built for the machine this test program is built for, so that the
// emulator that runs this one must start it too.
bool needs_emulator(const std::string& program) {
  static const int own_machine = elf_machine("/proc/self/exe");
  return own_machine >= 0 && elf_machine(program.c_str()) == own_machine;
}

// qemu-user adds a last line of its own to standard error when the program ends by a signal
// whose default action dumps core ("qemu: uncaught target signal 3 (Quit) - core dumped"),
// even where the core file size limit is zero; the program wrote none of it.
void drop_emulator_signal_note(std::string& err) {
  static const std::string note = "qemu: uncaught target signal ";
  if (!err.ends_with('\n')) return;
  const std::size_t line = err.rfind('\n', err.size() - 2);
  const std::size_t start = line == std::string::npos ? 0 : line + 1;
  if (err.compare(start, note.size(), note) == 0) err.erase(start);
}

// Makes one read per call, so the caller polls again for more. End of file or a real error clears
// `open`; an interrupted read leaves it set and is retried after the next poll.
void read_available(int fd, std::string& into, bool& open) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    open = false;
  }
}

}  // namespace

bool programs_emulated() { return !emulator_words().empty(); }

std::vector<std::string> program_words(const std::string& program) {
  std::vector<std::string> words;
  if (programs_emulated() && needs_emulator(program)) words = emulator_words();
  words.push_back(program);
  return words;
}

std::vector<std::string> command_words(const std::string& program,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> words = program_words(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

std::string shell_words(const std::string& program) {
  std::string line;
  for (const std::string& word : program_words(program)) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (const char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options) {
  return run_process_as(program, program, arguments, options);
}

process_result run_process_as(const std::string& program, const std::string& argv0,
                              const std::vector<std::string>& arguments,
                              const process_options& options) {
  running_process child(program, argv0, arguments, options, false);
  return child.wait();
}

running_process::running_process(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const process_options& options, bool own_group)
    : running_process(program, program, arguments, options, own_group) {}

running_process::running_process(const std::string& program, const std::string& argv0,
                                 const std::vector<std::string>& arguments,
                                 const process_options& options, bool own_group)
    : own_group_(own_group), emulated_(programs_emulated() && needs_emulator(program)) {
  // Worked out before the fork, so that the child only sets up and starts.
  std::vector<std::string> words;
  if (emulated_) {
    // qemu-user takes the program's argv[0] with -0.
    words = emulator_words();
    words.insert(words.end(), {"-0", argv0});
  }
  const std::string started = words.empty() ? program : words.front();
  words.push_back(words.empty() ? argv0 : program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (own_group) setpgid(0, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (options.input) {
      dup2(in_pipe[0], 0);
    } else {
      const int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    close(in_pipe[0]);
    close(in_pipe[1]);
    for (const auto& [name, value] : options.environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
      _exit(126);
    }
    for (const int ignored : options.ignored_signals) signal(ignored, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int held : options.blocked_signals) sigaddset(&blocked, held);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    execv(started.c_str(), argv.data());
    _exit(127);
  }
  // Set the group on this side too, so that it exists before the first signal is sent.
  if (own_group) setpgid(child, child);
  pid_ = child;
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (options.input) {
    // Test inputs are small, far below a pipe's capacity. A child that ends without reading
    // its input has closed the pipe already, which is no failure of the test.
    const std::string& text = *options.input;
    const auto saved_pipe_handling = signal(SIGPIPE, SIG_IGN);
    const bool written = text.empty() || write(in_pipe[1], text.data(), text.size()) >= 0;
    const int write_error = errno;
    signal(SIGPIPE, saved_pipe_handling);
    if (!written && write_error != EPIPE) throw std::runtime_error("write to child failed");
  }
  close(in_pipe[1]);
}

running_process::~running_process() {
  if (waited_) return;
  if (own_group_)
    kill(-pid_, SIGKILL);
  else
    kill(pid_, SIGKILL);
  wait();
}

void running_process::signal_group(int signal) const { kill(own_group_ ? -pid_ : pid_, signal); }

process_result running_process::wait() {
  process_result result;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[2] = {{out_open ? out_fd_ : -1, POLLIN, 0}, {err_open ? err_fd_ : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) read_available(out_fd_, result.out, out_open);
    if (fds[1].revents != 0) read_available(err_fd_, result.err, err_open);
  }
  close(out_fd_);
  close(err_fd_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  remove_fake_clock_names(pid_);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (WIFSIGNALED(status)) result.end_signal = WTERMSIG(status);
  if (emulated_ && result.end_signal != 0) drop_emulator_signal_note(result.err);
  return result;
}
