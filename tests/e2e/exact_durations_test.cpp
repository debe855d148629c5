#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// Durations are the log's hundredths, added exactly: a figure whose double lies a little
// below it, and a sum whose doubles add up below it, print as written in every report and
// format, and every report of one log gives the same total.

namespace {

const std::vector<std::string> all_reports = {"/OT", "/DT", "/OP", "/DP", "/SY"};

// A run of `seconds` on 5 March 2026, and an interval of the system log of one day.
std::string run_of(const std::string& seconds, const std::string& clock = "09:00:00.00") {
  return run_record("126 03 05 " + clock, "126 03 05 " + clock, seconds, "make", "all");
}
std::string interval(const std::string& on, const std::string& off) {
  return "on  126 03 05 " + on + "\noff 126 03 05 " + off + "\n";
}

// Every text of the pattern in the output.
std::vector<std::string> all_of(const std::string& output, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(output.begin(), output.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

// One task on one day, so that every entry, every day and every total of the five reports
// shows the same time, and the system log's intervals on that day add up to it as well.
struct one_figure_case {
  const char* name;
  std::string master_log;
  std::string system_log;
  const char* duration;  // as the text reports and the page print it
  const char* seconds;   // as CSV and JSON write it
};

TEST(exact_durations, every_report_and_format_shows_the_hundredths_of_the_log) {
  std::string ten_tenths;
  std::string ten_tenth_intervals;
  for (int i = 0; i < 10; ++i) {
    const std::string minute = "09:0" + std::to_string(i) + ":00.";
    ten_tenths += run_of("0.10");
    ten_tenth_intervals += interval(minute + "00", minute + "10");
  }
  const one_figure_case cases[] = {
      {"a single run of 5.13 s", run_of("5.13"), interval("09:00:00.00", "09:00:05.13"),
       "0:00:05.13", "5.13"},
      {"0.29 s", run_of("0.29"), interval("09:00:00.31", "09:00:00.60"), "0:00:00.29", "0.29"},
      {"ten runs of 0.10 s, whose doubles add up below 1", ten_tenths, ten_tenth_intervals,
       "0:00:01.00", "1.00"},
      {"three runs whose doubles add up below 1594.39 s",
       run_of("33.36") + run_of("851.38") + run_of("709.65"),
       interval("09:00:00.00", "09:00:33.36") + interval("10:00:00.00", "10:14:11.38") +
           interval("11:00:00.00", "11:11:49.65"),
       "0:26:34.39", "1594.39"},
      {"two runs of the largest time a record holds but one hundredth",
       run_of("9999999999.99") + run_of("9999999999.99"), interval("09:00:00.00", "09:00:00.00"),
       "5555555:33:19.98", "19999999999.98"},
      // A negative time keeps its classic form: negative minutes and seconds, and the
      // hundredths above the second below.
      {"a run of -5.13 s (a clock set back)", run_of("-5.13"),
       interval("09:00:05.13", "09:00:00.00"), "0:00:-05.87", "-5.13"},
      // A figure with more decimals is rounded once, a half away from zero.
      {"a figure of three decimals", run_of("5.125"), interval("09:00:00.00", "09:00:05.13"),
       "0:00:05.13", "5.13"},
  };
  for (const one_figure_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    logs.write("WEXO.UTG", c.master_log);
    logs.write("SYSUSAGE.UTG", c.system_log);
    const bool system_differs = std::string(c.name).find("largest") != std::string::npos;

    const process_result text = run_wexa_in(logs, all_reports);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    const std::vector<std::string> durations =
        all_of(text.out, " (-?[0-9]+:-?[0-9]{2}:-?[0-9]{2}\\.[0-9]{2})");
    // An entry and a total in each of the four usage reports, a day and the total of /SY.
    ASSERT_EQ(durations.size(), 10u) << text.out;
    for (std::size_t i = 0; i < (system_differs ? 8 : 10); ++i) {
      EXPECT_EQ(durations[i], c.duration) << text.out;
    }
    const std::vector<std::string> shares = all_of(text.out, "(?:\\(|or )(-?[0-9.]+)%");
    EXPECT_EQ(shares, std::vector<std::string>(4, "100.000"));

    for (const char* format : {"--format=csv", "--format=json"}) {
      const process_result rows = run_wexa_in(logs, {format, "/OT", "/DT", "/OP", "/DP"});
      ASSERT_EQ(rows.exit_code, 0) << format;
      const std::vector<std::string> seconds =
          all_of(rows.out, "(?:,|\"seconds\":)(-?[0-9]+\\.[0-9]+),(?:\"share\":)?[0-9]");
      ASSERT_EQ(seconds.size(), 4u) << rows.out;
      for (const std::string& each : seconds) EXPECT_EQ(each, c.seconds) << format;
    }

    const process_result page = run_wexa_in(logs, {"--format=html", "/OT", "/DT", "/OP", "/DP"});
    ASSERT_EQ(page.exit_code, 0);
    const std::vector<std::string> shown =
        all_of(page.out, "[> ](-?[0-9]+:-?[0-9]{2}:-?[0-9]{2}\\.[0-9]{2})<");
    // The tables' entries and totals, and the charts' bars and their titles.
    EXPECT_GE(shown.size(), 8u);
    for (const std::string& each : shown) EXPECT_EQ(each, c.duration);
  }
}

// Summed in doubles, the tasks' totals and the programs' totals of this log fell on two sides
// of a hundredth (0:47:55.33 against 0:47:55.34).
TEST(exact_durations, the_task_and_program_reports_give_one_total) {
  temp_dir logs;
  logs.write("WEXO.UTG",
             run_record("126 03 05 09:00:00.00", "126 03 05 09:00:00.00", "478.07", "cc", "a") +
                 run_record("126 03 05 10:00:00.00", "126 03 05 10:00:00.00", "747.11", "cc", "b") +
                 run_record("126 03 05 11:00:00.00", "126 03 05 11:00:00.00", "726.67", "ld", "c") +
                 run_record("126 03 05 12:00:00.00", "126 03 05 12:00:00.00", "261.94", "cc", "a") +
                 run_record("126 03 05 13:00:00.00", "126 03 05 13:00:00.00", "661.55", "ld", "c"));
  for (const char* report : {"/OT", "/OP"}) {
    const process_result result = run_wexa_in(logs, {report});
    EXPECT_EQ(all_of(result.out, "Total time ([0-9:.]+)"), std::vector<std::string>{"0:47:55.34"})
        << report;
  }
  const process_result daily = run_wexa_in(logs, {"/DT", "/DP"});
  EXPECT_EQ(all_of(daily.out, "total usage: ([0-9:.]+)"),
            (std::vector<std::string>{"0:47:55.34", "0:47:55.34"}));
  // The shares of the exact sums.
  const process_result programs = run_wexa_in(logs, {"/OP"});
  EXPECT_NE(programs.out.find("\tcc twas executed 3 times for 0:24:47.12, or 51.720% of total"),
            std::string::npos)
      << programs.out;
  EXPECT_NE(programs.out.find("\tld twas executed 2 times for 0:23:08.22, or 48.280% of total"),
            std::string::npos)
      << programs.out;
}

// Ordered by time, two tasks of one exact total tie and go by name, though the doubles of the
// first one's three runs add up below the second's one; the row that sums the ten tasks cut
// off holds their exact second.
TEST(exact_durations, sort_by_time_and_the_other_row_use_the_exact_sums) {
  std::string log;
  for (const char* seconds : {"33.36", "851.38", "709.65"}) {
    log += run_record("126 03 05 09:00:00.00", "126 03 05 09:00:00.00", seconds, "make", "a");
  }
  log += run_record("126 03 05 10:00:00.00", "126 03 05 10:00:00.00", "1594.39", "make", "b");
  for (int i = 0; i < 10; ++i) {
    log += run_record("126 03 05 11:00:00.00", "126 03 05 11:00:00.00", "0.10", "t",
                      std::to_string(i));
  }
  temp_dir logs;
  logs.write("WEXO.UTG", log);
  const process_result rows = run_wexa_in(logs, {"--sort=time", "--top=2", "--format=csv", "/OT"});
  EXPECT_EQ(rows.out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n"
            "OT,,make,a,3,1594.39,49.984,,,,\n"
            "OT,,make,b,1,1594.39,49.984,,,,\n"
            "OT,,other (10 tasks),,10,1.00,0.031,,,,\n");
  const process_result page = run_wexa_in(logs, {"--sort=time", "--top=2", "--format=html", "/OT"});
  EXPECT_NE(page.out.find("<tr><td class=\"t\">make</td><td class=\"t\">a</td>"
                          "<td class=\"n\">3</td><td class=\"n\">0:26:34.39</td>"
                          "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td>"
                          "<td class=\"n\">49.984%</td></tr>\n"
                          "<tr><td class=\"t\">make</td><td class=\"t\">b</td>"),
            std::string::npos)
      << page.out;
  EXPECT_NE(page.out.find("<td class=\"t\">other (10 tasks)</td><td class=\"t\"></td>"
                          "<td class=\"n\">10</td><td class=\"n\">0:00:01.00</td>"),
            std::string::npos)
      << page.out;
}

}  // namespace
