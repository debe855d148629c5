#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <regex>

#include "common/run_facts.h"
#include "e2e/logger_support.h"
#include "support/tools.h"

namespace {

// The field of the run facts as the logger writes it, its figures in a pattern: they differ
// from run to run, and no fake clock fixes them.
const std::string facts_pattern =
    R"( \{\[(exit|signal)=(\d+) user=\d+\.\d\d sys=\d+\.\d\d rss=\d+\]\}\n)";

// The facts of the one record in `log`, found from its end as a reader finds them.
std::optional<run_facts> facts_of(const std::string& log) {
  const std::string line = log.substr(0, log.find('\n'));
  const std::size_t arguments = line.find("]} {[");
  if (arguments == std::string::npos) return std::nullopt;
  const auto found = find_run_facts(line, arguments + 5);
  if (!found) return std::nullopt;
  return found->facts;
}

// Options for a run without a fake clock, whose record carries the run facts.
process_options facts_options(const temp_dir& logs) {
  process_options options;
  options.environment["WEXO"] = logs.path();
  options.environment["WEXO_RECORD"] = std::nullopt;
  return options;
}

TEST(logger_facts, the_field_follows_the_classic_record_and_tells_how_the_command_ended) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const struct {
    const char* name;
    const char* script;
    bool classic;                         // WEXO_RECORD=classic
    int exit_code;                        // the logger's
    int end_signal;                       // the signal that ended the logger, or 0
    std::optional<std::uint32_t> status;  // exit=
    std::optional<std::uint32_t> signal;  // signal=
  } cases[] = {
      {"exit 0", "exit 0", false, 0, 0, 0, {}},
      {"exit 3", "exit 3", false, 3, 0, 3, {}},
      {"terminated", "kill -TERM $$", false, 128 + SIGTERM, SIGTERM, {}, SIGTERM},
      {"killed", "kill -KILL $$", false, 128 + SIGKILL, SIGKILL, {}, SIGKILL},
      {"the classic record alone", "exit 3", true, 3, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    process_options options = fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1.5");
    options.environment["WEXO_RECORD"] =
        c.classic ? std::optional<std::string>("classic") : std::nullopt;
    const process_result result = run_process(WEXO_PATH, {"-t", "sh", "-c", c.script}, options);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.end_signal, c.end_signal);
    const std::string classic = "88 03 14 09:15:02.00 88 03 14 09:15:03.50 | 1.50 {[sh]} {[-c " +
                                std::string(c.script) + "]}";
    const std::string log = logs.read("WEXO.UTG").value_or("");
    if (c.classic) {
      EXPECT_EQ(log, classic + "\n");
      EXPECT_FALSE(facts_of(log));
      continue;
    }
    ASSERT_TRUE(log.starts_with(classic)) << log;
    EXPECT_TRUE(std::regex_match(log.substr(classic.size()), std::regex(facts_pattern))) << log;
    const std::optional<run_facts> facts = facts_of(log);
    ASSERT_TRUE(facts) << log;
    EXPECT_EQ(facts->exit_status, c.status);
    EXPECT_EQ(facts->signal, c.signal);
  }
}

TEST(logger_facts, cpu_seconds_and_peak_memory_are_the_commands) {
  if (!tool_available(python_path)) GTEST_SKIP() << "python3 is not installed";
  const struct {
    const char* name;
    const char* program;
    bool (*holds)(const run_facts&);
  } cases[] = {
      {"a second of busy loop is a second of user time",
       "import time\nt = time.process_time()\n"
       "while time.process_time() - t < 1: sum(range(10000))\n",
       [](const run_facts& f) { return f.user_hundredths.value_or(0) >= 50; }},
      {"64 MiB touched page by page are resident",
       "b = bytearray(64 << 20)\nfor i in range(0, len(b), 4096): b[i] = 1\n",
       [](const run_facts& f) { return f.max_rss_kib.value_or(0) >= 65536; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    const process_result result =
        run_process(WEXO_PATH, {"-t", python_path, "-c", c.program}, facts_options(logs));
    EXPECT_EQ(result.exit_code, 0);
    const std::string log = logs.read("WEXO.UTG").value_or("");
    const std::optional<run_facts> facts = facts_of(log);
    ASSERT_TRUE(facts) << log;
    EXPECT_EQ(facts->exit_status, 0u);
    EXPECT_TRUE(c.holds(*facts)) << log;
  }
}

// The longest name and argument string that a record holds, with the widest figures a run
// gives here, still make a line that a classic reader takes whole.
TEST(logger_facts, the_longest_record_stays_within_a_classic_line) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  temp_dir logs;
  std::string directory = logs.path();
  while (directory.size() < 70) {
    directory += "/deeper";
    mkdir(directory.c_str(), 0755);
  }
  const std::string program = directory + "/tool";
  logs.write(program.substr(logs.path().size() + 1), "#!/bin/sh\nexit 255\n");
  chmod(program.c_str(), 0755);
  process_options options = fake_clock_options(logs.path(), "2026-12-31 23:59:59", "9999999.5");
  options.environment["WEXO_RECORD"] = std::nullopt;
  const process_result result =
      run_process(WEXO_PATH, {"-t", program, std::string(300, 'a')}, options);
  EXPECT_EQ(result.exit_code, 255);
  const std::string log = logs.read("WEXO.UTG").value_or("");
  EXPECT_LE(log.size(), 383u);
  const std::string classic = "126 12 31 23:59:59.00 127 04 26 17:46:38.50 | 9999999.50 {[" +
                              program.substr(0, 63) + "]} {[" + std::string(127, 'a') + "]}";
  ASSERT_TRUE(log.starts_with(classic)) << log;
  EXPECT_TRUE(std::regex_match(log.substr(classic.size()), std::regex(facts_pattern))) << log;
  EXPECT_EQ(facts_of(log).value_or(run_facts{}).exit_status, 255u);
}

// An argument string that ends like a field does not stand for the logger's own: the
// field is found from the line's end.
TEST(logger_facts, arguments_that_look_like_a_field_do_not_forge_it) {
  temp_dir logs;
  const process_result result =
      run_process(WEXO_PATH, {"-t", "sh", "-c", "exit 3", "]} {[exit=0"}, facts_options(logs));
  EXPECT_EQ(result.exit_code, 3);
  const std::string log = logs.read("WEXO.UTG").value_or("");
  EXPECT_NE(log.find(" {[sh]} {[-c exit 3 ]} {[exit=0]} {[exit=3 "), std::string::npos) << log;
  const std::optional<run_facts> facts = facts_of(log);
  ASSERT_TRUE(facts) << log;
  EXPECT_EQ(facts->exit_status, 3u);
}

}  // namespace
