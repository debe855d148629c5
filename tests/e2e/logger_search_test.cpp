#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <thread>

#include "e2e/logger_support.h"

namespace {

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
  const struct {
    const char* name;
    std::optional<std::string> path;
    std::string command;
    std::string out;
  } cases[] = {
      {"entries in order", root.file("first") + ":" + root.file("second"), "tool", "second"},
      {"empty entry is the current directory", ":" + root.file("second"), "tool", "here"},
      {"current directory not searched without an entry", root.file("second"), "other",
       "WEXO: Fatal Error - Bad command or file name\n\n"},
      {"no search without PATH", std::nullopt, "tool",
       "WEXO: Fatal Error - Bad command or file name\n\n"},
      {"a name with a directory is not searched", root.file("here"), "second/tool", "second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    options.environment["PATH"] = c.path;
    options.working_directory = c.command == "second/tool" ? root.path() : root.file("here");
    const process_result result = run_process(WEXO_PATH, {"-t", c.command}, options);
    EXPECT_EQ(result.out, c.out);
  }
}

TEST(logger_search, loggers_running_at_once_append_whole_records) {
  temp_dir logs;
  process_options options;
  options.environment["WEXO"] = logs.path();
  std::vector<std::thread> loggers;
  for (int i = 0; i < 8; ++i) {
    loggers.emplace_back([&options, i] {
      run_process(WEXO_PATH, {"-t", "sh", "-c", "sleep 0.1", "run" + std::to_string(i)}, options);
    });
  }
  for (std::thread& logger : loggers) logger.join();
  const std::regex whole_record(
      R"(1\d\d \d\d \d\d \d\d:\d\d:\d\d\.\d\d 1\d\d \d\d \d\d \d\d:\d\d:\d\d\.\d\d )"
      R"(\| \d+\.\d\d \{\[sh\]\} \{\[-c sleep 0\.1 run\d\]\})");
  const std::string log = logs.read("WEXO.UTG").value_or("");
  int records = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    EXPECT_TRUE(std::regex_match(line, whole_record)) << line;
    ++records;
  }
  EXPECT_EQ(start, log.size());
  EXPECT_EQ(records, 8);
}

}  // namespace
