#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

namespace {

std::string run_line(const char* day, const char* name, const char* seconds) {
  return std::string("88 01 ") + day + " 09:00:00.00 88 01 " + day + " 09:10:00.00 | " + seconds +
         " {[" + name + "]} {[]}\n";
}

// A program that the log gains between the table's build and the daily pass takes its
// sorted place and moves the entries after it; the day blocks follow the moved entries.
TEST(daily_programs, a_program_added_during_the_pass_moves_the_entries_after_it) {
  std::filesystem::path directory;
  for (unsigned n = std::random_device{}();; ++n) {
    directory = std::filesystem::temp_directory_path() / ("wexa-daily-" + std::to_string(n));
    if (std::filesystem::create_directory(directory)) break;
  }
  master_log_path = (directory / "WEXO.UTG").string();
  build_days_before_month();
  reset_log_readers();
  free_program_table();

  std::ofstream(master_log_path) << run_line("04", "edit", "10.00")
                                 << run_line("04", "zed", "1.00");
  build_program_table();
  std::ofstream(master_log_path) << run_line("04", "edit", "10.00")
                                 << run_line("04", "AAA", "20.00") << run_line("04", "EDIT", "5.00")
                                 << run_line("04", "zed", "1.00") << run_line("05", "zed", "2.00")
                                 << run_line("05", "bee", "3.00");

  testing::internal::CaptureStdout();
  report_daily_programs();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Daily program usage:\n"
            "\nFor 4 January 1988:\n"
            "\tAAA      was run 1 time and was active for 0:00:20.00 (55.556%)\n"
            "\tedit     was run 2 times and was active for 0:00:15.00 (41.667%)\n"
            "\tzed      was run 1 time and was active for 0:00:01.00 (2.778%)\n"
            "\ttotal usage: 0:00:36.00\n\n"
            "\nFor 5 January 1988:\n"
            "\tbee      was run 1 time and was active for 0:00:03.00 (60.000%)\n"
            "\tzed      was run 1 time and was active for 0:00:02.00 (40.000%)\n"
            "\ttotal usage: 0:00:05.00\n\n"
            "\f");

  free_program_table();
  reset_log_readers();
  std::filesystem::remove_all(directory);
}

}  // namespace
