#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <thread>

#include "e2e/logger_support.h"

namespace {

// The signals named in a mask of /proc/PID/status (SigIgn, SigBlk), which has signal N at
// bit N - 1.
bool in_mask(const std::string& status, const std::string& key, int signal) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(key + ":")) continue;
    const std::uint64_t mask = std::stoull(line.substr(key.size() + 1), nullptr, 16);
    return (mask >> (signal - 1) & 1) != 0;
  }
  ADD_FAILURE() << "no " << key << " in " << status;
  return false;
}

// The command starts with the signal handling and the mask that the logger was started
// with, whatever the logger does with them while it waits; an ignored SIGCHLD, which would
// leave the logger no status to wait for, still gives the command's exit status.
TEST(logger_signals, the_command_inherits_the_handling_and_mask_the_logger_found) {
  const struct {
    const char* name;
    std::vector<int> ignored;
    std::vector<int> blocked;
  } cases[] = {
      {"SIGCHLD ignored", {SIGCHLD}, {}},
      {"passed-on signals ignored, as nohup leaves them", {SIGHUP, SIGTERM, SIGPIPE}, {}},
      {"SIGINT and SIGQUIT ignored, as a background job has them", {SIGINT, SIGQUIT}, {}},
      {"signals blocked", {}, {SIGUSR1, SIGCHLD, SIGINT}},
      {"nothing ignored or blocked", {}, {}},
  };
  const int looked_at[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE,
                           SIGALRM, SIGTERM, SIGCHLD, SIGXCPU, SIGXFSZ, SIGPOLL};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    options.ignored_signals = c.ignored;
    options.blocked_signals = c.blocked;
    // cat, unlike a shell, leaves the handling and the mask as it finds them.
    const process_result result =
        run_process(WEXO_PATH, {"-t", "cat", "/proc/self/status"}, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.end_signal, 0);
    EXPECT_NE(logs.read("WEXO.UTG").value_or("").find("]} {[exit=0 "), std::string::npos);
    const std::string& status = result.out;
    for (const int signal : looked_at) {
      SCOPED_TRACE(signal);
      EXPECT_EQ(in_mask(status, "SigIgn", signal),
                std::find(c.ignored.begin(), c.ignored.end(), signal) != c.ignored.end());
      EXPECT_EQ(in_mask(status, "SigBlk", signal),
                std::find(c.blocked.begin(), c.blocked.end(), signal) != c.blocked.end());
    }
  }
}

// Ctrl-C in a shell script's loop of logged commands stops the script, as it would without
// the logger: the logger ends by SIGINT as its command did, and bash, which sees a child
// ended by the signal it got too, ends by it in turn. (dash ends by the signal itself
// whatever the child did, so it shows nothing here.)
TEST(logger_signals, ctrl_c_stops_a_shell_loop_of_logged_commands) {
  temp_dir logs;
  process_options options;
  options.environment["WEXO"] = logs.path();
  options.working_directory = logs.path();
  const std::string first = "echo $$ > started; exec sleep 30";
  // The shell calls wexo through a function, which holds the emulator of a cross build too.
  const std::string script = "wexo() { " + shell_words(WEXO_PATH) + " \"$@\"; }; wexo -t sh -c '" +
                             first + "'; wexo -t sleep 30; echo after";
  running_process shell("/bin/bash", {"-c", script}, options, true);
  for (int tries = 0; tries < 2000 && logs.read("started").value_or("").empty(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  shell.signal_group(SIGINT);
  const process_result result = shell.wait();
  EXPECT_EQ(result.end_signal, SIGINT);
  EXPECT_EQ(result.out, "");
  const std::string log = logs.read("WEXO.UTG").value_or("");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("]} {[signal=2 "), std::string::npos) << log;
}

}  // namespace
