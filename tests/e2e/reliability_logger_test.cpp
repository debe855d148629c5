/*
 * End-to-end tests that run the wexo program as a child process on a temporary log directory,
 * named by the WEXO environment variable, and compare its output, its exit status and its two
 * logs, WEXO.UTG for runs and SYSUSAGE.UTG for power records, with what is expected. They cover
 * endings by signal, directories that refuse the logs, a file size limit met in mid-record, and
 * many loggers appending at once. The refusal tests share expect_refused, which is given the
 * function that starts wexo; the concurrency tests share run_workers and then let the reporter at
 * WEXA_PATH read the same log. Each test makes its own temp_dir, so no log state passes between
 * them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/logger_support.h"

namespace {

// A clock reading as write_clock_reading prints it, in a pattern.
const std::string reading_pattern = R"(\d{2,3} \d\d \d\d \d\d:\d\d:\d\d\.\d\d )";

std::string regex_escape(const std::string& text) {
  // In the replacement text `$&` stands for the matched character and the backslash is literal, so
  // "400.00" becomes "400\.00". Without this the `$$` and `.` of a script or a number would act as
  // pattern syntax.
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::vector<std::string> lines_of(const std::string& text) {
  // getline drops the line ends and also returns a last line that has none, so a caller that cares
  // about the final newline must check the text itself.
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Waits until a file that the command writes when it has started is there and not empty.
std::string wait_for_file(const temp_dir& dir, const std::string& name) {
  // 2000 tries with 5 ms between them give a slow machine at least 10 seconds before the test
  // fails.
  for (int tries = 0; tries < 2000; ++tries) {
    const std::optional<std::string> content = dir.read(name);
    // The newline at the end shows that the whole line has been written, so half a pid is never
    // returned. The empty check must come before back(), which is undefined on an empty string.
    if (content && !content->empty() && content->back() == '\n') return *content;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // ADD_FAILURE rather than FAIL, because FAIL returns without a value and so cannot be used in a
  // function that returns a string.
  ADD_FAILURE() << name << " never appeared";
  return {};
}

TEST(reliability_logger, a_command_ended_by_a_signal_is_recorded) {
  // The command tells its pid once it runs, then waits to be interrupted.
  const std::string script = "ulimit -c 0; echo $$ > started; exec sleep 60";
  // Who gets the signal: the whole process group (as the console sends Ctrl-C and
  // Ctrl-backslash, and a closed terminal SIGHUP), the command, or the logger alone. The
  // logger passes on what would end it, writes the record and ends by the same signal.
  enum target { group, command, logger_alone };
  const struct {
    const char* name;
    int signal;
    target to;
  } cases[] = {
      {"Ctrl-C to the process group", SIGINT, group},
      {"Ctrl-backslash to the process group", SIGQUIT, group},
      {"the command killed", SIGKILL, command},
      {"the command terminated", SIGTERM, command},
      {"a closed terminal's hangup to the process group", SIGHUP, group},
      {"a termination to the process group", SIGTERM, group},
      {"the logger hung up, the command follows", SIGHUP, logger_alone},
      {"the logger terminated, the command follows", SIGTERM, logger_alone},
      {"SIGUSR1 to the logger", SIGUSR1, logger_alone},
      {"SIGUSR2 to the logger", SIGUSR2, logger_alone},
      {"SIGALRM to the logger", SIGALRM, logger_alone},
      {"SIGVTALRM to the logger", SIGVTALRM, logger_alone},
      {"SIGPROF to the logger", SIGPROF, logger_alone},
      {"SIGXCPU to the logger, whose default writes a core file", SIGXCPU, logger_alone},
      {"SIGPIPE to the logger", SIGPIPE, logger_alone},
      {"SIGPOLL to the logger", SIGPOLL, logger_alone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    options.environment["WEXO_RECORD"] = std::nullopt;
    // The script writes `started` by a relative name, so it must run in the directory that
    // wait_for_file polls. A core file with a relative name would land here too, where the last
    // check of the loop looks for it.
    options.working_directory = logs.path();
    running_process logger(WEXO_PATH, {"sh", "-c", script}, options, true);
    // No signal may be sent before the command is running. The shell writes its own pid, and
    // `exec` keeps that pid for sleep, so the number stays right for the case that signals the
    // command.
    const std::string pid_text = wait_for_file(logs, "started");
    switch (c.to) {
      case group: logger.signal_group(c.signal); break;
      case command: kill(std::stoi(pid_text), c.signal); break;
      case logger_alone: kill(logger.pid(), c.signal); break;
    }
    const process_result result = logger.wait();

    EXPECT_EQ(result.end_signal, c.signal);
    EXPECT_EQ(result.out, "");
    std::smatch report;
    // Each reading pattern ends in a space, which is why one stands before each line end here. The
    // group captures the seconds for the check of the log below, so a mismatch has to stop the
    // test.
    ASSERT_TRUE(std::regex_match(
        result.err, report,
        std::regex("Program started at " + reading_pattern + "\nProgram  ended  at " +
                   reading_pattern + "\nProgram took (\\d+\\.\\d\\d) seconds to run\n")))
        << result.err;
    const std::optional<std::string> log = logs.read("WEXO.UTG");
    ASSERT_TRUE(log);
    // The record must hold the same seconds as the report on standard error, the arguments joined
    // by spaces, and the signal's number: SIGINT gives `signal=2`.
    EXPECT_TRUE(std::regex_match(
        *log,
        std::regex(reading_pattern + reading_pattern + "\\| " + regex_escape(report[1].str()) +
                   " \\{\\[sh\\]\\} \\{\\[" + regex_escape("-c " + script) +
                   "\\]\\} \\{\\[signal=" + std::to_string(c.signal) + " user=[^\\]]+\\]\\}\n")))
        << *log;
    // The logger wrote no core file of its own where it ran.
    EXPECT_FALSE(logs.read("core"));
  }
}

// Runs the logger as nobody when the test runs as root, so that file permissions bite.
process_result run_wexo_unprivileged(const std::vector<std::string>& arguments,
                                     const process_options& options) {
  if (geteuid() != 0) return run_process(WEXO_PATH, arguments, options);
  // Root's supplementary groups are dropped as well, since a group left over could still grant
  // access to the directory.
  std::vector<std::string> words{"--reuid=65534", "--regid=65534", "--clear-groups"};
  // The program may take more than one word to start, so its words go after setpriv's options and
  // before the arguments meant for wexo.
  const std::vector<std::string> wexo = program_words(WEXO_PATH);
  words.insert(words.end(), wexo.begin(), wexo.end());
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_process("/usr/bin/setpriv", words, options);
}

// The logger refuses before the command runs, so the command prints nothing.
void expect_refused(const std::string& directory, const std::string& reason,
                    process_result (*run)(const std::vector<std::string>&,
                                          const process_options&)) {
  const std::string prefix = "WEXO: Fatal Error - ";
  process_options options;
  options.environment["WEXO"] = directory;
  const process_result run_result = run({"echo", "ran"}, options);
  EXPECT_EQ(run_result.out, "");
  EXPECT_EQ(run_result.err, prefix + "Couldn't open master file.  File is \"" + directory +
                                "/WEXO.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(run_result.exit_code, 255);

  // A power record goes to the other log, so this takes the second open path, with its own message
  // but the same reason and exit code.
  const process_result power = run({"-off"}, options);
  EXPECT_EQ(power.err, prefix + "Couldn't open system log file.  File is \"" + directory +
                           "/SYSUSAGE.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(power.exit_code, 255);
}

process_result run_wexo(const std::vector<std::string>& arguments, const process_options& options) {
  return run_process(WEXO_PATH, arguments, options);
}

TEST(reliability_logger, a_log_directory_that_cannot_take_the_logs) {
  const struct {
    const char* name;
    void (*prepare)(const temp_dir&);
    const char* directory;  // below the temporary directory
    const char* reason;
  } cases[] = {
      {"a directory path through a regular file",
       [](const temp_dir& dir) { dir.write("plain", "text\n"); }, "plain", "Not a directory"},
      {"the log names a directory",
       [](const temp_dir& dir) {
         // The parent has to be made first. Both log names are then taken by directories, because
         // expect_refused tries a run and a power record in turn.
         mkdir(dir.file("logs").c_str(), 0755);
         mkdir(dir.file("logs/WEXO.UTG").c_str(), 0755);
         mkdir(dir.file("logs/SYSUSAGE.UTG").c_str(), 0755);
       },
       "logs", "not a regular file"},
      {"a missing directory", [](const temp_dir&) {}, "missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    c.prepare(dir);
    expect_refused(dir.file(c.directory), c.reason, run_wexo);
  }
}

TEST(reliability_logger, a_log_directory_without_write_permission) {
  temp_dir dir;
  chmod(dir.path().c_str(), 0755);  // for nobody to reach
  // Mode 0555 lets the directory be entered and listed, but no file can be created in it.
  mkdir(dir.file("locked").c_str(), 0555);
  // A harmless call first shows whether setpriv works here and whether nobody can reach the
  // program; otherwise its failure would look like a wrong refusal.
  if (geteuid() == 0 && run_wexo_unprivileged({"--version"}, {}).exit_code != 0) {
    GTEST_SKIP() << "running as root, and wexo cannot be run as nobody with setpriv";
  }
  expect_refused(dir.file("locked"), "Permission denied", run_wexo_unprivileged);
  EXPECT_FALSE(dir.read("locked/WEXO.UTG"));
  EXPECT_FALSE(dir.read("locked/SYSUSAGE.UTG"));
}

// Sets the file size limit of this process, which the programs it starts inherit, for as
// long as it lives.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Only the soft limit is changed. The hard limit stays as it was, so that the destructor may
    // raise the soft one again without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~file_size_limit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy would restore the limit at the end of its own life, while the first object was still
  // meant to hold it.
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit saved_{};
};

TEST(reliability_logger, a_record_beyond_the_file_size_limit_is_a_write_failure) {
  temp_dir logs;
  std::string earlier;
  // Each line is 66 bytes, so the loop stops at 16 lines, 1056 bytes.
  while (earlier.size() < 1'000)
    earlier += "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[A]}\n";
  logs.write("WEXO.UTG", earlier);
  logs.write("SYSUSAGE.UTG", earlier);
  process_options options;
  options.environment["WEXO"] = logs.path();
  process_result run, power;
  {
    // The limit is 1076 bytes: 20 bytes of a new record would fit, but even the shortest, an `on`
    // record of 26 bytes, would not. A plain append could thus leave a torn line, which the last
    // checks rule out. The limit ends with the block.
    const file_size_limit just_above(earlier.size() + 20);
    run = run_process(WEXO_PATH, {"-t", "true"}, options);
    power = run_process(WEXO_PATH, {"-on"}, options);
  }
  EXPECT_EQ(run.err, "WEXO: Fatal Error - Couldn't write master file.  File is \"" + logs.path() +
                         "/WEXO.UTG\"\n\nWEXO: File too large\n");
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_EQ(power.err, "WEXO: Fatal Error - Couldn't write system log file.  File is \"" +
                           logs.path() + "/SYSUSAGE.UTG\"\n\nWEXO: File too large\n");
  EXPECT_EQ(power.exit_code, 255);
  // Nothing of the record is in the log, so no torn line is left behind.
  EXPECT_EQ(logs.read("WEXO.UTG"), earlier);
  EXPECT_EQ(logs.read("SYSUSAGE.UTG"), earlier);
}

constexpr int worker_count = 8;
constexpr int runs_per_worker = 300;

// Starts `worker_count` shells at once, each calling wexo `runs_per_worker` times with its
// worker number and the call's number as arguments, and waits for all of them.
void run_workers(const temp_dir& logs, const std::string& loop_body) {
  // The word `sh` after the loop text becomes `$0`, so the worker number is `$1` in the loop body.
  // The first wexo call that fails ends its shell with 1, which the exit code check reports.
  process_options options;
  options.environment["WEXO"] = logs.path();
  // The shell calls wexo through a function, which holds the emulator of a cross build too.
  const std::string loop = "wexo() { " + shell_words(WEXO_PATH) +
                           " \"$@\"; }; i=0; while [ $i -lt " + std::to_string(runs_per_worker) +
                           " ]; do " + loop_body + " || exit 1; i=$((i+1)); done";
  std::vector<std::unique_ptr<running_process>> workers;
  for (int w = 0; w < worker_count; ++w) {
    workers.push_back(std::make_unique<running_process>(
        "/bin/sh", std::vector<std::string>{"-c", loop, "sh", std::to_string(w)}, options));
  }
  // Waiting starts only after all the shells have been started; waiting inside the first loop
  // would run them one after another.
  for (auto& worker : workers) {
    const process_result result = worker->wait();
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  }
}

TEST(reliability_logger, concurrent_loggers_keep_every_run_record_whole) {
  temp_dir logs;
  run_workers(logs, "wexo -t true \"w$1\" $i");

  const std::optional<std::string> log = logs.read("WEXO.UTG");
  ASSERT_TRUE(log);
  // The whole line must match, so two records mixed together fail. The group captures the worker
  // and call, such as `w3 17`, which is unique to one run.
  const std::regex record(reading_pattern + reading_pattern +
                          R"(\| \d+\.\d\d \{\[true\]\} \{\[(w\d+ \d+)\]\} \{\[exit=0 [^\]]+\]\})");
  std::set<std::string> runs;
  for (const std::string& line : lines_of(*log)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, record)) << line;
    EXPECT_TRUE(runs.insert(match[1].str()).second) << "twice: " << line;
  }
  // 8 workers with 300 runs each make 2400 different pairs. As duplicates are caught above, a
  // smaller set means that records were lost.
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(worker_count * runs_per_worker));
  EXPECT_TRUE(log->ends_with('\n'));

  process_options options;
  options.environment["WEXO"] = logs.path();
  const process_result report = run_process(WEXA_PATH, {"/OP"}, options);
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("\ttrue twas executed " +
                            std::to_string(worker_count * runs_per_worker) + " times for "),
            std::string::npos)
      << report.out;
}

TEST(reliability_logger, concurrent_power_records_keep_every_record_whole) {
  temp_dir logs;
  // Even calls write `on` and odd ones `off`, starting at 0, so a worker writes 150 of each.
  run_workers(logs, "if [ $((i % 2)) = 0 ]; then wexo -on; else wexo -off; fi");

  const std::optional<std::string> log = logs.read("SYSUSAGE.UTG");
  ASSERT_TRUE(log);
  // `on` is padded to the width of `off` and its space, so the comparison below needs both spaces.
  const std::regex record("(on  |off )" + reading_pattern);
  int on_count = 0, off_count = 0;
  for (const std::string& line : lines_of(*log)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, record)) << line;
    (match[1] == "on  " ? on_count : off_count) += 1;
  }
  // Workers interleave freely, so the kinds are counted and their order is not checked. Half of
  // 2400 is 1200 of each, which holds only while runs_per_worker is even.
  EXPECT_EQ(on_count, worker_count * runs_per_worker / 2);
  EXPECT_EQ(off_count, worker_count * runs_per_worker / 2);
  EXPECT_FALSE(logs.read("WEXO.UTG"));

  process_options options;
  options.environment["WEXO"] = logs.path();
  const process_result report = run_process(WEXA_PATH, {"/SY"}, options);
  EXPECT_EQ(report.exit_code, 0) << report.err;
  // back() below needs output that is not empty. The form feed it looks for is the end of a
  // finished report.
  ASSERT_FALSE(report.out.empty());
  EXPECT_EQ(report.out.back(), '\f');
}

}  // namespace
