#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// A run that began before midnight is logged when it ends, after the next day's first runs;
// the daily reports count it in the block of the date it began on, so that each date is
// printed once, in every format.

namespace {

// 12 March: 4:07:22 of runs, and a backup from 23:50 to 00:20 logged after a run of 13 March.
const std::string crossing_log =
    run_record("126 03 12 09:00:00.00", "126 03 12 10:00:00.00", "3600.00", "make", "all") +
    run_record("126 03 12 14:00:00.00", "126 03 12 17:07:22.00", "11242.00", "cc", "main.c") +
    run_record("126 03 13 00:05:00.00", "126 03 13 00:05:05.00", "5.00", "ls", "") +
    run_record("126 03 12 23:50:00.00", "126 03 13 00:20:00.00", "1800.00", "backup", "") +
    run_record("126 03 13 09:00:00.00", "126 03 13 09:10:00.00", "600.00", "make", "all");
const std::string next_day_run =
    run_record("126 03 14 10:00:00.00", "126 03 14 10:01:00.00", "60.00", "vi", "notes");

const std::string march_12_tasks =
    "\nFor 12 March 2026:\n"
    "\tmake     all\n\twas run 1 time and was active for 1:00:00.00 (21.632%)\n"
    "\tcc       main.c\n\twas run 1 time and was active for 3:07:22.00 (67.552%)\n"
    "\tbackup   \n\twas run 1 time and was active for 0:30:00.00 (10.816%)\n"
    "\ttotal usage: 4:37:22.00\n\n";
const std::string march_12_task_rows =
    "DT,2026-03-12,make,all,1,3600.00,21.632,,,,\n"
    "DT,2026-03-12,cc,main.c,1,11242.00,67.552,,,,\n"
    "DT,2026-03-12,backup,,1,1800.00,10.816,,,,\n";
const std::string march_12_task_lines =
    "{\"report\":\"DT\",\"date\":\"2026-03-12\",\"program\":\"make\",\"arguments\":\"all\","
    "\"runs\":1,\"seconds\":3600.00,\"share\":21.632,"
    "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
    "{\"report\":\"DT\",\"date\":\"2026-03-12\",\"program\":\"cc\",\"arguments\":\"main.c\","
    "\"runs\":1,\"seconds\":11242.00,\"share\":67.552,"
    "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
    "{\"report\":\"DT\",\"date\":\"2026-03-12\",\"program\":\"backup\",\"arguments\":\"\","
    "\"runs\":1,\"seconds\":1800.00,\"share\":10.816,"
    "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n";

process_result reports_of(const std::string& log, const std::vector<std::string>& arguments) {
  temp_dir logs;
  logs.write("WEXO.UTG", log);
  return run_wexa_in(logs, arguments);
}

// The day headings and day totals of a page, one "date total" a block.
std::vector<std::string> page_days(const std::string& page) {
  std::vector<std::string> days;
  const std::regex heading_or_total(
      "<th colspan=\"[0-9]\">([0-9-]+), [A-Za-z]+</th>|Total usage</td><td class=\"n\">([^<]+)<");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), heading_or_total);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1].matched) {
      days.push_back((*it)[1]);
    } else if (!days.empty()) {
      days.back() += " " + std::string((*it)[2]);
    }
  }
  return days;
}

