#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// --skip-invalid: every report and --records pass over the damaged lines of both logs as if
// they were not there, and end by telling how many lines of the files they passed over, as
// --check counts them. Without it the first damaged line stops the run and points at
// --check.

namespace {

std::string run_on(int day, const std::string& program, const std::string& arguments) {
  char date[32];
  std::snprintf(date, sizeof date, "126 12 %02d", day);
  return run_record(std::string(date) + " 09:00:00.00", std::string(date) + " 09:30:00.00",
                    std::to_string(day) + ".25", program, arguments);
}

// The valid lines of a log, and where damaged lines go among them.
struct damaged_logs {
  std::string master;
  std::string master_clean;
  std::string system;
  std::string system_clean;
  int master_damaged = 0;  // lines of the file, a long one once
  int system_damaged = 0;
};

// Damage in the first place, in the middle (a long line of several pieces, each invalid,
// and a line that lacks its program field) and in the last place, without a line end.
damaged_logs make_damaged_logs() {
  damaged_logs logs;
  const std::string first = "garbage\n";
  const std::string long_line = std::string(1000, 'q') + "\n";
  const std::string no_program = "126 12 05 09:00:00.00 126 12 05 09:30:00.00 | 1.00 {[]}\r\n";
  const std::string last = "126 12 09 09:00:00.00";
  logs.master = first;
  for (int day = 1; day <= 8; ++day) {
    const std::string runs =
        run_on(day, "cc", "-O2 main.c") + run_on(day, "EDIT", "REPORT.TXT") + run_on(day, "cc", "");
    logs.master += runs;
    logs.master_clean += runs;
    if (day == 3) logs.master += long_line;
    if (day == 5) logs.master += no_program;
  }
  logs.master += last;
  logs.master_damaged = 4;
  const std::string power =
      "on  126 12 01 08:00:00.00\noff 126 12 01 17:00:00.00\n"
      "on  126 12 02 08:00:00.00\noff 126 12 02 12:00:00.00\n";
  logs.system = "x\n" + power + "on  126 12 03 xx\n";
  logs.system_clean = power;
  logs.system_damaged = 2;
  return logs;
}

std::string skipped_message(int count) {
  return "WEXA: " + std::to_string(count) + " invalid line" + (count == 1 ? "" : "s") +
         " skipped; wexa --check lists them\n";
}

TEST(skip_invalid, reports_and_records_pass_over_damaged_lines_in_every_format) {
  const damaged_logs logs = make_damaged_logs();
  temp_dir damaged;
  damaged.write("WEXO.UTG", logs.master);
  damaged.write("SYSUSAGE.UTG", logs.system);
  temp_dir clean;
  clean.write("WEXO.UTG", logs.master_clean);
  clean.write("SYSUSAGE.UTG", logs.system_clean);

  // --check counts the lines that the reports pass over.
  const process_result check = run_wexa_in(damaged, {"--check"});
  EXPECT_NE(check.out.find("WEXO.UTG: 28 lines, 4 invalid; SYSUSAGE.UTG: 6 lines, 2 invalid"),
            std::string::npos)
      << check.out;

  struct request {
    std::vector<std::string> arguments;
    int damaged;  // lines of the logs it reads
    std::string stop;
  };
  const std::string hint = "WEXA: wexa --check lists every invalid line\n";
  const std::string master_stop = "WEXA: invalid data in WEXO.UTG around line 1\n" + hint;
  const request requests[] = {
      {{"/OT", "/DT", "/OP", "/DP", "/SY"}, logs.master_damaged + logs.system_damaged, master_stop},
      {{"/DP"}, logs.master_damaged, master_stop},
      {{"/SY"}, logs.system_damaged, "WEXA: invalid data in SYSUSAGE.UTG around line 1\n" + hint},
      {{"--records"}, logs.master_damaged, master_stop},
      {{"--records", "--since=2026-12-04", "--until=2026-12-06"}, logs.master_damaged, master_stop},
  };
  for (const request& r : requests) {
    for (const char* format : {"text", "csv", "json", "html"}) {
      std::vector<std::string> arguments = r.arguments;
      arguments.push_back(std::string("--format=") + format);
      SCOPED_TRACE(testing::PrintToString(arguments));
      const process_result expected = run_wexa_in(clean, arguments);
      ASSERT_EQ(expected.exit_code, 0) << expected.err;

      const process_result stopped = run_wexa_in(damaged, arguments);
      EXPECT_EQ(stopped.exit_code, 3);
      ASSERT_GE(stopped.err.size(), r.stop.size());
      EXPECT_EQ(stopped.err.substr(stopped.err.size() - r.stop.size()), r.stop);

      arguments.push_back("--skip-invalid");
      const process_result skipped = run_wexa_in(damaged, arguments);
      EXPECT_EQ(skipped.out, expected.out);
      EXPECT_EQ(skipped.err, wexa_banner + skipped_message(r.damaged));
      EXPECT_EQ(skipped.exit_code, 0);
    }
  }
}

TEST(skip_invalid, one_line_is_told_in_the_singular_and_none_is_not_told) {
  temp_dir logs;
  const std::string runs = run_on(1, "cc", "x") + run_on(2, "ls", "-l");
  logs.write("SYSUSAGE.UTG", "on  126 12 01 08:00:00.00\noff 126 12 01 17:00:00.00\n");
  logs.write("WEXO.UTG", runs + "\n");
  process_result result = run_wexa_in(logs, {"--skip-invalid", "/OP"});
  EXPECT_EQ(result.err, wexa_banner + skipped_message(1));
  EXPECT_EQ(result.exit_code, 0);

  logs.write("WEXO.UTG", runs);
  result = run_wexa_in(logs, {"/OT", "/SY", "--skip-invalid"});
  EXPECT_EQ(result.err, wexa_banner);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, run_wexa_in(logs, {"/OT", "/SY"}).out);
}

}  // namespace
