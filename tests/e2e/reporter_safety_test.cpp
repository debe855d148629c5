/*
 * Builds a log with unusual content or of an unusual kind in a temporary directory, runs wexa on
 * it and checks the text, the message and the exit code. Small functions with one signature create
 * the special files, so a single loop can put each of them in the place of either log. The run
 * records share two fixed readings, which leaves only the seconds, the names and the arguments to
 * vary. Cases that need something the host lacks are skipped.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// The reporter on logs that another user or a damaged disk could leave behind: special
// files, bytes a terminal obeys, numbers too large to add up, readings across summer-time
// changes, logs it may not read.

namespace {

// A run of half an hour on Christmas Eve 2026; only its seconds count in the reports.
const std::string eve_start = "126 12 24 09:00:00.00";
// Years count from 1900, so 126 is 2026.
const std::string eve_end = "126 12 24 09:30:00.00";

// Makes a special file at the path; false when the host cannot.
bool make_fifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

bool make_socket(const std::string& path) {
  sockaddr_un address{};
  // The path and its terminating null must fit into sun_path, so a path of exactly that size is
  // already too long.
  if (path.size() >= sizeof address.sun_path) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // bind has created the file, and closing the descriptor leaves it in place, so the reporter
  // finds a socket under the log's name.
  close(fd);
  return made;
}

bool make_directory(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

// Opening a FIFO for reading normally waits for a writer, and there is none here, so a reporter
// that simply opened its log would hang instead of failing.
TEST(reporter_safety, special_files_are_refused_before_any_report_of_their_log) {
  const struct {
    const char* kind;
    std::function<bool(const std::string&)> make;
  } kinds[] = {{"FIFO", make_fifo}, {"socket", make_socket}, {"directory", make_directory}};
  const std::string good_master = run_record(eve_start, eve_end, "60.00", "CC", "main.c");
  const std::string good_system = "on  126 12 24 09:00:00.00\noff 126 12 24 10:00:00.00\n";
  for (const auto& kind : kinds) {
    for (const char* log : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      SCOPED_TRACE(std::string(kind.kind) + " as " + log);
      temp_dir logs;
      const bool master_special = std::string(log) == "WEXO.UTG";
      // The other log is valid, so the failure can only come from the special file.
      logs.write(master_special ? "SYSUSAGE.UTG" : "WEXO.UTG",
                 master_special ? good_system : good_master);
      if (!kind.make(logs.file(log))) {
        std::printf("skipped: this host cannot make a %s here\n", kind.kind);
        continue;
      }
      const std::vector<std::string> report = {master_special ? "/OP" : "/SY"};
      const process_result result = run_wexa_in(logs, report);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, wexa_banner + "WEXO: Couldn't open input file \"" + logs.file(log) +
                                "\"\nWEXA: not a regular file\n");
      EXPECT_EQ(result.exit_code, 2);
    }
  }
}

TEST(reporter_safety, a_log_the_user_may_not_read_gives_the_reason) {
  temp_dir logs;
  logs.write("WEXO.UTG", run_record(eve_start, eve_end, "60.00", "CC", "main.c"));
  chmod(logs.file("WEXO.UTG").c_str(), 0);
  // The directory must be open to the other user. Otherwise the same reason could come from the
  // directory, and the mode of the log would not be tested.
  chmod(logs.path().c_str(), 0755);
  process_result result;
  if (geteuid() == 0) {
    // Root reads every file: the reporter runs as nobody instead.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    process_options options;
    options.environment["WEXO"] = logs.path();
    std::vector<std::string> words{"--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::vector<std::string> wexa = program_words(WEXA_PATH);
    words.insert(words.end(), wexa.begin(), wexa.end());
    words.push_back("/OT");
    result = run_process("/usr/bin/setpriv", words, options);
  } else {
    result = run_wexa_in(logs, {"/OT"});
  }
  // Here the title is already out when the log fails to open, whereas a special file is refused
  // before the title.
  EXPECT_EQ(result.out, "Total task usage:\n");
  EXPECT_EQ(result.err, wexa_banner + "WEXO: Couldn't open input file \"" + logs.file("WEXO.UTG") +
                            "\"\nWEXA: Permission denied\n");
  EXPECT_EQ(result.exit_code, 2);

  temp_dir empty;
  const process_result missing = run_wexa_in(empty, {"/SY"});
  EXPECT_EQ(missing.err, wexa_banner + "WEXO: Couldn't open input file \"" +
                             empty.file("SYSUSAGE.UTG") + "\"\nWEXA: No such file or directory\n");
  EXPECT_EQ(missing.exit_code, 2);
}

TEST(reporter_safety, bytes_a_terminal_obeys_print_as_blanks_in_every_report) {
  // ESC, CR, BS, BEL, DEL and the UTF-8 form of the C1 control CSI; "é" stays as it is.
  const std::string name = "ed\x1b[2Jit";
  // The literal is split before "1m" because a hexadecimal escape takes every hex digit that
  // follows, so the 1 would become part of \x9b.
  const std::string arguments =
      "\rFAKE\b\b\x1b[8mhidden\a\x7f\xc2\x9b"
      "1m caf\xc3\xa9";
  const std::string shown_name = "ed [2Jit";
  // One blank stands for each byte replaced: BS, BS and ESC give three, and BEL, DEL and the two
  // bytes of CSI give four. The two bytes of "é" are kept.
  const std::string shown_arguments = " FAKE   [8mhidden    1m caf\xc3\xa9";
  temp_dir logs;
  logs.write("WEXO.UTG", run_record(eve_start, eve_end, "90.00", name, arguments));
  logs.write("SYSUSAGE.UTG", "");

  const process_result result = run_wexa_in(logs, {"/OT", "/DT", "/OP", "/DP"});
  EXPECT_EQ(result.out,
            "Total task usage:\n\t" + shown_name + " " + shown_arguments +
                "\n\twas executed 1 time for 0:01:30.00, or 100.000% of total usage\n\n"
                "\n\tTotal time 0:01:30.00"
                "\n\tReport starts on 24 December 2026 and ends on 24 December 2026\n\n\f"
                "Daily task usage:\n\nFor 24 December 2026:\n\t" +
                shown_name + " " + shown_arguments +
                "\n\twas run 1 time and was active for 0:01:30.00 (100.000%)\n"
                "\ttotal usage: 0:01:30.00\n\n\f"
                "Total program usage:\n\t" +
                shown_name +
                " twas executed 1 time for 0:01:30.00, or 100.000% of total usage\n"
                "\n\tTotal time 0:01:30.00"
                "\n\tReport starts on 24 December 2026 and ends on 24 December 2026\n\n\f"
                "Daily program usage:\n\nFor 24 December 2026:\n\t" +
                shown_name +
                " was run 1 time and was active for 0:01:30.00 (100.000%)\n"
                "\ttotal usage: 0:01:30.00\n\n\f");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(reporter_safety, seconds_too_large_to_add_up_are_invalid_data) {
  // The accepted range includes 1e10, and the negative side has the same kind of limit: 9999999999
  // and 1e10 pass, 10000000001 does not. Two values of 1.7e308 would already add up to infinity,
  // and infinity divided by infinity is not a number.
  const struct {
    const char* seconds;
    bool valid;
  } cases[] = {
      {"1.7e308", false},      {"1e308", false},         {"10000000001", false},
      {"-10000000001", false}, {"1.00000001e10", false}, {"9999999999", true},
      {"1e10", true},          {"-9999999999.99", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    temp_dir logs;
    logs.write("WEXO.UTG", run_record(eve_start, eve_end, "1.00", "A", "") +
                               run_record(eve_start, eve_end, c.seconds, "B", "x"));
    const process_result result = run_wexa_in(logs, {"/OP"});
    if (c.valid) {
      EXPECT_EQ(result.err, wexa_banner);
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.out.find("nan"), std::string::npos) << result.out;
      EXPECT_EQ(result.out.find("inf"), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.out, "Total program usage:\n");
      EXPECT_EQ(result.err, wexa_banner +
                                "WEXA: invalid data in WEXO.UTG around line 2\nWEXA: wexa --check "
                                "lists every invalid line\n");
      EXPECT_EQ(result.exit_code, 3);
    }
  }
}

TEST(reporter_safety, system_usage_counts_real_time_across_summer_time_changes) {
  if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0) {
    GTEST_SKIP() << "needs the time-zone data (Debian's tzdata)";
  }
  // 01:30 to 03:30 on the nights of both changes in Berlin in 2026, then an on in the hour
  // that occurs twice (the earlier instant counts) and one in the hour that is skipped (read
  // as standard time).
  const std::string log =
      "on  126 03 29 01:30:00.00\noff 126 03 29 03:30:00.00\n"
      "on  126 10 25 01:30:00.00\noff 126 10 25 03:30:00.00\n"
      "on  126 10 26 02:30:00.00\noff 126 10 26 02:40:00.00\n";
  // In Berlin 01:30 to 03:30 lasts 1 hour in March and 3 hours in October, in UTC 2 hours each
  // time. The third pair lies after the change and gives 10 minutes in both zones. The lost and
  // the gained hour cancel, so both totals are 4:10.
  const struct {
    const char* zone;
    std::string out;
  } cases[] = {
      {"Europe/Berlin",
       "System Usage Totals:\n"
       "\tSystem usage on 29 March 2026 was 1:00:00.00\n"
       "\tSystem usage on 25 October 2026 was 3:00:00.00\n"
       "\tSystem usage on 26 October 2026was 0:10:00.00\n"
       "   Total system usage: 4:10:00.00\n\f"},
      {"UTC",
       "System Usage Totals:\n"
       "\tSystem usage on 29 March 2026 was 2:00:00.00\n"
       "\tSystem usage on 25 October 2026 was 2:00:00.00\n"
       "\tSystem usage on 26 October 2026was 0:10:00.00\n"
       "   Total system usage: 4:10:00.00\n\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    temp_dir logs;
    logs.write("SYSUSAGE.UTG", log);
    const process_result result = run_wexa_in(logs, {"/SY"}, {{"TZ", c.zone}});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.exit_code, 0);
  }

  // Within the doubled and the skipped hour themselves.
  temp_dir logs;
  // 02:30 to 02:40 gives 10 minutes. 02:50 is taken as summer time and 03:10 is standard time, so
  // that pair spans 1:20 and the day 1:30. In March 02:30 read as standard time is the same
  // instant as 03:30 summer time, which leaves 0. The log may go back from October to March.
  logs.write("SYSUSAGE.UTG",
             "on  126 10 25 02:30:00.00\noff 126 10 25 02:40:00.00\n"
             "on  126 10 25 02:50:00.00\noff 126 10 25 03:10:00.00\n"
             "on  126 03 29 02:30:00.00\noff 126 03 29 03:30:00.00\n");
  const process_result result = run_wexa_in(logs, {"/SY"}, {{"TZ", "Europe/Berlin"}});
  EXPECT_EQ(result.out,
            "System Usage Totals:\n"
            "\tSystem usage on 25 October 2026 was 1:30:00.00\n"
            "\tSystem usage on 29 March 2026was 0:00:00.00\n"
            "   Total system usage: 1:30:00.00\n\f");
}

}  // namespace
