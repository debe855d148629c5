/*
 * Writes small logs whose times sit on the edges of a day and checks byte for byte which entries
 * the reporter keeps for a period. Cases with fixed dates go through one shared checker. The
 * relative words are tested under a preloaded fake clock and again against the host's own date,
 * and malformed or reversed dates are run without a log directory. The expected system reports are
 * built by one helper from day lines, so the classic layout is written down in a single place.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/logger_support.h"
#include "e2e/reporter_support.h"

// --since and --until: which runs and intervals count, the DATE words, and the words that
// are none.

namespace {

// Four runs around 24 December 2026: the last instant of the 23rd, the first and the last
// of the 24th, the first of the 25th.
const std::string period_log =
    run_record("126 12 23 23:59:59.99", "126 12 24 00:00:00.99", "1.00", "before", "a") +
    run_record("126 12 24 00:00:00.00", "126 12 24 00:00:02.00", "2.00", "first", "b") +
    run_record("126 12 24 23:59:59.99", "126 12 25 00:00:03.99", "4.00", "last", "c") +
    run_record("126 12 25 00:00:00.00", "126 12 25 00:00:08.00", "8.00", "after", "d");

// Intervals whose on reading lies on the 23rd, 24th and 25th; the first two run past
// midnight.
const std::string period_system_log =
    "on  126 12 23 23:00:00.00\noff 126 12 24 01:00:00.00\n"
    "on  126 12 24 23:30:00.00\noff 126 12 25 00:30:00.00\n"
    "on  126 12 25 09:00:00.00\noff 126 12 25 09:15:00.00\n";

// The /SY report of the day lines given as (date, duration); the last line has no blank
// before "was", as the classic report prints it.
std::string system_report(const std::vector<std::pair<std::string, std::string>>& days,
                          const std::string& total) {
  std::string report = "System Usage Totals:\n";
  // A period without intervals still has one day line, with day 0 of January 1900 and no time. It
  // lacks the blank before "was", as the last line of a longer report does.
  if (days.empty()) report += "\tSystem usage on 0 January 1900was 0:00:00.00\n";
  for (std::size_t i = 0; i < days.size(); ++i) {
    report += "\tSystem usage on " + days[i].first + (i + 1 < days.size() ? " was " : "was ") +
              days[i].second + "\n";
  }
  // The total is taken as given and not summed here, so the caller has to pass one that fits the
  // days: 2:00:00.00 and 1:00:00.00 go with 3:00:00.00. A form feed ends the report.
  return report + "   Total system usage: " + total + "\n\f";
}

// One command line with the whole of standard output that it must give. The exit code and standard
// error are not part of a case, since the checker expects the same of each.
struct period_case {
  std::vector<std::string> arguments;
  std::string out;
};

// Writes both logs once and runs every case against them, so a case may ask for any report or for
// the records. Each run must end with 0 and with only the banner on standard error, so command
// lines that fail do not belong here. `environment` is for cases whose output depends on a setting
// such as the zone.
void check_period_cases(const std::vector<period_case>& cases,
                        const std::map<std::string, std::optional<std::string>>& environment = {}) {
  temp_dir logs;
  logs.write("WEXO.UTG", period_log);
  logs.write("SYSUSAGE.UTG", period_system_log);
  for (const period_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const process_result result = run_wexa_in(logs, c.arguments, environment);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, wexa_banner);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// A period that holds no run is not an error: the report comes out with a zero total and with day
// 0 of January 1900 as both its first and its last date.
const std::string empty_programs =
    "Total program usage:\n\n\tTotal time 0:00:00.00"
    "\n\tReport starts on 0 January 1900 and ends on 0 January 1900\n\n\f";

// Both bounds are inclusive, and the end reading plays no part. "last" starts in the final
// hundredth of the 24th and ends on the 25th, yet all its 4 seconds count for the 24th; "before"
// ends on the 24th but is left out of it. Shares are of the period's own total: 2 of 6 seconds is
// 33.333% for the 24th alone, while --until alone keeps 1 + 2 + 4 = 7 seconds, so that 1 second is
// 14.286%.
TEST(period, runs_count_by_the_date_of_their_start_reading) {
  check_period_cases({
      {{"/OP", "--since=2026-12-24", "--until=2026-12-24"},
       "Total program usage:\n"
       "\tfirst twas executed 1 time for 0:00:02.00, or 33.333% of total usage\n"
       "\tlast twas executed 1 time for 0:00:04.00, or 66.667% of total usage\n"
       "\n\tTotal time 0:00:06.00"
       "\n\tReport starts on 24 December 2026 and ends on 24 December 2026\n\n\f"},
      {{"--until", "2026-12-24", "/OT"},
       "Total task usage:\n"
       "\tbefore a\n\twas executed 1 time for 0:00:01.00, or 14.286% of total usage\n\n"
       "\tfirst b\n\twas executed 1 time for 0:00:02.00, or 28.571% of total usage\n\n"
       "\tlast c\n\twas executed 1 time for 0:00:04.00, or 57.143% of total usage\n\n"
       "\n\tTotal time 0:00:07.00"
       "\n\tReport starts on 23 December 2026 and ends on 24 December 2026\n\n\f"},
      {{"/DP", "--since", "2026-12-24"},
       "Daily program usage:\n"
       "\nFor 24 December 2026:\n"
       "\tfirst    was run 1 time and was active for 0:00:02.00 (33.333%)\n"
       "\tlast     was run 1 time and was active for 0:00:04.00 (66.667%)\n"
       "\ttotal usage: 0:00:06.00\n\n"
       "\nFor 25 December 2026:\n"
       "\tafter    was run 1 time and was active for 0:00:08.00 (100.000%)\n"
       "\ttotal usage: 0:00:08.00\n\n\f"},
      {{"/DT", "--since=2026-12-25", "--until=2026-12-25"},
       "Daily task usage:\n"
       "\nFor 25 December 2026:\n"
       "\tafter    d\n\twas run 1 time and was active for 0:00:08.00 (100.000%)\n"
       "\ttotal usage: 0:00:08.00\n\n\f"},
      {{"/OP", "--since=2026-12-26"}, empty_programs},
      {{"/OP", "--until=2026-12-22"}, empty_programs},
      {{"--format=csv", "/OT", "/DP", "--since=2026-12-24", "--until=2026-12-24"},
       "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,max_"
       "rss_kib\n"
       "OT,,first,b,1,2.00,33.333,,,,\n"
       "OT,,last,c,1,4.00,66.667,,,,\n"
       "DP,2026-12-24,first,,1,2.00,33.333,,,,\n"
       "DP,2026-12-24,last,,1,4.00,66.667,,,,\n"},
  });
  // The records' times, with the offset of the zone: UTC here.
  check_period_cases(
      {
          {{"--records", "--since=2026-12-24", "--until=2026-12-24"},
           "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
           "max_rss_kib\n"
           "2026-12-24T00:00:00.00+00:00,2026-12-24T00:00:02.00+00:00,2.00,first,b,,,,,\n"
           "2026-12-24T23:59:59.99+00:00,2026-12-25T00:00:03.99+00:00,4.00,last,c,,,,,\n"},
          {{"--records", "--format=json", "--since=2026-12-25"},
           "{\"start\":\"2026-12-25T00:00:00.00+00:00\",\"end\":\"2026-12-25T00:00:08.00+00:00\","
           "\"seconds\":8.00,\"program\":\"after\",\"arguments\":\"d\",\"exit_status\":null,"
           "\"signal\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n"},
      },
      {{"TZ", "UTC"}});
}

// An interval is never split at midnight. The one from 23:30 on the 24th to 00:30 on the 25th
// gives its full hour to the 24th, and a period from the 25th on shows only the 0:15:00.00 that
// began that day. With --until=2026-12-24 the two hours of the 23rd join that hour, for
// 3:00:00.00. In csv and json the hour is written as 3600.00 seconds.
TEST(period, system_intervals_count_by_the_date_of_their_on_reading) {
  check_period_cases({
      {{"/SY", "--since=2026-12-24", "--until=2026-12-24"},
       system_report({{"24 December 2026", "1:00:00.00"}}, "1:00:00.00")},
      {{"/SY", "--until=2026-12-24"},
       system_report({{"23 December 2026", "2:00:00.00"}, {"24 December 2026", "1:00:00.00"}},
                     "3:00:00.00")},
      {{"/SY", "--since=2026-12-25"},
       system_report({{"25 December 2026", "0:15:00.00"}}, "0:15:00.00")},
      {{"/SY", "--since=2026-12-26"}, system_report({}, "0:00:00.00")},
      {{"/SY", "--format=csv", "--since=2026-12-24", "--until=2026-12-24"},
       "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,max_"
       "rss_kib\nSY,2026-12-24,,,,3600.00,,,,,\n"},
      {{"/SY", "--format", "json", "--since", "2026-12-24", "--until", "2026-12-24"},
       "{\"report\":\"SY\",\"date\":\"2026-12-24\",\"program\":null,\"arguments\":null,"
       "\"runs\":null,\"seconds\":3600.00,\"share\":null,\"failures\":null,\"user_seconds\":null,"
       "\"system_seconds\":null,\"max_rss_kib\":null}\n"},
  });
}

// The environment that runs wexa on 1 March 2028 at noon, UTC, the clock standing still.
std::map<std::string, std::optional<std::string>> on_first_of_march_2028() {
  // TZ takes the host's zone out of the result, and noon is far from midnight on either side, so
  // the local date is 1 March for the whole run.
  return {{"TZ", "UTC"},
          {"FAKETIME", "@2028-03-01 12:00:00"},
          {"LD_PRELOAD", fake_clock_library},
          // The sanitizer build must accept a preloaded library ahead of its own runtime.
          {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=1"}};
}

TEST(period, date_words_count_back_from_the_local_date) {
  // Without the preloaded clock the words would count from the host's date, and the fixed dates
  // expected below would not match.
  if (!fake_clock_available()) GTEST_SKIP() << "needs libfaketime to set the date";
  // An hour on each of the days that the words name: a leap day and a leap year back.
  temp_dir logs;
  std::string log;
  // Most days have a neighbour in the log, so a bound that is off by one takes in or loses a line.
  // 2 March 2028 lies after the faked today and shows that a period without --until also keeps
  // later days.
  const char* const days[] = {"127 03 01", "127 03 02", "128 02 22", "128 02 28",
                              "128 02 29", "128 03 01", "128 03 02"};
  for (const char* day : days) {
    log += std::string("on  ") + day + " 09:00:00.00\noff " + day + " 10:00:00.00\n";
  }
  logs.write("SYSUSAGE.UTG", log);
  const std::string hour = "1:00:00.00";
  // Each logged day has exactly one hour, so the total in hours is the number of dates: five dates
  // give 5:00:00.00. The dates must be listed in the order of the log.
  const auto report_of = [&](const std::vector<std::string>& dates) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const std::string& date : dates) lines.emplace_back(date, hour);
    char total[32];
    std::snprintf(total, sizeof total, "%zu:00:00.00", dates.size());
    return system_report(lines, total);
  };
  // The count is in calendar days: 366d from 1 March 2028 is 1 March 2027, because 29 February
  // 2028 lies between, and 365d is 2 March 2027. "7d" is 23 February, so a period from there
  // leaves out the 22nd, which "8d" reaches. The number may have leading zeros and up to five
  // digits: "00000d" is today, and "99999d" is accepted although it goes back more than 270 years.
  const struct {
    std::vector<std::string> words;  ///< --since, then --until; "" leaves it out
    std::vector<std::string> dates;
  } cases[] = {
      {{"today", "today"}, {"1 March 2028"}},
      {{"today", ""}, {"1 March 2028", "2 March 2028"}},
      {{"TODAY", "Today"}, {"1 March 2028"}},
      {{"0d", "0d"}, {"1 March 2028"}},
      {{"yesterday", "yesterday"}, {"29 February 2028"}},
      {{"YESTERDAY", "1d"}, {"29 February 2028"}},
      {{"1D", "1d"}, {"29 February 2028"}},
      {{"2d", "2d"}, {"28 February 2028"}},
      {{"8d", "7d"}, {"22 February 2028"}},
      {{"7d", "yesterday"}, {"28 February 2028", "29 February 2028"}},
      {{"366d", "365d"}, {"1 March 2027", "2 March 2027"}},
      {{"367d", "366d"}, {"1 March 2027"}},
      {{"", "yesterday"},
       {"1 March 2027", "2 March 2027", "22 February 2028", "28 February 2028",
        "29 February 2028"}},
      {{"99999d", "00000d"},
       {"1 March 2027", "2 March 2027", "22 February 2028", "28 February 2028", "29 February 2028",
        "1 March 2028"}},
      {{"2028-02-29", "2028-02-29"}, {"29 February 2028"}},
      {{"2027-03-02", "2028-02-22"}, {"2 March 2027", "22 February 2028"}},
      {{"yesterday", "2028-03-01"}, {"29 February 2028", "1 March 2028"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::vector<std::string> arguments = {"/SY"};
    // An empty word has to drop the option altogether, because "--since=" with nothing after it is
    // a bad date and would end the run.
    if (!c.words[0].empty()) arguments.push_back("--since=" + c.words[0]);
    if (!c.words[1].empty()) arguments.push_back("--until=" + c.words[1]);
    const process_result result = run_wexa_in(logs, arguments, on_first_of_march_2028());
    EXPECT_EQ(result.out, report_of(c.dates));
    EXPECT_EQ(result.err, wexa_banner);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// The local date of the host, as "yyy mm dd" and as the report writes it.
struct local_day {
  std::string logged;
  std::string written;
};

local_day local_day_of(std::time_t when) {
  // The reports spell the eighth month "Augst".
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "Augst",
                                       "September", "October",  "November", "December"};
  std::tm local{};
  // The date is taken in the zone of the test process, so the reporter has to run in the same zone
  // for the two to agree.
  localtime_r(&when, &local);
  char logged[32];
  // The log counts years from 1900, as tm_year does, and months from 1, where tm_mon counts from
  // 0: 14 March 2026 becomes "126 03 14", and in the report's form "14 March 2026".
  std::snprintf(logged, sizeof logged, "%d %02d %02d", local.tm_year, local.tm_mon + 1,
                local.tm_mday);
  return {logged, std::to_string(local.tm_mday) + " " + months[local.tm_mon] + " " +
                      std::to_string(1900 + local.tm_year)};
}

TEST(period, today_is_the_date_of_the_host_clock) {
  // A date that changes during the run is tried again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The date is sampled before the logs are written and again after both runs; only if the two
    // agree are the results judged.
    const std::time_t now = std::time(nullptr);
    const local_day today = local_day_of(now);
    // Noon of the day before: a day back whatever the summer time does.
    std::tm noon{};
    localtime_r(&now, &noon);
    noon.tm_hour = 12;
    // On the first of a month this gives day 0, which mktime turns into the last day of the month
    // before.
    noon.tm_mday -= 1;
    // A negative flag lets mktime find out whether summer time held on that day. Today's flag
    // could be the wrong one across a change of the clocks.
    noon.tm_isdst = -1;
    const local_day yesterday = local_day_of(std::mktime(&noon));
    temp_dir logs;
    // Today's interval starts at 00:00, the first instant that --since=today has to keep. The two
    // days have different lengths, an hour and half an hour, so a report of the wrong day also
    // shows a wrong total.
    logs.write("SYSUSAGE.UTG", "on  " + yesterday.logged + " 09:00:00.00\noff " + yesterday.logged +
                                   " 10:00:00.00\non  " + today.logged + " 00:00:00.00\noff " +
                                   today.logged + " 00:30:00.00\n");
    const process_result since_today = run_wexa_in(logs, {"/SY", "--since=today"});
    const process_result only_yesterday =
        run_wexa_in(logs, {"/SY", "--since", "yesterday", "--until", "1d"});
    // If midnight passed in the meantime, the reporter may have taken another day as today, so the
    // results are dropped before any expectation can fail on them.
    if (local_day_of(std::time(nullptr)).logged != today.logged) continue;
    EXPECT_EQ(since_today.out, system_report({{today.written, "0:30:00.00"}}, "0:30:00.00"));
    EXPECT_EQ(since_today.exit_code, 0);
    EXPECT_EQ(only_yesterday.out, system_report({{yesterday.written, "1:00:00.00"}}, "1:00:00.00"));
    EXPECT_EQ(only_yesterday.exit_code, 0);
    return;
  }
  // Reached only when the date changed in each attempt, since an attempt with a steady date
  // returns above.
  FAIL() << "the date changed during both attempts";
}

TEST(period, a_bad_date_ends_with_exit_1_before_any_log_is_read) {
  // The words break the calendar, the fixed widths or the form. 2100 is no leap year, as a century
  // not divisible by 400, so "2100-02-29" is bad. Year, month and day need exactly four, two and
  // two digits. "100000d" has one digit more than the "99999d" accepted above. The last literal is
  // written in two pieces because a hex escape takes in every hex digit that follows it, and "d"
  // is one.
  const std::vector<std::string> bad_words = {"",
                                              "2026-02-29",
                                              "2100-02-29",
                                              "2026-13-01",
                                              "2026-00-10",
                                              "2026-12-00",
                                              "2026-12-32",
                                              "2026-04-31",
                                              "2026-1-01",
                                              "2026-01-1",
                                              "26-12-24",
                                              "02026-12-24",
                                              "2026/12/24",
                                              "20261224",
                                              "2026-12-24 ",
                                              " 2026-12-24",
                                              "2026-12-24x",
                                              "+026-12-24",
                                              "tomorrow",
                                              "todays",
                                              "to day",
                                              "yesterday1",
                                              "d",
                                              "-1d",
                                              "+1d",
                                              "1.5d",
                                              "1e2d",
                                              "100000d",
                                              "7days",
                                              "1w",
                                              "0x7d",
                                              "d7",
                                              "\xef\xbc\x97"
                                              "d"};
  // No log is there, and WEXO is unset with an answer waiting: a run that went on would
  // ask for the directory or fail to open a log.
  process_options options;
  options.environment["WEXO"] = std::nullopt;
  options.input = "/nowhere\n";
  for (const std::string& word : bad_words) {
    // Each word is tried as --since after an equals sign, as --until in an argument of its own,
    // and as --until behind a good --since. The empty word given as its own argument is thus a bad
    // date and not a missing value.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/OP", "--since=" + word},
          std::vector<std::string>{"--until", word, "/SY", "--format=csv"},
          std::vector<std::string>{"--records", "--since=2026-01-01", "--until=" + word}}) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      const process_result result = run_process(WEXA_PATH, arguments, options);
      // A bad date prints no usage text, unlike a misused option, although both end with 1.
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, wexa_banner + "WEXA: bad date \"" + word + "\"\n");
      EXPECT_EQ(result.exit_code, 1);
    }
  }

  // A period whose first day is after its last is refused, and the message joins both words as
  // typed with "..". The comparison is between the days that the words stand for: "1d..2d" is
  // reversed because 2d is the earlier day. A period of one day, such as today to today, is valid.
  // --check refuses a reversed period too.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"/OP", "--since=2026-12-25", "--until=2026-12-24"},
       "WEXA: bad date \"2026-12-25..2026-12-24\"\n"},
      {{"/OP", "--since=today", "--until=yesterday"}, "WEXA: bad date \"today..yesterday\"\n"},
      {{"/OP", "--since=1d", "--until=2d"}, "WEXA: bad date \"1d..2d\"\n"},
      {{"--check", "--since=2027-01-01", "--until=2026-12-31"},
       "WEXA: bad date \"2027-01-01..2026-12-31\"\n"},
      // The since is read first; a control byte shows as a blank.
      {{"/OP", "--until=never", "--since=to\x1b[2Jday"}, "WEXA: bad date \"to [2Jday\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const process_result result = run_process(WEXA_PATH, c.arguments, options);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, wexa_banner + c.message);
    EXPECT_EQ(result.exit_code, 1);
  }
}

}  // namespace
