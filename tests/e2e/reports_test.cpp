/*
 * Checks the five reports of wexa character by character against fixed text. All tests but the
 * last fill a list of report_case values and hand it to check_cases, which writes the logs of each
 * case into a new directory, runs the program and compares standard output, standard error and
 * exit code. The helpers run, on and off build the log lines. The example texts are shared by the
 * tests of the single reports and of their order, so a change to one of them affects both. The
 * last test grows a log to the size of a table and one entry past it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

namespace {

// One run record that started at 09:00 on a date given as "yy mm dd"; the end reading is
// well formed but no report reads it.
std::string run(const char* date, const char* seconds, const char* name, const char* arguments) {
  return std::string(date) + " 09:00:00.00 " + date + " 09:30:00.00 | " + seconds + " {[" + name +
         "]} {[" + arguments + "]}\n";
}

std::string on(const char* reading) { return std::string("on  ") + reading + "\n"; }
std::string off(const char* reading) { return std::string("off ") + reading + "\n"; }

// The log of the overall reports' example: three runs on 4 and 5 January 1988.
const std::string example_log = run("88 01 04", "400.00", "EDIT", "REPORT.TXT") +
                                run("88 01 05", "200.00", "EDIT", "report.txt") +
                                run("88 01 05", "200.00", "CALC", "");

// EDIT has 400 + 200 = 600 of 800 seconds, hence 0:10:00.00 and 75%. Its two argument spellings
// count as one task and print as the first run wrote them. Entries are sorted, so CALC comes first
// although it ran last, and its empty argument string leaves a blank behind the name.
const std::string example_overall_tasks =
    "Total task usage:\n"
    "\tCALC \n\twas executed 1 time for 0:03:20.00, or 25.000% of total usage\n\n"
    "\tEDIT REPORT.TXT\n\twas executed 2 times for 0:10:00.00, or 75.000% of total usage\n\n"
    "\n\tTotal time 0:13:20.00"
    "\n\tReport starts on 4 January 1988 and ends on 5 January 1988\n\n\f";

const std::string example_overall_programs =
    "Total program usage:\n"
    "\tCALC twas executed 1 time for 0:03:20.00, or 25.000% of total usage\n"
    "\tEDIT twas executed 2 times for 0:10:00.00, or 75.000% of total usage\n"
    "\n\tTotal time 0:13:20.00"
    "\n\tReport starts on 4 January 1988 and ends on 5 January 1988\n\n\f";

// Shares are taken from the day's total, not from the whole log: on 5 January each run has 200 of
// 400 seconds. Tasks keep the order of the log, names are filled to eight characters, and the
// argument appears as that day's run wrote it.
const std::string example_daily_tasks =
    "Daily task usage:\n"
    "\nFor 4 January 1988:\n"
    "\tEDIT     REPORT.TXT\n\twas run 1 time and was active for 0:06:40.00 (100.000%)\n"
    "\ttotal usage: 0:06:40.00\n\n"
    "\nFor 5 January 1988:\n"
    "\tEDIT     report.txt\n\twas run 1 time and was active for 0:03:20.00 (50.000%)\n"
    "\tCALC     \n\twas run 1 time and was active for 0:03:20.00 (50.000%)\n"
    "\ttotal usage: 0:06:40.00\n\n\f";

// Programs are sorted within a day, so CALC stands before EDIT here and after it in the daily task
// report.
const std::string example_daily_programs =
    "Daily program usage:\n"
    "\nFor 4 January 1988:\n"
    "\tEDIT     was run 1 time and was active for 0:06:40.00 (100.000%)\n"
    "\ttotal usage: 0:06:40.00\n\n"
    "\nFor 5 January 1988:\n"
    "\tCALC     was run 1 time and was active for 0:03:20.00 (50.000%)\n"
    "\tEDIT     was run 1 time and was active for 0:03:20.00 (50.000%)\n"
    "\ttotal usage: 0:06:40.00\n\n\f";

// In the cases {} for a log means that the file does not exist, while "" means an empty file. The
// first is an error once a report needs that log, the second leads to a report without entries.
struct report_case {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::string> master_log;  ///< none: no master log in the directory
  std::optional<std::string> system_log;  ///< none: no system log in the directory
  std::string out;
  std::string err;  ///< after the banner; "@DIR@" stands for the log directory
  int exit_code;
};

void check_cases(const std::vector<report_case>& cases) {
  for (const report_case& c : cases) {
    // A new directory for each case keeps a log of one case from being found by the next, which
    // matters for cases that expect a missing log.
    temp_dir logs;
    if (c.master_log) logs.write("WEXO.UTG", *c.master_log);
    if (c.system_log) logs.write("SYSUSAGE.UTG", *c.system_log);
    const process_result result = run_wexa_in(logs, c.arguments);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, wexa_banner + with_directory(c.err, logs.path())) << c.name;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name;
  }
}

TEST(reports, overall_and_daily_reports_of_the_example_log) {
  check_cases({
      {"/OT", {"/OT"}, example_log, {}, example_overall_tasks, "", 0},
      {"/OP", {"/OP"}, example_log, {}, example_overall_programs, "", 0},
      {"/DT", {"/DT"}, example_log, {}, example_daily_tasks, "", 0},
      {"/DP", {"/DP"}, example_log, {}, example_daily_programs, "", 0},
      {"all four, in the fixed order",
       {"/dp", "-op", "/DT", "/ot"},
       example_log,
       {},
       example_overall_tasks + example_daily_tasks + example_overall_programs +
           example_daily_programs,
       "",
       0},
  });
}

TEST(reports, overall_reports_list_sorted_entries_with_their_texts) {
  // Its 73 characters exceed the 60 that the task report prints.
  const std::string long_argument =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789";
  // The seconds add up to 100, so each percentage equals the seconds of its entry. The first and
  // last dates are found by comparison, not by position: 31 January is in the third record and 3
  // February in the second.
  const std::string log =
      run("88 02 01", "10.00", "AAB", "x") + run("88 02 03", "30.00", "A_B", "") +
      run("88 01 31", "10.00", "aab", long_argument.c_str()) + run("88 02 02", "50.00", "AAB", "X");
  // The order fits a comparison in lower case, where '_' (0x5F) stands before 'a' (0x61); in upper
  // case 'A' (0x41) would come first. For the same name, "0123..." sorts before "x". AAB gathers
  // 10 + 50 seconds as a task, and 10 + 10 + 50 as a program.
  check_cases({
      {"/OT: A_B before AAB, tasks by argument string, arguments cut to 60",
       {"/OT"},
       log,
       {},
       "Total task usage:\n"
       "\tA_B \n\twas executed 1 time for 0:00:30.00, or 30.000% of total usage\n\n"
       "\taab " +
           long_argument.substr(0, 60) +
           "\n\twas executed 1 time for 0:00:10.00, or 10.000% of total usage\n\n"
           "\tAAB x\n\twas executed 2 times for 0:01:00.00, or 60.000% of total usage\n\n"
           "\n\tTotal time 0:01:40.00"
           "\n\tReport starts on 31 January 1988 and ends on 3 February 1988\n\n\f",
       "",
       0},
      {"/OP: names as the first run wrote them",
       {"/OP"},
       log,
       {},
       "Total program usage:\n"
       "\tA_B twas executed 1 time for 0:00:30.00, or 30.000% of total usage\n"
       "\tAAB twas executed 3 times for 0:01:10.00, or 70.000% of total usage\n"
       "\n\tTotal time 0:01:40.00"
       "\n\tReport starts on 31 January 1988 and ends on 3 February 1988\n\n\f",
       "",
       0},
  });
}

TEST(reports, overall_reports_mend_empty_logs_and_zero_totals) {
  // The make runs cancel to zero, and ls adds nothing, so a share would be 0 divided by 0. The
  // reports must print 0.000% in that case.
  const std::string zero_log = run("126 12 22", "0.00", "ls", "") +
                               run("126 12 22", "5.00", "make", "all") +
                               run("126 12 23", "-5.00", "make", "ALL");
  // Without any record there is no first or last date, and the text expects day 0 of January 1900.
  // The last case asks for two reports but gets one title, because the run ends at the first log
  // that cannot be opened.
  check_cases({
      {"/OT of an empty log",
       {"/OT"},
       "",
       {},
       "Total task usage:\n\n\tTotal time 0:00:00.00"
       "\n\tReport starts on 0 January 1900 and ends on 0 January 1900\n\n\f",
       "",
       0},
      {"/OP of an empty log",
       {"/OP"},
       "",
       {},
       "Total program usage:\n\n\tTotal time 0:00:00.00"
       "\n\tReport starts on 0 January 1900 and ends on 0 January 1900\n\n\f",
       "",
       0},
      {"/OT with a total of exactly zero",
       {"/OT"},
       zero_log,
       {},
       "Total task usage:\n"
       "\tls \n\twas executed 1 time for 0:00:00.00, or 0.000% of total usage\n\n"
       "\tmake all\n\twas executed 2 times for 0:00:00.00, or 0.000% of total usage\n\n"
       "\n\tTotal time 0:00:00.00"
       "\n\tReport starts on 22 December 2026 and ends on 23 December 2026\n\n\f",
       "",
       0},
      {"/OP with a total of exactly zero",
       {"/OP"},
       zero_log,
       {},
       "Total program usage:\n"
       "\tls twas executed 1 time for 0:00:00.00, or 0.000% of total usage\n"
       "\tmake twas executed 2 times for 0:00:00.00, or 0.000% of total usage\n"
       "\n\tTotal time 0:00:00.00"
       "\n\tReport starts on 22 December 2026 and ends on 23 December 2026\n\n\f",
       "",
       0},
      {"/OT without a master log: the title stays",
       {"/OT", "/OP"},
       {},
       {},
       "Total task usage:\n",
       "WEXO: Couldn't open input file \"@DIR@/WEXO.UTG\"\n"
       "WEXA: No such file or directory\n",
       2},
  });
}

TEST(reports, daily_reports_group_runs_by_date) {
  // 5 March and 5 April are two days; 5 April comes back after 6 April and joins its block.
  const std::string log =
      run("88 03 05", "60.00", "EDIT", "letter.txt") +
      run("88 03 05", "30.00", "edit", "LETTER.TXT.bak") +
      run("88 03 05", "30.00", "compiler_driver", "") + run("88 04 05", "10.00", "Edit", "a") +
      run("88 04 06", "20.00", "calc", "") + run("88 04 05", "-5.00", "EDIT", "a");
  // On 5 March "letter.txt" and "LETTER.TXT.bak" agree in their first ten characters apart from
  // case and are expected as one task of 60 + 30 = 90 out of 120 seconds. A name longer than eight
  // characters is printed in full. On 5 April the task report writes "Edit" as in that day's first
  // run, but the program report writes "EDIT" as in the first run of the log.
  check_cases({
      {"/DT",
       {"/DT"},
       log,
       {},
       "Daily task usage:\n"
       "\nFor 5 March 1988:\n"
       "\tEDIT     letter.txt\n\twas run 2 times and was active for 0:01:30.00 (75.000%)\n"
       "\tcompiler_driver \n\twas run 1 time and was active for 0:00:30.00 (25.000%)\n"
       "\ttotal usage: 0:02:00.00\n\n"
       "\nFor 5 April 1988:\n"
       "\tEdit     a\n\twas run 2 times and was active for 0:00:05.00 (100.000%)\n"
       "\ttotal usage: 0:00:05.00\n\n"
       "\nFor 6 April 1988:\n"
       "\tcalc     \n\twas run 1 time and was active for 0:00:20.00 (100.000%)\n"
       "\ttotal usage: 0:00:20.00\n\n\f",
       "",
       0},
      {"/DP",
       {"/DP"},
       log,
       {},
       "Daily program usage:\n"
       "\nFor 5 March 1988:\n"
       "\tcompiler_driver was run 1 time and was active for 0:00:30.00 (25.000%)\n"
       "\tEDIT     was run 2 times and was active for 0:01:30.00 (75.000%)\n"
       "\ttotal usage: 0:02:00.00\n\n"
       "\nFor 5 April 1988:\n"
       "\tEDIT     was run 2 times and was active for 0:00:05.00 (100.000%)\n"
       "\ttotal usage: 0:00:05.00\n\n"
       "\nFor 6 April 1988:\n"
       "\tcalc     was run 1 time and was active for 0:00:20.00 (100.000%)\n"
       "\ttotal usage: 0:00:20.00\n\n\f",
       "",
       0},
  });
}

TEST(reports, daily_reports_mend_headings_zero_runs_and_zero_totals) {
  // Runs of 0.00 seconds are listed; opposite signs cancel to a day total of 0.0; the heading
  // has the full year; a damaged month 13 gets a plain, deterministic date.
  const std::string log =
      run("126 12 22", "0.00", "ls", "-l") + run("126 12 22", "0.00", "ls", "-l") +
      run("126 12 23", "2.50", "make", "") + run("126 12 23", "-2.50", "cc", "x.c") +
      run("88 13 05", "1.00", "edit", "") + run("88 02 29", "1.00", "edit", "");
  // On 23 December 2.50 and -2.50 cancel, so both entries get 0.000% although their times are not
  // zero, and the minus sign stands before the seconds. Month 13 of 1988 rolls over to January
  // 1989. That day stays ahead of 29 February 1988, since the days follow their first appearance
  // in the log and not the calendar. An empty log gives only the title and the form feed, without
  // a total line.
  check_cases({
      {"/DT",
       {"/DT"},
       log,
       {},
       "Daily task usage:\n"
       "\nFor 22 December 2026:\n"
       "\tls       -l\n\twas run 2 times and was active for 0:00:00.00 (0.000%)\n"
       "\ttotal usage: 0:00:00.00\n\n"
       "\nFor 23 December 2026:\n"
       "\tmake     \n\twas run 1 time and was active for 0:00:02.50 (0.000%)\n"
       "\tcc       x.c\n\twas run 1 time and was active for 0:00:-02.50 (0.000%)\n"
       "\ttotal usage: 0:00:00.00\n\n"
       "\nFor 5 January 1989:\n"
       "\tedit     \n\twas run 1 time and was active for 0:00:01.00 (100.000%)\n"
       "\ttotal usage: 0:00:01.00\n\n"
       "\nFor 29 February 1988:\n"
       "\tedit     \n\twas run 1 time and was active for 0:00:01.00 (100.000%)\n"
       "\ttotal usage: 0:00:01.00\n\n\f",
       "",
       0},
      {"/DP",
       {"/DP"},
       log,
       {},
       "Daily program usage:\n"
       "\nFor 22 December 2026:\n"
       "\tls       was run 2 times and was active for 0:00:00.00 (0.000%)\n"
       "\ttotal usage: 0:00:00.00\n\n"
       "\nFor 23 December 2026:\n"
       "\tcc       was run 1 time and was active for 0:00:-02.50 (0.000%)\n"
       "\tmake     was run 1 time and was active for 0:00:02.50 (0.000%)\n"
       "\ttotal usage: 0:00:00.00\n\n"
       "\nFor 5 January 1989:\n"
       "\tedit     was run 1 time and was active for 0:00:01.00 (100.000%)\n"
       "\ttotal usage: 0:00:01.00\n\n"
       "\nFor 29 February 1988:\n"
       "\tedit     was run 1 time and was active for 0:00:01.00 (100.000%)\n"
       "\ttotal usage: 0:00:01.00\n\n\f",
       "",
       0},
      {"/DT of an empty log", {"/DT"}, "", {}, "Daily task usage:\n\f", "", 0},
      {"/DP of an empty log", {"/DP"}, "", {}, "Daily program usage:\n\f", "", 0},
  });
}

TEST(reports, invalid_data_ends_a_daily_report_after_the_blocks_printed) {
  // The damaged line is the third, after one day that is complete and one that is still open.
  // Neither another date nor the end of the log has closed 6 March when reading stops, and 7 March
  // is never reached.
  const std::string log = run("88 03 05", "60.00", "EDIT", "") +
                          run("88 03 06", "30.00", "EDIT", "") + "not a run record\n" +
                          run("88 03 07", "30.00", "EDIT", "");
  // The task report writes a day's block before it has read the whole log, so 5 March survives.
  // The program report reads the log through first and has nothing but its title to show.
  check_cases({
      {"/DT keeps the first block; the open day and the form feed are lost",
       {"/DT"},
       log,
       {},
       "Daily task usage:\n"
       "\nFor 5 March 1988:\n"
       "\tEDIT     \n\twas run 1 time and was active for 0:01:00.00 (100.000%)\n"
       "\ttotal usage: 0:01:00.00\n\n",
       "WEXA: invalid data in WEXO.UTG around line 3\nWEXA: wexa --check lists every invalid "
       "line\n",
       3},
      {"/DP meets it in the build, before any block",
       {"/DP"},
       log,
       {},
       "Daily program usage:\n",
       "WEXA: invalid data in WEXO.UTG around line 3\nWEXA: wexa --check lists every invalid "
       "line\n",
       3},
  });
}

TEST(reports, system_usage_pairs_each_off_with_the_on_before_it) {
  const std::string title = "System Usage Totals:\n";
  // Even a log without one finished interval gets a day line, with the date 0 January 1900 and no
  // time. As in the other cases, the line of the last day has no blank before "was", while the
  // earlier day lines have one.
  const std::string no_day =
      "\tSystem usage on 0 January 1900was 0:00:00.00\n   Total system usage: 0:00:00.00\n\f";
  // A pair starts at the first on after an off: 09:00, 10:00 and 11:00 as on, on, off give 2
  // hours. A day begins only with a finished pair, so a trailing on or a leading off adds no line.
  // Only neighbouring pairs share a line, which is why 29 February appears twice, with 0:10 and
  // 0:30. A day line is printed once a later pair has another date, so in the damaged log 5 March
  // is out already while 6 March is lost.
  check_cases({
      {"one day",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + off("88 03 05 17:30:00.00"),
       title + "\tSystem usage on 5 March 1988was 8:30:00.00\n"
               "   Total system usage: 8:30:00.00\n\f",
       "",
       0},
      {"two days, two intervals on the first",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + off("88 03 05 10:00:00.00") + on("88 03 05 12:00:00.00") +
           off("88 03 05 12:30:00.00") + on("88 03 06 09:00:00.00") + off("88 03 06 11:30:00.00"),
       title + "\tSystem usage on 5 March 1988 was 1:30:00.00\n"
               "\tSystem usage on 6 March 1988was 2:30:00.00\n"
               "   Total system usage: 4:00:00.00\n\f",
       "",
       0},
      {"on, on, off: from the first on",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + on("88 03 05 10:00:00.00") + off("88 03 05 11:00:00.00"),
       title + "\tSystem usage on 5 March 1988was 2:00:00.00\n"
               "   Total system usage: 2:00:00.00\n\f",
       "",
       0},
      {"on, off, off: the second off adds nothing",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + off("88 03 05 10:00:00.00") + off("88 03 05 11:00:00.00"),
       title + "\tSystem usage on 5 March 1988was 1:00:00.00\n"
               "   Total system usage: 1:00:00.00\n\f",
       "",
       0},
      {"past midnight: all of it on the day of the on",
       {"/SY"},
       {},
       on("88 03 05 23:00:00.00") + off("88 03 06 01:00:00.00"),
       title + "\tSystem usage on 5 March 1988was 2:00:00.00\n"
               "   Total system usage: 2:00:00.00\n\f",
       "",
       0},
      {"a trailing on adds nothing",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + off("88 03 05 10:00:00.00") + on("88 03 06 09:00:00.00"),
       title + "\tSystem usage on 5 March 1988was 1:00:00.00\n"
               "   Total system usage: 1:00:00.00\n\f",
       "",
       0},
      {"a day that comes back gets a second line; 29 February is a day of its own",
       {"/SY"},
       {},
       on("88 02 29 09:00:00.00") + off("88 02 29 09:10:00.00") + on("88 03 01 09:00:00.00") +
           off("88 03 01 09:20:00.00") + on("88 02 29 10:00:00.00") + off("88 02 29 10:30:00.00"),
       title + "\tSystem usage on 29 February 1988 was 0:10:00.00\n"
               "\tSystem usage on 1 March 1988 was 0:20:00.00\n"
               "\tSystem usage on 29 February 1988was 0:30:00.00\n"
               "   Total system usage: 1:00:00.00\n\f",
       "",
       0},
      {"an empty system log", {"/SY"}, {}, "", title + no_day, "", 0},
      {"on records only",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + on("88 03 05 10:00:00.00"),
       title + no_day,
       "",
       0},
      {"an off before any on adds nothing and opens no day",
       {"/SY"},
       {},
       off("88 03 04 08:00:00.00") + on("126 12 22 09:00:00.00") + off("126 12 22 10:00:00.00"),
       title + "\tSystem usage on 22 December 2026was 1:00:00.00\n"
               "   Total system usage: 1:00:00.00\n\f",
       "",
       0},
      {"an off alone", {"/SY"}, {}, off("88 03 04 08:00:00.00"), title + no_day, "", 0},
      {"an off before its on gives a negative interval",
       {"/SY"},
       {},
       on("88 03 05 10:00:00.00") + off("88 03 05 09:00:00.00"),
       title + "\tSystem usage on 5 March 1988was -1:00:00.00\n"
               "   Total system usage: -1:00:00.00\n\f",
       "",
       0},
      {"invalid data keeps the day lines printed",
       {"/SY"},
       {},
       on("88 03 05 09:00:00.00") + off("88 03 05 10:00:00.00") + on("88 03 06 09:00:00.00") +
           off("88 03 06 10:00:00.00") + "On  88 03 07 09:00:00.00\n",
       title + "\tSystem usage on 5 March 1988 was 1:00:00.00\n",
       "WEXA: invalid data in SYSUSAGE.UTG around line 5\nWEXA: wexa --check lists every invalid "
       "line\n",
       3},
  });
}

TEST(reports, all_five_reports_run_in_the_fixed_order) {
  const std::string system_log = on("88 01 04 08:00:00.00") + off("88 01 04 18:00:00.00");
  const std::string system_report =
      "System Usage Totals:\n\tSystem usage on 4 January 1988was 10:00:00.00\n"
      "   Total system usage: 10:00:00.00\n\f";
  // The options are given in exactly the opposite order of the output. In the second case /SY
  // comes first on the command line, yet the program report is complete before the missing system
  // log ends the run with code 2.
  check_cases({
      {"all five",
       {"/SY", "/DP", "/OP", "/DT", "/OT"},
       example_log,
       system_log,
       example_overall_tasks + example_daily_tasks + example_overall_programs +
           example_daily_programs + system_report,
       "",
       0},
      {"a missing system log ends the run after the other reports",
       {"/sy", "/op"},
       example_log,
       {},
       example_overall_programs,
       "WEXO: Couldn't open input file \"@DIR@/SYSUSAGE.UTG\"\n"
       "WEXA: No such file or directory\n",
       2},
  });
}

// A master log of `count` runs on one day, each of a task or program of its own.
std::string distinct_runs(int count, bool distinct_programs) {
  std::string log;
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "p%05d", i);
    // Either the program name varies or the arguments do under the one program "prog". The second
    // form fills a table of tasks while the number of programs stays at one.
    log +=
        run("88 01 04", "1.00", distinct_programs ? name : "prog", distinct_programs ? "" : name);
  }
  return log;
}

TEST(reports, table_limits_end_with_out_of_memory) {
  struct limit_case {
    const char* option;
    // The largest number of entries that still fits; one more must fail.
    int entries;
    bool distinct_programs;
    const char* title;
  };
  const limit_case cases[] = {
      {"/OP", 4096, true, "Total program usage:\n"},
      {"/OT", 8192, false, "Total task usage:\n"},
      {"/DT", 8192, false, "Daily task usage:\n"},
  };
  for (const limit_case& c : cases) {
    temp_dir logs;
    logs.write("WEXO.UTG", distinct_runs(c.entries, c.distinct_programs));
    const process_result fits = run_wexa_in(logs, {c.option});
    EXPECT_EQ(fits.exit_code, 0) << c.option;
    EXPECT_EQ(fits.err, wexa_banner) << c.option;
    EXPECT_EQ(fits.out.compare(0, std::string(c.title).size(), c.title), 0) << c.option;
    EXPECT_EQ(fits.out.back(), '\f') << c.option;

    // The log written over the first has one entry more, 4097 or 8193. Because all runs lie on one
    // day, the daily report has finished no block either and leaves only its title.
    logs.write("WEXO.UTG", distinct_runs(c.entries + 1, c.distinct_programs));
    const process_result full = run_wexa_in(logs, {c.option});
    EXPECT_EQ(full.out, c.title) << c.option;
    EXPECT_EQ(full.err, wexa_banner + "WEXA: Out of Memory\n") << c.option;
    EXPECT_EQ(full.exit_code, 2) << c.option;
  }
}

}  // namespace
