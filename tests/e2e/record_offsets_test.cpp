#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "e2e/reporter_support.h"

// The UTC offsets of the records' times, in the zone that TZ names: across both changes of
// summer time in 2026, and read back as instants by SQLite, Python and jq.

namespace {

// Whether the host has the zone file of Europe/Berlin (Debian's tzdata).
bool berlin_rules_installed() { return access("/usr/share/zoneinfo/Europe/Berlin", R_OK) == 0; }

// Winter and summer, a run over each change, readings in the skipped and in the doubled
// hour, a two-digit year and a date that no calendar has.
const std::string offsets_log =
    run_record("126 01 15 12:00:00.00", "126 01 15 12:00:05.00", "5.00", "winter", "") +
    run_record("126 03 29 01:50:00.00", "126 03 29 03:10:00.00", "1200.00", "spring", "") +
    run_record("126 03 29 02:30:00.00", "126 03 29 03:30:00.00", "0.00", "skipped", "") +
    run_record("126 07 01 12:00:00.00", "126 07 01 12:00:05.00", "5.00", "summer", "") +
    run_record("126 10 25 01:50:00.00", "126 10 25 03:10:00.00", "8400.00", "autumn", "") +
    run_record("126 10 25 02:30:00.00", "126 10 25 02:40:00.00", "600.00", "doubled", "") +
    run_record("88 06 01 12:00:00.00", "88 06 01 12:00:05.00", "5.00", "old", "") +
    run_record("126 02 30 10:00:00.00", "126 03 01 10:00:00.00", "86400.00", "no_date", "");

const std::string berlin_records =
    "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
    "max_rss_kib\n"
    "2026-01-15T12:00:00.00+01:00,2026-01-15T12:00:05.00+01:00,5.00,winter,,,,,,\n"
    "2026-03-29T01:50:00.00+01:00,2026-03-29T03:10:00.00+02:00,1200.00,spring,,,,,,\n"
    "2026-03-29T02:30:00.00+01:00,2026-03-29T03:30:00.00+02:00,0.00,skipped,,,,,,\n"
    "2026-07-01T12:00:00.00+02:00,2026-07-01T12:00:05.00+02:00,5.00,summer,,,,,,\n"
    "2026-10-25T01:50:00.00+02:00,2026-10-25T03:10:00.00+01:00,8400.00,autumn,,,,,,\n"
    "2026-10-25T02:30:00.00+02:00,2026-10-25T02:40:00.00+02:00,600.00,doubled,,,,,,\n"
    "1988-06-01T12:00:00.00+02:00,1988-06-01T12:00:05.00+02:00,5.00,old,,,,,,\n"
    "2026-02-30T10:00:00.00,2026-03-01T10:00:00.00+01:00,86400.00,no_date,,,,,,\n";

std::map<std::string, std::optional<std::string>> in_zone(const std::string& zone) {
  return {{"TZ", zone}};
}

TEST(record_offsets, every_form_gives_each_time_the_offset_of_its_zone) {
  if (!berlin_rules_installed()) GTEST_SKIP() << "needs the zone files (tzdata)";
  temp_dir logs;
  logs.write("WEXO.UTG", offsets_log);
  const process_result berlin = run_wexa_in(logs, {"--records"}, in_zone("Europe/Berlin"));
  EXPECT_EQ(berlin.out, berlin_records);
  EXPECT_EQ(berlin.err, wexa_banner);
  EXPECT_EQ(berlin.exit_code, 0);

  // In UTC, named or given as a rule, every time that names one has +00:00.
  std::string utc_records = berlin_records;
  for (const char* offset : {"+01:00", "+02:00"}) {
    for (std::size_t at = utc_records.find(offset); at != std::string::npos;
         at = utc_records.find(offset, at)) {
      utc_records.replace(at, 6, "+00:00");
    }
  }
  EXPECT_EQ(run_wexa_in(logs, {"--records"}, in_zone("UTC")).out, utc_records);
  EXPECT_EQ(run_wexa_in(logs, {"--records"}, in_zone("UTC0")).out, utc_records);

  const process_result json =
      run_wexa_in(logs, {"--records", "--format=json"}, in_zone("Europe/Berlin"));
  EXPECT_NE(json.out.find("{\"start\":\"2026-10-25T01:50:00.00+02:00\","
                          "\"end\":\"2026-10-25T03:10:00.00+01:00\",\"seconds\":8400.00,"),
            std::string::npos);
  EXPECT_NE(json.out.find("{\"start\":\"2026-02-30T10:00:00.00\","), std::string::npos);
  const process_result page =
      run_wexa_in(logs, {"--records", "--format=html"}, in_zone("Europe/Berlin"));
  EXPECT_NE(page.out.find("<tr><td class=\"n\">2026-03-29T01:50:00.00+01:00</td>"
                          "<td class=\"n\">2026-03-29T03:10:00.00+02:00</td>"),
            std::string::npos);
  EXPECT_EQ(page.exit_code, 0);
}

TEST(record_offsets, sqlite_puts_the_times_of_both_changes_on_one_time_line) {
  if (!berlin_rules_installed()) GTEST_SKIP() << "needs the zone files (tzdata)";
  if (!tool_available(sqlite_path)) GTEST_SKIP() << "needs sqlite3";
  temp_dir logs;
  logs.write("WEXO.UTG", offsets_log);
  logs.write("runs.csv", run_wexa_in(logs, {"--records"}, in_zone("Europe/Berlin")).out);
  // A run on another machine, in UTC, between the two readings of the doubled hour.
  temp_dir other;
  other.write("WEXO.UTG", run_record("126 10 25 00:35:00.00", "126 10 25 00:36:00.00", "60.00",
                                     "elsewhere", ""));
  logs.write("other.csv", run_wexa_in(other, {"--records"}, in_zone("UTC")).out);
  const process_result result = run_process(
      sqlite_path,
      {":memory:", "-cmd", ".import --csv " + logs.file("runs.csv") + " runs", "-cmd",
       ".import --csv " + logs.file("other.csv") + " other",
       "SELECT program, strftime('%Y-%m-%dT%H:%M:%SZ', start),"
       " CAST(round((julianday(end) - julianday(start)) * 86400) AS INTEGER) = CAST(seconds AS"
       " INTEGER) FROM (SELECT * FROM runs UNION ALL SELECT * FROM other)"
       " WHERE start >= '2026-10' ORDER BY julianday(start);"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "autumn|2026-10-24T23:50:00Z|1\n"
            "doubled|2026-10-25T00:30:00Z|1\n"
            "elsewhere|2026-10-25T00:35:00Z|1\n");
  EXPECT_EQ(result.exit_code, 0);

  const process_result spring =
      run_process(sqlite_path,
                  {":memory:", "-cmd", ".import --csv " + logs.file("runs.csv") + " runs",
                   "SELECT program, (julianday(end) - julianday(start)) * 86400 BETWEEN"
                   " seconds - 0.01 AND seconds + 0.01 FROM runs WHERE start LIKE '2026-03-29%';"});
  // A reading in the skipped hour is read as standard time, an hour before what a clock
  // that skipped it would show: 02:30 standard time is 03:30 summer time.
  EXPECT_EQ(spring.out, "spring|1\nskipped|1\n");
}

// Python's datetime and jq read the JSON Lines: each run's elapsed seconds are the time
// between its instants.
TEST(record_offsets, python_and_jq_read_the_json_times_as_instants) {
  if (!berlin_rules_installed()) GTEST_SKIP() << "needs the zone files (tzdata)";
  if (!tool_available(python_path) || !tool_available(jq_path)) {
    GTEST_SKIP() << "needs python3 and jq";
  }
  temp_dir logs;
  logs.write("WEXO.UTG", offsets_log);
  logs.write("runs.json",
             run_wexa_in(logs, {"--records", "--format=json"}, in_zone("Europe/Berlin")).out);
  const process_result python = run_python(R"(
import json, re, sys
from datetime import datetime
for line in open(sys.argv[1]):
    row = json.loads(line)
    if not re.search(r'[+-]\d\d:\d\d$', row['start']):
        print(row['program'], 'local')
        continue
    start, end = datetime.fromisoformat(row['start']), datetime.fromisoformat(row['end'])
    print(row['program'], round((end - start).total_seconds(), 2) == row['seconds'],
          int(start.utcoffset().total_seconds()))
)",
                                           {logs.file("runs.json")});
  EXPECT_EQ(python.err, "");
  EXPECT_EQ(python.out,
            "winter True 3600\nspring True 3600\nskipped True 3600\nsummer True 7200\n"
            "autumn True 7200\ndoubled True 7200\nold True 7200\nno_date local\n");

  const process_result jq = run_process(
      jq_path, {"-r", "select(.end | endswith(\"+02:00\")) | .program", logs.file("runs.json")});
  EXPECT_EQ(jq.err, "");
  EXPECT_EQ(jq.out, "spring\nskipped\nsummer\ndoubled\nold\n");
}

}  // namespace
