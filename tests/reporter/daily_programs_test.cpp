/*
 * Runs the daily program report on a log that grew after its program table was built, and checks
 * the exact sequence of what it hands on. A recording output turns each call into one line of
 * text, so that order, counts, totals and shares are compared together. The table is filled from
 * the first contents of the log, then the file is replaced and the report reads the new contents
 * with the old table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "reporter/count/calendar.h"
#include "reporter/count/table_builds.h"
#include "reporter/count/tables.h"
#include "reporter/output/number_text.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/report/report_output.h"
#include "reporter/report/reports.h"
#include "support/temp_dir.h"

namespace {

// Keeps what a daily report hands on, one line a call; the other calls are not expected.
class recording_output final : public report_output {
 public:
  std::vector<std::string> lines;

  void report_start(report_kind) override { lines.push_back("start"); }
  void entry(report_kind, const report_entry& entry) override {
    char line[128];
    std::snprintf(line, sizeof line, "\t%s %u %s %.3f", entry.program_name, entry.run_count,
                  format_seconds(entry.time).c_str(), entry.share);
    lines.push_back(line);
  }
  void day_start(report_kind, std::uint32_t day) override { lines.push_back(format_date(day)); }
  void day_end(report_kind, std::uint32_t, hundredths total) override {
    lines.push_back("\ttotal " + format_seconds(total));
  }
  void report_end(report_kind) override { lines.push_back("end"); }
  void overall_end(report_kind, hundredths, bool, std::uint32_t, std::uint32_t) override {
    // A line with a question mark matches no expected line, so an unexpected call fails the
    // comparison and shows its name.
    lines.push_back("overall_end?");
  }
  void system_day(std::uint32_t, hundredths) override { lines.push_back("system_day?"); }
  void system_end(bool, std::uint32_t, hundredths, hundredths) override {
    lines.push_back("system_end?");
  }
};

// Makes a run in January 1988 with fixed clock times; only the day, the name and the seconds
// differ between runs.
std::string run_line(const char* day, const char* name, const char* seconds) {
  return std::string("88 01 ") + day + " 09:00:00.00 88 01 " + day + " 09:10:00.00 | " + seconds +
         " {[" + name + "]} {[]}\n";
}

// A program that the log gains between the table's build and the daily pass takes its
// sorted place and moves the entries after it; the day blocks follow the moved entries.
TEST(daily_programs, a_program_added_during_the_pass_moves_the_entries_after_it) {
  const temp_dir directory;
  master_log_reader log(directory.file("WEXO.UTG"));
  const auto programs = std::make_unique<program_table>();

  directory.write("WEXO.UTG", run_line("04", "edit", "10.00") + run_line("04", "zed", "1.00"));
  // The build has to come before the second write: otherwise the table would already hold AAA and
  // bee, and no entry would have to move.
  build_program_table(log, *programs);
  directory.write("WEXO.UTG", run_line("04", "edit", "10.00") + run_line("04", "AAA", "20.00") +
                                  run_line("04", "EDIT", "5.00") + run_line("04", "zed", "1.00") +
                                  run_line("05", "zed", "2.00") + run_line("05", "bee", "3.00"));

  recording_output out;
  report_daily_programs(log, *programs, out);
  // EDIT counts with edit under the spelling the table had first, 10 + 5 = 15 seconds. The day's
  // total is 36, so AAA has 20 / 36 = 55.556 percent. On the next day bee stands before zed
  // although it was logged after it, and the shares are of that day's 5 seconds alone.
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"start", "4 January 1988", "\tAAA 1 20.00 55.556",
                                      "\tedit 2 15.00 41.667", "\tzed 1 1.00 2.778",
                                      "\ttotal 36.00", "5 January 1988", "\tbee 1 3.00 60.000",
                                      "\tzed 1 2.00 40.000", "\ttotal 5.00", "end"}));
}

}  // namespace