TEST(daily_dates, a_run_past_midnight_counts_in_the_date_it_began_in_every_format) {
  const std::string log = crossing_log + next_day_run;
  const process_result text = reports_of(log, {"/DT", "/DP"});
  EXPECT_EQ(text.out,
            "Daily task usage:\n" + march_12_tasks +
                "\nFor 13 March 2026:\n"
                "\tls       \n\twas run 1 time and was active for 0:00:05.00 (0.826%)\n"
                "\tmake     all\n\twas run 1 time and was active for 0:10:00.00 (99.174%)\n"
                "\ttotal usage: 0:10:05.00\n\n"
                "\nFor 14 March 2026:\n"
                "\tvi       notes\n\twas run 1 time and was active for 0:01:00.00 (100.000%)\n"
                "\ttotal usage: 0:01:00.00\n\n\f"
                "Daily program usage:\n"
                "\nFor 12 March 2026:\n"
                "\tbackup   was run 1 time and was active for 0:30:00.00 (10.816%)\n"
                "\tcc       was run 1 time and was active for 3:07:22.00 (67.552%)\n"
                "\tmake     was run 1 time and was active for 1:00:00.00 (21.632%)\n"
                "\ttotal usage: 4:37:22.00\n\n"
                "\nFor 13 March 2026:\n"
                "\tls       was run 1 time and was active for 0:00:05.00 (0.826%)\n"
                "\tmake     was run 1 time and was active for 0:10:00.00 (99.174%)\n"
                "\ttotal usage: 0:10:05.00\n\n"
                "\nFor 14 March 2026:\n"
                "\tvi       was run 1 time and was active for 0:01:00.00 (100.000%)\n"
                "\ttotal usage: 0:01:00.00\n\n\f");
  EXPECT_EQ(text.err, wexa_banner);
  EXPECT_EQ(text.exit_code, 0);

  const process_result csv = reports_of(log, {"/DT", "/DP", "--format=csv"});
  EXPECT_EQ(csv.out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n" +
                march_12_task_rows +
                "DT,2026-03-13,ls,,1,5.00,0.826,,,,\n"
                "DT,2026-03-13,make,all,1,600.00,99.174,,,,\n"
                "DT,2026-03-14,vi,notes,1,60.00,100.000,,,,\n"
                "DP,2026-03-12,backup,,1,1800.00,10.816,,,,\n"
                "DP,2026-03-12,cc,,1,11242.00,67.552,,,,\n"
                "DP,2026-03-12,make,,1,3600.00,21.632,,,,\n"
                "DP,2026-03-13,ls,,1,5.00,0.826,,,,\n"
                "DP,2026-03-13,make,,1,600.00,99.174,,,,\n"
                "DP,2026-03-14,vi,,1,60.00,100.000,,,,\n");
  EXPECT_EQ(csv.exit_code, 0);

  const process_result json = reports_of(log, {"/DP", "--format=json"});
  EXPECT_EQ(
      json.out,
      "{\"report\":\"DP\",\"date\":\"2026-03-12\",\"program\":\"backup\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":1800.00,\"share\":10.816,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
      "{\"report\":\"DP\",\"date\":\"2026-03-12\",\"program\":\"cc\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":11242.00,\"share\":67.552,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
      "{\"report\":\"DP\",\"date\":\"2026-03-12\",\"program\":\"make\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":3600.00,\"share\":21.632,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
      "{\"report\":\"DP\",\"date\":\"2026-03-13\",\"program\":\"ls\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":5.00,\"share\":0.826,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
      "{\"report\":\"DP\",\"date\":\"2026-03-13\",\"program\":\"make\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":600.00,\"share\":99.174,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"
      "{\"report\":\"DP\",\"date\":\"2026-03-14\",\"program\":\"vi\",\"arguments\":null,"
      "\"runs\":1,\"seconds\":60.00,\"share\":100.000,"
      "\"failures\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n");
  EXPECT_EQ(json.exit_code, 0);

  const process_result page = reports_of(log, {"/DT", "/DP", "--format=html"});
  const std::vector<std::string> each_day = {"2026-03-12 4:37:22.00", "2026-03-13 0:10:05.00",
                                             "2026-03-14 0:01:00.00"};
  std::vector<std::string> both_reports = each_day;
  both_reports.insert(both_reports.end(), each_day.begin(), each_day.end());
  EXPECT_EQ(page_days(page.out), both_reports);
  EXPECT_EQ(page.exit_code, 0);
}

// The invalid line comes after a run of 13 March: that block is cut short and lost, as the
// open day is; 12 March, complete with its late run, stays written.
TEST(daily_dates, an_invalid_line_leaves_the_blocks_held_before_it_written) {
  const std::string log = crossing_log + "not a run record\n" + next_day_run;
  const std::string message =
      "WEXA: invalid data in WEXO.UTG around line 6\nWEXA: wexa --check lists every invalid line\n";
  struct format_case {
    const char* format;
    std::string out;
  };
  for (const format_case& c : std::vector<format_case>{
           {"text", "Daily task usage:\n" + march_12_tasks},
           {"csv",
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n" +
                march_12_task_rows},
           {"json", march_12_task_lines},
           {"html", ""}}) {
    const process_result result = reports_of(log, {"/DT", std::string("--format=") + c.format});
    EXPECT_EQ(result.out, c.out) << c.format;
    EXPECT_EQ(result.err, wexa_banner + message) << c.format;
    EXPECT_EQ(result.exit_code, 3) << c.format;
  }
}

}  // namespace
