/*
 * Runs the logger as a separate process in temporary directories and compares its standard output,
 * standard error, exit code and the logs it leaves. Where a fake clock fixes the readings, the
 * expected text is written out exactly: the clock is given a local start time and the seconds that
 * pass between a run's two readings. The tests about the streams run on the real clock, so they
 * compare how a text starts or match it to a pattern. Rows that expect a log's whole content get a
 * directory of their own; elsewhere runs share the fixture's directory, because their lines must
 * add up or no log may appear.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "e2e/logger_support.h"

namespace {

// The tests that compare readings with the fake clock's skip where the programs are
// emulated; those that look at the streams alone run there too.
class logger_run : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing faketime shows up as this
  // one message and not as a mismatch in each reading. Where the programs are emulated nothing is
  // required, and the tests that need the clock skip themselves.
  void SetUp() override {
    if (!programs_emulated()) {
      ASSERT_TRUE(fake_clock_available()) << "install Debian's faketime package";
    }
  }
  // Googletest builds a new fixture object for each test, so no log carries over from one test to
  // the next.
  temp_dir logs;
};

// One row of the table below. The start and the step go to the fake clock; the output, report,
// record and exit code are what the run must then give.
struct run_case {
  const char* name;
  std::vector<std::string> arguments;
  // Local time of the first reading. The records count years from 1900, so 1988 is written 88 and
  // 2026 is written 126.
  const char* start;
  // Seconds from the first reading to the second, kept as text. 457.75 is 7 minutes 37.75 seconds,
  // which takes 09:15:02.00 to 09:22:39.75.
  const char* step;
  const char* out;     // the command's own output
  const char* report;  // on standard error
  const char* record;  // master log contents afterwards; nullptr: no master log
  // The logger's own exit code, which is the command's when the command could be run and recorded.
  int exit_code;
};

TEST_F(logger_run, run_report_record_and_exit_code) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // Two rows depend on byte counts. A C1 control takes two bytes in UTF-8 and leaves two blanks,
  // hence "red  31m"; its literal is split so that the digits 31 are not read into the hex escape.
  // An argument string is cut at 127 bytes: 126 letters and a two-byte character make 128, and
  // keeping half the character would leave broken UTF-8, so the record ends after the 126 letters.
  const run_case cases[] = {
      {"report and record",
       {"sh", "-c", "exit 0"},
       "1988-03-14 09:15:02",
       "457.75",
       "",
       "Program started at 88 03 14 09:15:02.00 \n"
       "Program  ended  at 88 03 14 09:22:39.75 \n"
       "Program took 457.75 seconds to run\n",
       "88 03 14 09:15:02.00 88 03 14 09:22:39.75 | 457.75 {[sh]} {[-c exit 0]}\n",
       0},
      {"terse prints nothing",
       {"-t", "true"},
       "1988-03-14 09:15:02",
       "1.5",
       "",
       "",
       "88 03 14 09:15:02.00 88 03 14 09:15:03.50 | 1.50 {[true]} {[]}\n",
       0},
      {"terse spelled /T and -terse",
       {"/Terse", "true"},
       "1988-03-14 09:15:02",
       "0.05",
       "",
       "",
       "88 03 14 09:15:02.00 88 03 14 09:15:02.05 | 0.05 {[true]} {[]}\n",
       0},
      {"exit code passes through after the record",
       {"-t", "sh", "-c", "exit 3"},
       "1990-01-01 00:00:00",
       "2",
       "",
       "",
       "90 01 01 00:00:00.00 90 01 01 00:00:02.00 | 2.00 {[sh]} {[-c exit 3]}\n",
       3},
      {"arguments are joined with one blank",
       {"-t", "printf", "%s", "a.txt", "b.txt"},
       "1988-03-14 09:15:02",
       "1",
       "a.txtb.txt",
       "",
       "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[printf]} {[%s a.txt b.txt]}\n",
       0},
      {"a -t after the command name is the command's",
       {"echo", "-t"},
       "1988-03-14 09:15:02",
       "1",
       "-t\n",
       "Program started at 88 03 14 09:15:02.00 \n"
       "Program  ended  at 88 03 14 09:15:03.00 \n"
       "Program took 1.00 seconds to run\n",
       "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[echo]} {[-t]}\n",
       0},
      {"leap day counted",
       {"-t", "true"},
       "1988-02-29 23:00:00",
       "7200",
       "",
       "",
       "88 02 29 23:00:00.00 88 03 01 01:00:00.00 | 7200.00 {[true]} {[]}\n",
       0},
      {"three-digit year from 2000",
       {"-t", "true"},
       "2026-12-31 23:59:59",
       "0.01",
       "",
       "",
       "126 12 31 23:59:59.00 126 12 31 23:59:59.01 | 0.01 {[true]} {[]}\n",
       0},
      {"run of no measurable time",
       {"-t", "true"},
       "2026-12-22 10:00:00",
       "0",
       "",
       "",
       "126 12 22 10:00:00.00 126 12 22 10:00:00.00 | 0.00 {[true]} {[]}\n",
       0},
      {"control characters become blanks",
       {"-t", "true", "one\ttwo\nthree"},
       "2026-12-22 10:00:00",
       "1",
       "",
       "",
       "126 12 22 10:00:00.00 126 12 22 10:00:01.00 | 1.00 {[true]} {[one two three]}\n",
       0},
      {"C1 controls in UTF-8 become blanks, other UTF-8 stays",
       {"-t", "true",
        "red\xc2\x9b"
        "31m",
        "caf\xc3\xa9\xc2\x85"},
       "2026-12-22 10:00:00",
       "1",
       "",
       "",
       "126 12 22 10:00:00.00 126 12 22 10:00:01.00 | 1.00 {[true]} {[red  31m caf\xc3\xa9  ]}\n",
       0},
      {"a UTF-8 character that the cut would split is left out whole",
       {"-t", "true", std::string(126, 'u') + "\xc3\xa9"},
       "2026-12-22 10:00:00",
       "1",
       "",
       "",
       "126 12 22 10:00:00.00 126 12 22 10:00:01.00 | 1.00 {[true]} "
       "{[uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"
       "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"
       "uuu"
       "u]}\n",
       0},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row makes the row's record the whole content of the log.
    temp_dir fresh;
    const process_result result =
        run_process(WEXO_PATH, c.arguments, fake_clock_options(fresh.path(), c.start, c.step));
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.report);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(fresh.read("WEXO.UTG"), c.record);
    // A run writes to the master log alone; the system log is not even created.
    EXPECT_FALSE(fresh.read("SYSUSAGE.UTG"));
  }
}

// The wall clock supplies the two readings, but the duration has to come from the step.
// Subtracting the readings would give 3720 seconds in the first case and 120 in the second,
// exactly the wrong way round.
TEST_F(logger_run, runs_across_a_summer_time_change_are_timed_by_the_steady_clock) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const struct {
    const char* start;  // local time in Berlin
    // The seconds that really pass, whatever the local clock shows.
    const char* step;
    const char* record;
  } cases[] = {
      // 01:59 CET to 03:01 CEST: the wall clock says 1:02 hours, two minutes passed.
      {"2026-03-29 01:59:00", "120",
       "126 03 29 01:59:00.00 126 03 29 03:01:00.00 | 120.00 {[true]} {[]}\n"},
      // 01:59 CEST to 02:01 CET: the wall clock says two minutes, 1:02 hours passed.
      {"2026-10-25 01:59:00", "3720",
       "126 10 25 01:59:00.00 126 10 25 02:01:00.00 | 3720.00 {[true]} {[]}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    temp_dir fresh;
    const process_result result = run_process(
        WEXO_PATH, {"true"}, fake_clock_options(fresh.path(), c.start, c.step, "Europe/Berlin"));
    const std::string record = c.record;
    // The expected report is cut out of the expected record. With a three-digit year a reading and
    // its trailing blank take 22 characters, so the second reading starts at 22, the bar and its
    // blank stand at 44 and 45, and the duration runs from 46 to the next blank. A start year
    // before 2000 would shift these offsets.
    EXPECT_EQ(result.err, "Program started at " + record.substr(0, 22) + "\nProgram  ended  at " +
                              record.substr(22, 22) + "\nProgram took " +
                              record.substr(46, record.find(' ', 46) - 46) + " seconds to run\n");
    EXPECT_EQ(fresh.read("WEXO.UTG"), c.record);
  }
}

TEST_F(logger_run, records_are_appended_to_the_existing_log) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // This line ends in a newline, so the new record must follow it directly, with no empty line
  // between them.
  const std::string earlier = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[A]}\n";
  logs.write("WEXO.UTG", earlier);
  const process_result result = run_process(
      WEXO_PATH, {"-t", "true"}, fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(logs.read("WEXO.UTG"),
            earlier + "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[true]} {[]}\n");
}

TEST_F(logger_run, a_torn_last_line_stays_a_line_of_its_own) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const std::string torn_run = "88 01 04 09:12:00.05 88 01 04 09:18";
  const std::string torn_power = "on  88 01 04 09:1";
  logs.write("WEXO.UTG", torn_run);
  logs.write("SYSUSAGE.UTG", torn_power);
  const process_options options = fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1");
  // The second round matters as much as the first. The first run finds a last line without a
  // newline and must add one before its record; the second finds the line whole and must add
  // nothing, or an empty line would appear between the two records.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(run_process(WEXO_PATH, {"-t", "true"}, options).exit_code, 0);
    EXPECT_EQ(run_process(WEXO_PATH, {"-off"}, options).exit_code, 0);
  }
  const std::string record = "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[true]} {[]}\n";
  EXPECT_EQ(logs.read("WEXO.UTG"), torn_run + "\n" + record + record);
  const std::string off = "off 88 03 14 09:15:02.00 \n";
  EXPECT_EQ(logs.read("SYSUSAGE.UTG"), torn_power + "\n" + off + off);
}

// Another logger holds the log's lock while it mends a torn last line: the logger waits for
// it, and then finds the line whole. One that keeps the lock too long delays the record
// but does not stop it, and the record then mends the torn line itself.
TEST_F(logger_run, loggers_take_turns_at_a_torn_log) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const std::string torn_run = "88 01 04 09:12:00.05 88 01 04 09:18";
  const std::string rest_of_line = ":40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}\n";
  const std::string record = "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[true]} {[]}\n";
  const process_options options = fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1");
  // Both outcomes start from the same torn line. With the lock given back, the line is completed
  // and the record follows it; with the lock kept, the record comes after a newline that the
  // logger adds itself.
  for (const bool lock_given_back : {true, false}) {
    SCOPED_TRACE(lock_given_back ? "lock given back" : "lock kept");
    logs.write("WEXO.UTG", torn_run);
    // O_APPEND puts the rest of the line at the end of the file, and O_CLOEXEC keeps the
    // descriptor out of the logger that is started below.
    const int other = open(logs.file("WEXO.UTG").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock whole_file {};
    whole_file.l_type = F_WRLCK;
    whole_file.l_whence = SEEK_SET;
    // The lock is taken before the logger starts, so the logger is sure to find it held. F_SETLK
    // fails at once where F_SETLKW would wait. Such a lock belongs to the process, and closing any
    // descriptor of the file gives it up, so this test must not open and close the log itself
    // until the run has ended.
    ASSERT_EQ(fcntl(other, F_SETLK, &whole_file), 0);
    // The other logger ends its line a while after this one has started, and gives the lock
    // back, unless it keeps it for longer than this one waits.
    std::thread other_logger([&] {
      // Nothing to do in the second case: the lock then lasts until the descriptor is closed after
      // the run.
      if (!lock_given_back) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The rest of the line is written before the lock is given back. In the other order the
      // logger could look at the log in between, find it torn and add a newline in the middle of
      // the record.
      EXPECT_EQ(write(other, rest_of_line.data(), rest_of_line.size()),
                static_cast<ssize_t>(rest_of_line.size()));
      whole_file.l_type = F_UNLCK;
      EXPECT_EQ(fcntl(other, F_SETLK, &whole_file), 0);
    });
    const process_result result = run_process(WEXO_PATH, {"-t", "true"}, options);
    // The thread uses the descriptor and the lock structure by reference, so it must have ended
    // before the descriptor is closed and the structure goes out of scope.
    other_logger.join();
    close(other);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(logs.read("WEXO.UTG"),
              lock_given_back ? torn_run + rest_of_line + record : torn_run + "\n" + record);
  }
}

// Standard output carries the command's own output alone; the run report, the usage text
// and every message of the logger go to standard error, which the shell's pipe leaves out.
TEST_F(logger_run, standard_output_is_the_commands_alone) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* out;
    // Only the start is compared, since the readings of the real clock differ from run to run.
    const char* err_start;
    int exit_code;
  } cases[] = {
      {"a run", {"seq", "3"}, "1\n2\n3\n", "Program started at ", 0},
      {"the usage text", {"-x"}, "", "Tavrin's Program Logger\n", 255},
      {"a command not found", {"no-such-program-here"}, "", "WEXO: Fatal Error - Bad command", 255},
      {"a log that cannot be opened", {"-off"}, "", "WEXO: Fatal Error - Couldn't open", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir fresh;
    // The system log's name is taken by a directory.
    ASSERT_EQ(mkdir(fresh.file("SYSUSAGE.UTG").c_str(), 0755), 0);
    process_options options;
    options.environment["WEXO"] = fresh.path();
    const process_result result = run_process(WEXO_PATH, c.arguments, options);
    EXPECT_EQ(result.out, c.out);
    EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
    EXPECT_EQ(result.exit_code, c.exit_code);
  }
  // As the shell's user sees it.
  process_options options;
  options.environment["WEXO"] = logs.path();
  // The pipe carries standard output alone, so wc counts the three lines of seq. The three lines
  // of the report would make it six if they went there too. tr removes the padding that some
  // versions of wc print.
  const process_result piped = run_process(
      "/bin/sh", {"-c", shell_words(WEXO_PATH) + " seq 3 2>/dev/null | wc -l | tr -d ' '"},
      options);
  EXPECT_EQ(piped.out, "3\n");
}

// The record is written before the report is printed: a report that standard error does not
// take (a full device, a closed stream, a pipe without a reader) changes nothing.
TEST_F(logger_run, a_run_report_that_standard_error_does_not_take_changes_nothing) {
  // The command waits a moment, so that the reader of a pipe has gone when the report comes.
  // The words that start wexo, the emulator's first where there is one, come first in "$@".
  const char* const shell_lines[] = {
      "\"$@\" 2>/dev/full; echo $?",
      "\"$@\" 2>&-; echo $?",
      "exec 3>&1; { \"$@\" 2>&1 >&3; echo $? >&3; } | true",
  };
  for (const char* shell_line : shell_lines) {
    SCOPED_TRACE(shell_line);
    temp_dir fresh;
    process_options options;
    options.environment["WEXO"] = fresh.path();
    // The word after the script becomes $0, so that "$@" begins with the first word that starts
    // wexo.
    std::vector<std::string> words = {"-c", shell_line, "sh"};
    const std::vector<std::string> wexo =
        command_words(WEXO_PATH, {"sh", "-c", "sleep 0.2; exit 3"});
    words.insert(words.end(), wexo.begin(), wexo.end());
    const process_result result = run_process("/bin/sh", words, options);
    EXPECT_EQ(result.out, "3\n");
    const std::string reading = R"(\d{3} \d\d \d\d \d\d:\d\d:\d\d\.\d\d )";
    // A run on the real clock has a record that ends with the run facts, so the pattern allows for
    // them and fixes only the exit status. A log that is absent reads as an empty string and fails
    // the match.
    EXPECT_TRUE(std::regex_match(
        fresh.read("WEXO.UTG").value_or(""),
        std::regex(
            reading + reading +
            R"(\| \d+\.\d\d \{\[sh\]\} \{\[-c sleep 0\.2; exit 3\]\} \{\[exit=3 [^\]]+\]\}\n)")));
  }
}

// A power record holds one reading, the start time, so the step does not show in it. The word "on"
// is padded to the width of "off" to keep the readings in one column, and words after the switch
// are ignored.
TEST_F(logger_run, power_records) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const struct {
    std::vector<std::string> arguments;
    const char* line;
  } cases[] = {
      {{"-on"}, "on  88 03 14 08:58:11.00 \n"},
      {{"/ON", "extra", "words"}, "on  88 03 14 08:58:11.00 \n"},
      {{"-OFF"}, "off 88 03 14 08:58:11.00 \n"},
      {{"/Off"}, "off 88 03 14 08:58:11.00 \n"},
  };
  // The rows share one log, so the expected text grows with each run and also proves that the
  // lines are appended.
  std::string expected;
  for (const auto& c : cases) {
    const process_result result = run_process(
        WEXO_PATH, c.arguments, fake_clock_options(logs.path(), "1988-03-14 08:58:11", "1"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    expected += c.line;
  }
  EXPECT_EQ(logs.read("SYSUSAGE.UTG"), expected);
  EXPECT_FALSE(logs.read("WEXO.UTG"));
}

TEST_F(logger_run, trimmed_log_directory_on_the_run_path_only) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // The blanks and the tab go at the end of the variable's value. On the run path they are trimmed
  // before the log is opened, and the command inherits the trimmed value, which it prints between
  // brackets.
  process_options options = fake_clock_options(logs.path() + " \t ", "1988-03-14 09:15:02", "1");
  const process_result run =
      run_process(WEXO_PATH, {"-t", "sh", "-c", "printf '[%s]' \"$WEXO\""}, options);
  EXPECT_EQ(run.out, "[" + logs.path() + "]");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(logs.read("WEXO.UTG"));

  // The power path keeps the blanks, so its log lies in a directory of that odd name.
  const process_result power = run_process(WEXO_PATH, {"-on"}, options);
  // The three blanks in the message stand for the blank, tab and blank of the value: a control
  // character is shown as a blank here as well. No directory has that name, so the log cannot be
  // opened.
  EXPECT_EQ(power.err, "WEXO: Fatal Error - Couldn't open system log file.  File is \"" +
                           logs.path() + "   /SYSUSAGE.UTG\"\n\nWEXO: No such file or directory\n");
  EXPECT_EQ(power.exit_code, 255);
}

TEST_F(logger_run, log_directory_not_set_or_empty_is_the_current_directory) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // An optional without a value removes the variable from the environment, which is a different
  // case from an empty value. The two blanks become empty by the trimming on the run path.
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("  ")}) {
    temp_dir here;
    process_options options = fake_clock_options("", "1988-03-14 09:15:02", "1");
    // Replaces the directory that was handed to the fake clock's options, so that the working
    // directory decides where the log goes.
    options.environment["WEXO"] = value;
    options.working_directory = here.path();
    EXPECT_EQ(run_process(WEXO_PATH, {"-t", "true"}, options).exit_code, 0);
    EXPECT_TRUE(here.read("WEXO.UTG"));
  }
}

// The name comes from the path the logger is started by, not from the file the link leads to:
// log.bin loses its extension and becomes LOG in capitals, for both the variable and the master
// log. The system log keeps its fixed name.
TEST_F(logger_run, a_renamed_logger_uses_its_own_variable_and_log) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const std::string renamed = logs.file("log.bin");
  ASSERT_EQ(symlink(WEXO_PATH, renamed.c_str()), 0);
  temp_dir own;
  // WEXO still points to another directory here, so the last check shows that a logger named LOG
  // pays no attention to it.
  process_options options = fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1");
  options.environment["LOG"] = own.path();
  EXPECT_EQ(run_process(renamed, {"-t", "true"}, options).exit_code, 0);
  EXPECT_EQ(run_process(renamed, {"-off"}, options).exit_code, 0);
  EXPECT_EQ(own.read("LOG.UTG"),
            "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[true]} {[]}\n");
  EXPECT_EQ(own.read("SYSUSAGE.UTG"), "off 88 03 14 09:15:02.00 \n");
  EXPECT_FALSE(logs.read("WEXO.UTG"));
}

// Each failure to run the command: the classic message, then the name as typed and why.
TEST_F(logger_run, failures_print_their_message_and_touch_no_log) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  logs.write("not-a-program", "plain text\n");
  // The literal is split after the hex escape because E is a hex digit and would be read as part
  // of it.
  logs.write("garbage", std::string("\x7f"
                                    "ELF\x01\x02garbage",
                                    12));
  // With the execute bit set, the kernel gets as far as the file's format and refuses that.
  // Without it the result would be "Permission denied", the case of the plain text file above.
  chmod(logs.file("garbage").c_str(), 0755);
  mkdir(logs.file("folder").c_str(), 0755);
  const std::string prefix = "WEXO: Fatal Error - ";
  const std::string not_found = prefix + "Bad command or file name\n\nWEXO: ";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    // The whole text of standard error. The second line names the command as typed, with control
    // characters turned into blanks, so an escape sequence in a name does not reach the terminal.
    std::string err;
  } cases[] = {
      {"missing program",
       {"no-such-program-here"},
       not_found + "no-such-program-here: No such file or directory\n"},
      {"terse with no command", {"-t"}, not_found + "no command given\n"},
      {"missing path",
       {"-t", logs.file("nothing")},
       not_found + logs.file("nothing") + ": No such file or directory\n"},
      {"not executable",
       {"-t", logs.file("not-a-program")},
       prefix + "Permission denied\nWEXO: " + logs.file("not-a-program") + ": Permission denied\n"},
      {"a directory",
       {"-t", logs.file("folder")},
       prefix + "Permission denied\nWEXO: " + logs.file("folder") + ": Is a directory\n"},
      {"not a program",
       {"-t", logs.file("garbage")},
       prefix + "Not an executable file\n\nWEXO: " + logs.file("garbage") +
           ": Exec format error\n"},
      {"a name a terminal would obey",
       {"-t", "no\x1b]0;title\x07such"},
       not_found + "no ]0;title such: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const process_result result = run_process(
        WEXO_PATH, c.arguments, fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exit_code, 255);
    // The rows share one directory, so a record written for any failed command would be seen here.
    EXPECT_FALSE(logs.read("WEXO.UTG"));
  }
}

// A text file without a "#!" line is run by /bin/sh, as shells and execvp run it, with its
// path as $0 and its arguments, found where it is named or along PATH; one that looks like
// a program keeps its failure.
TEST_F(logger_run, files_without_a_first_line_naming_their_interpreter) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // printf repeats its format for each argument, so the output shows $0 and where one argument
  // ends: "a b" stays one word between bars. Exit code 4 tells that the script itself set the
  // result.
  const std::string script = "printf '%s|' \"$0\" \"$@\"\nexit 4\n";
  // The row with a NUL byte gives its length, 10, because a string built from the bare literal
  // would end at the NUL. An empty file is a script without commands and ends with 0.
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> arguments;
    std::string out;  // the command's output, when it runs
    int exit_code;
  } cases[] = {
      {"a script by its path",
       script,
       {"-t", logs.file("tool"), "a b", "c"},
       logs.file("tool") + "|a b|c|",
       4},
      {"a script along PATH", script, {"-t", "tool", "x"}, logs.file("tool") + "|x|", 4},
      {"an empty file", "", {"-t", "tool"}, "", 0},
      {"a NUL byte in the first line", std::string("echo ran\0\n", 10), {"-t", "tool"}, "", 255},
      {"an ELF magic number",
       "\x7f"
       "ELFecho ran\n",
       {"-t", "tool"},
       "",
       255},
      {"an MZ magic number", "MZecho ran\n", {"-t", "tool"}, "", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row replaces the content of the same file. The log goes to a directory apart from it,
    // which is new for each row.
    logs.write("tool", c.content);
    chmod(logs.file("tool").c_str(), 0755);
    temp_dir fresh;
    process_options options = fake_clock_options(fresh.path(), "1988-03-14 09:15:02", "1");
    // The directory of the tool comes first, so "tool" is found there and $0 is its full path,
    // while the system's commands stay within reach.
    options.environment["PATH"] = logs.path() + ":/usr/bin:/bin";
    const process_result result = run_process(WEXO_PATH, c.arguments, options);
    EXPECT_EQ(result.exit_code, c.exit_code);
    // In this table 255 marks the rows whose file must not be run at all; the script's own code is
    // 4.
    if (c.exit_code == 255) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "WEXO: Fatal Error - Not an executable file\n\nWEXO: tool: Exec format error\n");
      EXPECT_FALSE(fresh.read("WEXO.UTG"));
      continue;
    }
    EXPECT_EQ(result.out, c.out);
    // The start of the record is enough to prove that the run was logged.
    EXPECT_TRUE(fresh.read("WEXO.UTG").value_or("").starts_with("88 03 14 09:15:02.00 "));
  }
}

TEST_F(logger_run, argument_strings_of_any_length_run_and_are_recorded_cut) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // The command tells how many bytes its argument string has.
  logs.write("count", "#!/bin/sh\nprintf '%s' \"$*\" | wc -c\n");
  chmod(logs.file("count").c_str(), 0755);
  const std::string a(5'000, 'a'), b(4'999, 'b');
  // The lengths count the blank that joins the two arguments: 61 + 1 + 62 is 124, 62 + 1 + 62 is
  // 125, and 5000 + 1 + 4999 is 10000. The first two fit into a record whole; the third is
  // recorded as its first 127 letters.
  const struct {
    std::vector<std::string> arguments;
    std::size_t length;
  } cases[] = {
      {{a.substr(0, 61), a.substr(0, 61) + "b"}, 124},
      {{a.substr(0, 62), a.substr(0, 62)}, 125},
      {{a, b}, 10'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    temp_dir fresh;
    process_options options = fake_clock_options(fresh.path(), "1988-03-14 09:15:02", "1");
    options.environment["PATH"] = logs.path() + ":/usr/bin:/bin";
    std::vector<std::string> arguments{"-t", "count"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const process_result result = run_process(WEXO_PATH, arguments, options);
    // The command must receive its arguments uncut, however little of them the record keeps.
    EXPECT_EQ(result.out, std::to_string(c.length) + "\n");
    EXPECT_EQ(result.exit_code, 0);
    const std::string joined = c.arguments[0] + " " + c.arguments[1];
    EXPECT_EQ(fresh.read("WEXO.UTG"),
              "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[count]} {[" +
                  joined.substr(0, 127) + "]}\n");
  }
}

TEST_F(logger_run, a_long_command_name_runs_and_is_recorded_cut) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  std::string directory = logs.path();
  // The directory name alone reaches 70 characters or more, so the cut at 63 is sure to fall
  // inside the path however short the temporary directory's name is. mkdir makes one level at a
  // time, hence the call in each round.
  while (directory.size() < 70) {
    directory += "/deeper";
    mkdir(directory.c_str(), 0755);
  }
  const std::string program = directory + "/tool";
  // The file is named relative to the temporary directory, so its path and the slash after it are
  // taken off.
  logs.write(program.substr(logs.path().size() + 1), "#!/bin/sh\nexit 7\n");
  chmod(program.c_str(), 0755);
  const process_result result = run_process(
      WEXO_PATH, {"-t", program}, fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1"));
  EXPECT_EQ(result.exit_code, 7);
  // The name is cut in the record only. Exit code 7 shows that the full path was used to start the
  // program.
  EXPECT_EQ(logs.read("WEXO.UTG"), "88 03 14 09:15:02.00 88 03 14 09:15:03.00 | 1.00 {[" +
                                       program.substr(0, 63) + "]} {[]}\n");
}

TEST_F(logger_run, a_missing_log_directory_runs_nothing) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  const std::string missing = logs.file("missing");
  const process_options options = fake_clock_options(missing, "1988-03-14 09:15:02", "1");
  const process_result run = run_process(WEXO_PATH, {"echo", "ran"}, options);
  // Empty output proves that the log is opened before the command is started: a run that could not
  // be recorded does not take place.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "WEXO: Fatal Error - Couldn't open master file.  File is \"" + missing +
                         "/WEXO.UTG\"\n\nWEXO: No such file or directory\n");
  EXPECT_EQ(run.exit_code, 255);

  const process_result power = run_process(WEXO_PATH, {"-on"}, options);
  EXPECT_EQ(power.err, "WEXO: Fatal Error - Couldn't open system log file.  File is \"" + missing +
                           "/SYSUSAGE.UTG\"\n\nWEXO: No such file or directory\n");
  EXPECT_EQ(power.exit_code, 255);
  // The logger reports the missing directory and does not create it.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(logger_run, logs_that_cannot_be_written) {
  if (programs_emulated()) GTEST_SKIP() << no_fake_clock_when_emulated;
  // /dev/full can be opened but fails each write, so the error comes after the command has run,
  // unlike a log that cannot be opened.
  ASSERT_EQ(symlink("/dev/full", logs.file("WEXO.UTG").c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", logs.file("SYSUSAGE.UTG").c_str()), 0);
  const process_options options = fake_clock_options(logs.path(), "1988-03-14 09:15:02", "1");
  const process_result run = run_process(WEXO_PATH, {"true"}, options);
  // The report still comes, before the message.
  EXPECT_EQ(run.err,
            "Program started at 88 03 14 09:15:02.00 \nProgram  ended  at 88 03 14 09:15:03.00 \n"
            "Program took 1.00 seconds to run\n"
            "WEXO: Fatal Error - Couldn't write master file.  File is \"" +
                logs.path() + "/WEXO.UTG\"\n\nWEXO: No space left on device\n");
  // The command itself ended with 0; the lost record decides the exit code.
  EXPECT_EQ(run.exit_code, 255);
  const process_result power = run_process(WEXO_PATH, {"-off"}, options);
  EXPECT_EQ(power.err, "WEXO: Fatal Error - Couldn't write system log file.  File is \"" +
                           logs.path() + "/SYSUSAGE.UTG\"\n\nWEXO: No space left on device\n");
  EXPECT_EQ(power.exit_code, 255);
}

}  // namespace
