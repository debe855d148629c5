/*
 * Checks where the logger puts its two logs and how it appends to them. A run goes to the master
 * log, WEXO.UTG, and power on and off go to SYSUSAGE.UTG, both in the directory that the program's
 * variable names or in the current one when it is unset. The tests prepare a directory and perhaps
 * some log content, run the logger, and match whole files against patterns, so that a stray or
 * missing line end fails. The probe lies in a work directory apart from the log directories, which
 * shows which of them was used.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "windows/wexo_runs.h"

namespace {

// The first number may have two or three digits, as in 88 and 126. The blank at the end is part of
// the reading, also where it ends a line.
const std::string reading = "\\d{2,3} \\d\\d \\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d ";
// Must stay below reading, as strings in one file are built in the order they are written. Two
// readings come first, then the seconds, the name, empty arguments and the run facts.
const std::string run_record = reading + reading +
                               "\\| \\d+\\.\\d\\d \\{\\[tool\\]\\} \\{\\[\\]\\}" +
                               run_facts_pattern + "\r\n";

class windows_log_files : public testing::Test {
 protected:
  void SetUp() override {
    root.copy_in(probe_exe(), "work\\tool.exe");
    options.working_directory = root.file("work");
  }

  // Runs the child probe and records a power on and off, with the given WEXO value.
  void log_with(const std::optional<std::string>& directory) {
    // An empty optional leaves the variable unset.
    options.environment["WEXO"] = directory;
    // Adds one run record to WEXO.UTG and one "on" and one "off" to SYSUSAGE.UTG, so tests that
    // call this twice expect two of each. The switches are given once with a dash and once with a
    // slash in capitals, and both forms must work.
    EXPECT_EQ(run_wexo("-t tool", options).exit_code, 0);
    EXPECT_EQ(run_wexo("-on", options).exit_code, 0);
    EXPECT_EQ(run_wexo("/OFF", options).exit_code, 0);
  }

  windows_temp_dir root;
  windows_options options;
};

TEST_F(windows_log_files, records_end_in_cr_lf_after_what_the_log_held) {
  // Only the power log exists beforehand: its line must stay in front of the new ones, while the
  // master log has to be created.
  root.write("logs\\SYSUSAGE.UTG", "on  88 03 14 08:58:11.04 \r\n");
  log_with(root.file("logs"));
  EXPECT_TRUE(std::regex_match(root.read("logs\\WEXO.UTG").value_or(""), std::regex(run_record)));
  EXPECT_TRUE(std::regex_match(
      root.read("logs\\SYSUSAGE.UTG").value_or(""),
      std::regex("on  88 03 14 08:58:11\\.04 \r\non  " + reading + "\r\noff " + reading + "\r\n")))
      << root.read("logs\\SYSUSAGE.UTG").value_or("");
}

TEST_F(windows_log_files, a_torn_last_line_stays_a_line_of_its_own) {
  root.write("logs\\WEXO.UTG", "88 03 14 09:15:02.31 88 03");
  root.write("logs\\SYSUSAGE.UTG", "on  88 03 14 08:5");
  options.environment["WEXO"] = root.file("logs");
  // The first pass has to end the torn line before its own record; the second finds a whole line
  // and must not add another line end. One pass alone would not show the difference.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(run_wexo("-t tool", options).exit_code, 0);
    EXPECT_EQ(run_wexo("-off", options).exit_code, 0);
  }
  EXPECT_TRUE(
      std::regex_match(root.read("logs\\WEXO.UTG").value_or(""),
                       std::regex("88 03 14 09:15:02\\.31 88 03\r\n" + run_record + run_record)))
      << root.read("logs\\WEXO.UTG").value_or("");
  EXPECT_TRUE(std::regex_match(root.read("logs\\SYSUSAGE.UTG").value_or(""),
                               std::regex("on  88 03 14 08:5\r\n(off " + reading + "\r\n){2}")))
      << root.read("logs\\SYSUSAGE.UTG").value_or("");
}

// Another logger holds the loggers' lock on the log while it ends a torn last line: the
// logger waits for it, and then finds the line whole instead of ending it a second time.
TEST_F(windows_log_files, loggers_take_turns_at_a_torn_log) {
  root.write("logs\\WEXO.UTG", "88 03 14 09:15:02.31 88 03");
  options.environment["WEXO"] = root.file("logs");
  // Sharing for reading and writing lets the logger open the log while this handle is open, so
  // only the lock holds it back. FILE_APPEND_DATA without FILE_WRITE_DATA puts what is written at
  // the end of the file.
  HANDLE other = CreateFileA(root.file("logs\\WEXO.UTG").c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The byte the loggers lock, far past the end of any log.
  OVERLAPPED lock_byte{};
  // Offset is the low half and OffsetHigh the high half of the position 0x7ffffffffffffffe.
  // Windows allows a lock past the end of a file, and as its locks bar other handles from the
  // locked bytes, one out there leaves the log's text readable and writable.
  lock_byte.Offset = 0xfffffffe;
  lock_byte.OffsetHigh = 0x7fffffff;
  // Failing at once makes a lock that cannot be had a test failure instead of a test that hangs.
  ASSERT_TRUE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &lock_byte));
  std::thread other_logger([&] {
    // Gives the logger time to start and come to the lock while the line is still torn.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Completes the torn "88 03" to the reading "88 03 14 09:22:39.75" and ends the line.
    const std::string rest = " 14 09:22:39.75 | 457.44 {[EDIT]} {[]}\r\n";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(other, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr));
    // The unlock must name the same byte as the lock, so the offsets are copied; the bytes are
    // written before it, so that the waiting logger sees the whole line.
    OVERLAPPED unlock_byte = lock_byte;
    EXPECT_TRUE(UnlockFileEx(other, 0, 1, 0, &unlock_byte));
  });
  const int exit_code = run_wexo("-t tool", options).exit_code;
  // The thread still uses the handle, so it has to finish before the handle is closed.
  other_logger.join();
  CloseHandle(other);
  EXPECT_EQ(exit_code, 0);
  // A logger that looked at the log before it had the lock would have put a line end between "88
  // 03" and " 14".
  EXPECT_TRUE(std::regex_match(
      root.read("logs\\WEXO.UTG").value_or(""),
      std::regex("88 03 14 09:15:02\\.31 88 03 14 09:22:39\\.75 \\| 457\\.44 \\{\\[EDIT\\]\\} "
                 "\\{\\[\\]\\}\r\n" +
                 run_record)))
      << root.read("logs\\WEXO.UTG").value_or("");
}

TEST_F(windows_log_files, a_directory_with_or_without_its_backslash_and_a_bare_drive) {
  root.make_directory("logs");
  log_with(root.file("logs"));
  log_with(root.file("logs\\"));
  EXPECT_TRUE(std::regex_match(root.read("logs\\WEXO.UTG").value_or(""),
                               std::regex(run_record + run_record)));
  EXPECT_TRUE(std::regex_match(root.read("logs\\SYSUSAGE.UTG").value_or(""),
                               std::regex("(on  " + reading + "\r\noff " + reading + "\r\n){2}")));

  // C: names the current directory of drive C, where the test runs the logger.
  ASSERT_EQ(lower(root.path().substr(0, 3)), "c:\\");
  log_with(std::string("C:"));
  // Without the variable the logs go to the current directory as well, so both calls fill the same
  // two files.
  log_with(std::nullopt);
  EXPECT_TRUE(std::regex_match(root.read("work\\WEXO.UTG").value_or(""),
                               std::regex(run_record + run_record)));
  EXPECT_TRUE(std::regex_match(root.read("work\\SYSUSAGE.UTG").value_or(""),
                               std::regex("(on  " + reading + "\r\noff " + reading + "\r\n){2}")));
}

TEST_F(windows_log_files, a_log_that_cannot_be_opened_is_named_by_its_path) {
  const std::string missing = root.file("missing");
  // A free drive makes the open fail. Its name gets no backslash before the file name, as in
  // Q:SYSUSAGE.UTG, since a bare drive stands for its current directory.
  const std::string drive = free_drive();
  // The values differ in how they end: a backslash is not doubled, and blanks after the directory
  // stay for -on but are trimmed when a command is to be run.
  const struct {
    std::string value;
    const char* typed;
    std::string message;
  } cases[] = {
      {missing, "-on", "system log file.  File is \"" + missing + "\\SYSUSAGE.UTG\""},
      {missing + "\\", "-off", "system log file.  File is \"" + missing + "\\SYSUSAGE.UTG\""},
      // A tab, which a terminal obeys, is shown as a blank.
      {missing + " \t", "-on", "system log file.  File is \"" + missing + "  \\SYSUSAGE.UTG\""},
      {drive, "-on", "system log file.  File is \"" + drive + "SYSUSAGE.UTG\""},
      {missing + "\\ ", "-t tool", "master file.  File is \"" + missing + "\\WEXO.UTG\""},
      {drive, "-t tool", "master file.  File is \"" + drive + "WEXO.UTG\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + "|" + c.typed);
    options.environment["WEXO"] = c.value;
    const windows_result result = run_wexo(c.typed, options);
    // Refused before the command runs: nothing but the message and its reason is printed.
    EXPECT_EQ(result.out, "");
    const std::string message = "WEXO: Fatal Error - Couldn't open " + c.message + "\r\n\r\n";
    // The fixed part is compared as plain text, because the paths hold backslashes that a pattern
    // would take as escapes. The system's reason after it may have any wording.
    EXPECT_EQ(result.err.substr(0, message.size()), message);
    EXPECT_TRUE(
        std::regex_match(result.err.substr(message.size()), std::regex("WEXO: [^\r\n]+\r\n")))
        << result.err;
    EXPECT_EQ(result.exit_code, 255);
  }
}

TEST_F(windows_log_files, a_renamed_copy_uses_its_own_variable_and_master_log) {
  // The copy lies in a third directory, so logs found in "own" cannot be there just because the
  // program is.
  root.copy_in(wexo_exe(), "bin\\LOG.EXE");
  options.environment["LOG"] = root.file("own");
  options.environment["WEXO"] = root.file("shared");
  root.make_directory("own");
  root.make_directory("shared");
  for (const char* typed : {"-t tool", "-on"}) {
    // run_wexo starts the original under the name wexo, so the copy needs its path given both as
    // the program and as the first word of the command line.
    EXPECT_EQ(run_command_line(root.file("bin\\LOG.EXE"), root.file("bin\\LOG.EXE") + " " + typed,
                               options)
                  .exit_code,
              0);
  }
  EXPECT_TRUE(std::regex_match(root.read("own\\LOG.UTG").value_or(""), std::regex(run_record)));
  // The power log keeps its name whatever the program is called; only the master log takes the
  // program's.
  EXPECT_TRUE(root.read("own\\SYSUSAGE.UTG"));
  EXPECT_FALSE(root.read("own\\WEXO.UTG"));
  EXPECT_FALSE(root.read("shared\\WEXO.UTG"));
  EXPECT_FALSE(root.read("shared\\SYSUSAGE.UTG"));
}

}  // namespace
