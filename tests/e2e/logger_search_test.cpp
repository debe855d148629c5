/*
 * Checks how the program at WEXO_PATH finds and starts a command, and what it logs about the run.
 * Small shell scripts in scratch directories print a known word, so the output tells which of them
 * ran. The later tests take the argument list to the host's limit and let several loggers append
 * to one log at the same time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "e2e/logger_support.h"

namespace {

// The text goes between single quotes in the script, so it must not contain one. It is printed
// without a newline, which lets the tests compare output exactly.
void write_tool(const temp_dir& dir, const std::string& path, const std::string& says) {
  dir.write(path, "#!/bin/sh\nprintf '%s' '" + says + "'\n");
  chmod(dir.file(path).c_str(), 0755);
}

TEST(logger_search, commands_are_found_along_path) {
  temp_dir root;
  mkdir(root.file("first").c_str(), 0755);
  mkdir(root.file("second").c_str(), 0755);
  mkdir(root.file("here").c_str(), 0755);
  write_tool(root, "second/tool", "second");
  write_tool(root, "here/tool", "here");
  write_tool(root, "here/other", "other");
  // The directory "first" stays empty, so the first row passes only if the search goes on to the
  // next entry. In the row without PATH, a tool does lie in the current directory and still must
  // not be found.
  const struct {
    const char* name;
    std::optional<std::string> path;
    std::string command;
    std::string out;
  } cases[] = {
      {"entries in order", root.file("first") + ":" + root.file("second"), "tool", "second"},
      {"empty entry is the current directory", ":" + root.file("second"), "tool", "here"},
      {"current directory not searched without an entry", root.file("second"), "other",
       "WEXO: Fatal Error - Bad command or file name\n\nWEXO: other: No such file or directory\n"},
      {"no search without PATH", std::nullopt, "tool",
       "WEXO: Fatal Error - Bad command or file name\n\nWEXO: tool: No such file or directory\n"},
      {"a name with a directory is not searched", root.file("here"), "second/tool", "second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    options.environment["PATH"] = c.path;
    // The name "second/tool" resolves only from the root directory, as "here" has no "second" in
    // it. The other cases run in "here", so its tools are reached just when the current directory
    // is searched.
    options.working_directory = c.command == "second/tool" ? root.path() : root.file("here");
    const process_result result = run_process(WEXO_PATH, {"-t", c.command}, options);
    // The tools print on standard output, the logger on standard error.
    EXPECT_EQ(result.out + result.err, c.out);
  }
}

TEST(logger_search, a_first_argument_that_is_a_path_is_the_command) {
  if (programs_emulated()) {
    GTEST_SKIP() << "qemu-user runs vfork as fork, so the logger cannot see a failed start";
  }
  temp_dir root;  // under /tmp, so its path begins with "/t" as the terse switch does
  write_tool(root, "guard", "guard ran");
  const std::string guard = root.file("guard");
  const std::string report = "Program started at ";
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;  // up to the run report, if there is one
    int exit_code;
    // Arguments are joined with single spaces and no quotes, so the one argument "env ran" can't
    // be told from two in the expected text.
    std::optional<std::string> recorded;  // program and argument string
  } cases[] = {
      {{guard, "echo", "hi"}, "guard ran", report, 0, "{[" + guard + "]} {[echo hi]}"},
      {{"-t", guard}, "guard ran", "", 0, "{[" + guard + "]} {[]}"},
      {{"/usr/bin/env", "printf", "%s", "env ran"},
       "env ran",
       report,
       0,
       "{[/usr/bin/env]} {[printf %s env ran]}"},
      // A name at the root that exists is a path too, here one that cannot be run.
      {{"/etc"},
       "",
       "WEXO: Fatal Error - Permission denied\nWEXO: /etc: Is a directory\n",
       255,
       std::nullopt},
      // Switches stay switches.
      {{"/t", "printf", "x"}, "x", "", 0, "{[printf]} {[x]}"},
      {{"-T", guard}, "guard ran", "", 0, "{[" + guard + "]} {[]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    options.environment["WEXO_RECORD"] = "classic";
    const process_result result = run_process(WEXO_PATH, c.arguments, options);
    EXPECT_EQ(result.out, c.out);
    // Rows that expect a report give only its opening, as the text after it varies with the run;
    // the others compare all of standard error.
    if (c.err == report) {
      EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(result.exit_code, c.exit_code);
    const std::optional<std::string> log = logs.read("WEXO.UTG");
    // A command that could not be started must leave no log file at all.
    EXPECT_EQ(log.has_value(), c.recorded.has_value());
    if (log && c.recorded) {
      // Cuts off the times before the first " {[" and compares everything to the end of the log,
      // so a second record would fail here as well.
      EXPECT_EQ(log->substr(log->find(" {[") + 1), *c.recorded + "\n");
    }
  }
}

// Runs the logger with the arguments -t and the command, then `size` bytes of arguments in
// pieces that the host takes one by one.
process_result run_with_arguments(const std::string& command, std::size_t size,
                                  const process_options& options) {
  // Linux limits a single argument to 32 pages, 131,072 bytes with 4 KiB pages, besides the limit
  // on the whole list. A size of 250,000 therefore goes as pieces of 100,000, 100,000 and 50,000.
  constexpr std::size_t piece = 100'000;
  std::vector<std::string> arguments{"-t", command};
  for (std::size_t left = size; left > 0; left -= std::min(left, piece)) {
    arguments.emplace_back(std::min(left, piece), 'x');
  }
  return run_process(WEXO_PATH, arguments, options);
}

// Exit code 127 with nothing printed means that the logger itself could not start. A logger that
// starts but can't start its command prints a message and exits with 255, so it counts as started.
bool started(const process_result& result) {
  return !(result.exit_code == 127 && result.out.empty() && result.err.empty());
}

TEST(logger_search, an_argument_list_that_the_host_refuses) {
  if (programs_emulated()) {
    GTEST_SKIP() << "qemu-user runs vfork as fork, so the logger cannot see a failed start";
  }
  // The command lies in a directory with a long path, which its start needs room for next
  // to the arguments: so the longest argument list with which the logger itself can start
  // is too long for the command.
  temp_dir root;
  // Each pass adds 201 characters, one level at a time because mkdir creates no parents. The path
  // ends up between 3,000 and 3,200 characters, under Linux's limit of 4,096.
  std::string directory = root.path();
  while (directory.size() < 3'000) {
    directory += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  }
  write_tool(root, directory.substr(root.path().size() + 1) + "/tool", "");
  temp_dir logs;
  process_options options;
  options.environment["WEXO"] = logs.path();
  options.environment["PATH"] = directory;

  // Binary search for the largest size with which the logger starts. It keeps `starts` as a size
  // that works, with 0 taken for granted, and `fails` as one that doesn't, which the assertion
  // checks for 16 MiB. The first probe is 8,388,608 bytes, and the loop ends when the two are
  // neighbours.
  std::size_t starts = 0, fails = std::size_t{16} << 20;
  ASSERT_FALSE(started(run_with_arguments("tool", fails, options)));
  while (fails - starts > 1) {
    const std::size_t size = starts + (fails - starts) / 2;
    (started(run_with_arguments("tool", size, options)) ? starts : fails) = size;
  }
  // Also keeps the unsigned subtraction of 10,000 below from wrapping around.
  ASSERT_GT(starts, 100'000u);
  // Probes that ran the tool may have left records in the first directory, so only a new one can
  // show that the refused run writes none.
  temp_dir fresh;
  options.environment["WEXO"] = fresh.path();
  const process_result refused = run_with_arguments("tool", starts, options);
  EXPECT_EQ(refused.err,
            "WEXO: Fatal Error - Environment or command line too big\n"
            "WEXO: tool: Argument list too long\n");
  EXPECT_EQ(refused.exit_code, 255);
  EXPECT_FALSE(fresh.read("WEXO.UTG"));
  // A little less runs.
  EXPECT_EQ(run_with_arguments("tool", starts - 10'000, options).exit_code, 0);
  EXPECT_TRUE(fresh.read("WEXO.UTG"));
}

TEST(logger_search, loggers_running_at_once_append_whole_records) {
  temp_dir logs;
  process_options options;
  options.environment["WEXO"] = logs.path();
  std::vector<std::thread> loggers;
  for (int i = 0; i < 8; ++i) {
    // The options are shared by reference and must outlive the joins below; the counter is copied
    // because the loop goes on changing it.
    loggers.emplace_back([&options, i] {
      // The argument after the `sh -c` script becomes its $0, so it labels the record without
      // affecting the command. The sleep helps the runs overlap.
      run_process(WEXO_PATH, {"-t", "sh", "-c", "sleep 0.1", "run" + std::to_string(i)}, options);
    });
  }
  for (std::thread& logger : loggers) logger.join();
  // The label is matched by a single digit, so more than ten loggers would need a wider pattern.
  const std::regex whole_record(
      R"(1\d\d \d\d \d\d \d\d:\d\d:\d\d\.\d\d 1\d\d \d\d \d\d \d\d:\d\d:\d\d\.\d\d )"
      R"(\| \d+\.\d\d \{\[sh\]\} \{\[-c sleep 0\.1 run\d\]\} \{\[exit=0 [^\]]+\]\})");
  const std::string log = logs.read("WEXO.UTG").value_or("");
  int records = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(line, whole_record)) << line;
    ++records;
  }
  // Holds only if the last record ends in a newline, so a cut-off tail is caught here. An empty or
  // missing log passes this line but fails the count.
  EXPECT_EQ(start, log.size());
  EXPECT_EQ(records, 8);
}

}  // namespace
