/*
 * Runs the logger with --alive, -on and -off, for the most part under a faked clock, and compares
 * the bytes it leaves in SYSUSAGE.ALV and SYSUSAGE.UTG. The tests follow one path: --alive stores
 * a reading, a later -on may use that reading to write the "off" that a crash left out, and the
 * system report then counts the closed period. Each test works in a temporary directory of its
 * own, so the steps within a test build on one another but the tests do not.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/logger_support.h"
#include "e2e/reporter_support.h"

namespace {

const std::string prefix = "WEXO: Fatal Error - ";

// The tests that compare readings with the fake clock's skip where the programs are
// emulated; those of errors alone run there too.
class logger_alive : public testing::Test {
 protected:
  // A fatal failure here keeps googletest from running the test's body, so a missing faketime
  // fails the test instead of skipping it. Under emulation nothing is checked here, which is why
  // each test that needs the fake clock must begin with its own skip.
  void SetUp() override {
    if (!programs_emulated()) {
      ASSERT_TRUE(fake_clock_available()) << "install Debian's faketime package";
    }
  }
  temp_dir logs;
};

// The names in a directory, sorted.
std::vector<std::string> names_in(const std::string& directory) {
  // Directory iteration has no specified order, so the names are sorted before they are compared
  // with a literal list. Hidden files are listed too, so a leftover temporary file shows up under
  // whatever name it has.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(logger_alive, writes_the_reading_into_a_new_state_file_each_time) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // The second run, five minutes later, finds the file of the first. Only the 17:35 reading may
  // remain, which shows that the file is replaced and not appended to.
  for (const char* start : {"2026-12-24 17:30:00", "2026-12-24 17:35:00"}) {
    const process_result result =
        run_process(WEXO_PATH, {"--alive"}, fake_clock_options(logs.path(), start, "1"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
  }
  EXPECT_EQ(logs.read("SYSUSAGE.ALV"), "126 12 24 17:35:00.00 \n");
  // Only the state file is left, and no log is touched.
  EXPECT_EQ(names_in(logs.path()), std::vector<std::string>{"SYSUSAGE.ALV"});
  struct stat info {};
  ASSERT_EQ(stat(logs.file("SYSUSAGE.ALV").c_str(), &info), 0);
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so an extra bit
  // of those fails the comparison as well.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(logger_alive, a_state_file_that_cannot_be_made_is_said) {
  const std::string missing = logs.file("missing");
  process_options options;
  options.environment["WEXO"] = missing;
  const process_result result = run_process(WEXO_PATH, {"--alive"}, options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, prefix + "Couldn't open state file.  File is \"" + missing +
                            "/SYSUSAGE.ALV\"\n\nWEXO: No such file or directory\n");
  EXPECT_EQ(result.exit_code, 255);

  // A directory in the state file's place is not replaced.
  ASSERT_EQ(mkdir(logs.file("SYSUSAGE.ALV").c_str(), 0755), 0);
  options.environment["WEXO"] = logs.path();
  const process_result refused = run_process(WEXO_PATH, {"--alive"}, options);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, prefix + "Couldn't write state file.  File is \"" + logs.path() +
                             "/SYSUSAGE.ALV\"\n\nWEXO: Is a directory\n");
  EXPECT_EQ(refused.exit_code, 255);
  EXPECT_EQ(names_in(logs.path()), std::vector<std::string>{"SYSUSAGE.ALV"});
}

// What -on appends, at 09:00:00 on 25 December 2026, after a system log and a state file.
TEST_F(logger_alive, on_first_ends_an_on_without_off_at_a_later_state_reading) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const std::string last_on = "on  126 12 24 08:00:00.00 \n";
  const std::string new_on = "on  126 12 25 09:00:00.00 \n";
  // An "off" is expected only when the log's last whole line is an "on" and the reading is later
  // than it but not later than now. With the "on" at 08:00:00.00, a reading of 08:00:00.01 closes
  // it and 08:00:00.00 does not; with now at 09:00:00.00 on the 25th, 09:00:00.01 is refused. In
  // Berlin 01:50 is 00:50 UTC and 03:10 is 01:10 UTC, twenty minutes later, so that period is
  // closed. After a torn line the appended text starts with a line feed, so that the new "on" gets
  // a line of its own.
  const struct {
    const char* name;
    std::string log;
    std::optional<std::string> state;  // none: no state file
    std::string appended;
    const char* zone;
  } cases[] = {
      {"a crash", last_on, "126 12 24 17:30:00.00 \n", "off 126 12 24 17:30:00.00 \n" + new_on,
       "UTC"},
      {"a crash, in other hundredths", last_on, "126 12 24 08:00:00.01 \n",
       "off 126 12 24 08:00:00.01 \n" + new_on, "UTC"},
      {"a clean shutdown", last_on + "off 126 12 24 18:00:00.00 \n", "126 12 24 17:30:00.00 \n",
       new_on, "UTC"},
      {"a state file older than the on", last_on, "126 12 23 22:00:00.00 \n", new_on, "UTC"},
      {"a state file at the on", last_on, "126 12 24 08:00:00.00 \n", new_on, "UTC"},
      {"a state file later than now", last_on, "126 12 25 09:00:00.01 \n", new_on, "UTC"},
      {"no state file", last_on, std::nullopt, new_on, "UTC"},
      {"an empty state file", last_on, "", new_on, "UTC"},
      {"a damaged state file", last_on, "126 12 24 17:3\n", new_on, "UTC"},
      {"a state file without its line end", last_on, "126 12 24 17:30:00.00 ", new_on, "UTC"},
      {"a state file of no date", last_on, "126 02 30 17:30:00.00 \n", new_on, "UTC"},
      {"an empty log", "", "126 12 24 17:30:00.00 \n", new_on, "UTC"},
      {"a torn last on", "on  126 12 24 08:00:00.00 ", "126 12 24 17:30:00.00 \n", "\n" + new_on,
       "UTC"},
      {"a crash in a log of CR LF lines", "on  126 12 24 08:00:00.00 \r\n",
       "126 12 24 17:30:00.00 \n", "off 126 12 24 17:30:00.00 \n" + new_on, "UTC"},
      // 02:30 of 29 March does not occur in Berlin and is read as standard time, 01:30 UTC;
      // 03:10, in summer time, is 01:10 UTC: earlier as an instant, later on the calendar.
      {"readings compared as instants", "on  126 03 29 02:30:00.00 \n", "126 03 29 03:10:00.00 \n",
       new_on, "Europe/Berlin"},
      {"across a change to summer time", "on  126 03 29 01:50:00.00 \n", "126 03 29 03:10:00.00 \n",
       "off 126 03 29 03:10:00.00 \n" + new_on, "Europe/Berlin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps one case's state file from reaching the next, which the
    // case without a state file depends on.
    temp_dir fresh;
    fresh.write("SYSUSAGE.UTG", c.log);
    if (c.state) fresh.write("SYSUSAGE.ALV", *c.state);
    const process_result result = run_process(
        WEXO_PATH, {"-on"}, fake_clock_options(fresh.path(), "2026-12-25 09:00:00", "1", c.zone));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_code, 0);
    // The old log must come back byte for byte in front of the new lines, even where it is torn or
    // ends its lines in CR LF.
    EXPECT_EQ(fresh.read("SYSUSAGE.UTG"), c.log + c.appended);
    // -on only reads the state file: it stays as it was, and where there was none, none is made.
    EXPECT_EQ(fresh.read("SYSUSAGE.ALV"), c.state);
  }
}

TEST_F(logger_alive, the_system_report_ends_the_crashed_period_at_the_state_reading) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  logs.write("SYSUSAGE.UTG",
             "on  126 12 24 08:00:00.00 \n"
             "off 126 12 24 12:00:00.00 \n"
             "on  126 12 24 13:00:00.00 \n");
  // The log's last "on", at 13:00, is still open, and this reading is the only source for its end.
  // It must be stored before -on runs; -on then writes "off" at 18:30:15 ahead of its own "on",
  // which gives 5:30:15.
  ASSERT_EQ(run_process(WEXO_PATH, {"--alive"},
                        fake_clock_options(logs.path(), "2026-12-24 18:30:15", "1"))
                .exit_code,
            0);
  ASSERT_EQ(
      run_process(WEXO_PATH, {"-on"}, fake_clock_options(logs.path(), "2026-12-25 09:00:00", "1"))
          .exit_code,
      0);
  ASSERT_EQ(
      run_process(WEXO_PATH, {"-off"}, fake_clock_options(logs.path(), "2026-12-25 10:00:00", "1"))
          .exit_code,
      0);
  // 4:00:00 and 5:30:15 on the 24th, 1:00:00 on the 25th.
  const process_result report = run_wexa_in(logs, {"/SY"}, {{"TZ", "UTC"}});
  EXPECT_EQ(report.out,
            "System Usage Totals:\n"
            "\tSystem usage on 24 December 2026 was 9:30:15.00\n"
            "\tSystem usage on 25 December 2026was 1:00:00.00\n"
            "   Total system usage: 10:30:15.00\n\f");
  EXPECT_EQ(report.exit_code, 0);
}

TEST_F(logger_alive, a_state_file_another_user_planted_is_neither_read_nor_replaced) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  if (geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
  const passwd* other = getpwnam("nobody");
  if (other == nullptr) GTEST_SKIP() << "no user nobody";
  const std::string shared = logs.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  // mkdir's mode is cut by the umask, so the full mode is set separately. With the sticky bit, as
  // in /tmp, everyone may create files but may not remove those of others.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string planted = "126 12 24 17:30:00.00 \n";
  const std::string state = shared + "/SYSUSAGE.ALV";
  logs.write("shared/SYSUSAGE.UTG", "on  126 12 24 08:00:00.00 \n");
  logs.write("shared/SYSUSAGE.ALV", planted);
  // Only the state file changes hands; the log still belongs to the user running the test.
  ASSERT_EQ(lchown(state.c_str(), other->pw_uid, 0), 0);

  // The log and reading are those of the plain crash case above, where an "off" is written. Its
  // absence here therefore comes from the file's owner alone, and -on still succeeds.
  const process_result on =
      run_process(WEXO_PATH, {"-on"}, fake_clock_options(shared, "2026-12-25 09:00:00", "1"));
  EXPECT_EQ(on.exit_code, 0);
  EXPECT_EQ(logs.read("shared/SYSUSAGE.UTG"),
            "on  126 12 24 08:00:00.00 \non  126 12 25 09:00:00.00 \n");

  // The test runs as root, whom the sticky bit does not hold back, so the refusal is the program's
  // own check and not an error from the system.
  const process_result alive =
      run_process(WEXO_PATH, {"--alive"}, fake_clock_options(shared, "2026-12-25 09:05:00", "1"));
  EXPECT_EQ(alive.out, "");
  EXPECT_EQ(alive.err, prefix + "Couldn't open state file.  File is \"" + state +
                           "\"\n\nWEXO: owned by another user\n");
  EXPECT_EQ(alive.exit_code, 255);
  EXPECT_EQ(logs.read("shared/SYSUSAGE.ALV"), planted);
  EXPECT_EQ(names_in(shared), (std::vector<std::string>{"SYSUSAGE.ALV", "SYSUSAGE.UTG"}));
}

}  // namespace
