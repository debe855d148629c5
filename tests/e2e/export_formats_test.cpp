/*
 * Runs the reporter with its --format choices and checks standard output, standard error and exit
 * code against fixed texts or against the text reports of the same logs. Log texts go into a
 * temporary directory, the reporter runs on it, and its output is often saved beside the logs so
 * that sqlite3, Python, jq or Chromium can read it back. Tests that need such a tool skip
 * themselves when it is absent. The expected figures are worked out from the sample logs at the
 * top, so a change to a log record means changing the listings that several tests compare with.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// --format: CSV loaded into SQLite, JSON Lines read by Python and jq, the HTML page read as
// XML and shown by a browser; each carries the numbers of the text reports, and each ends
// as they do when a log is damaged, missing or too large.

namespace {

// The order matters: the expected CSV rows, the sections of the page and its contents links are
// compared in the sequence OT, DT, OP, DP, SY.
const std::vector<std::string> all_reports = {"/OT", "/DT", "/OP", "/DP", "/SY"};

// Takes the first list by value, so the caller's vector (often the shared all_reports) stays as it
// was while the copy grows. The second list goes behind the first, which lets a test choose
// whether the format comes before or after the reports.
std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Three days of runs whose names and arguments hold commas and quotes, and the machine's
// on-time on those days, the last interval running past midnight.
const std::string mixed_log =
    run_record("126 12 22 09:00:00.00", "126 12 22 09:01:30.50", "90.50", "make", "all,install") +
    run_record("126 12 22 10:00:00.00", "126 12 22 10:00:30.25", "30.25", "vi", "say \"hi\".txt") +
    run_record("126 12 23 11:00:00.00", "126 12 23 11:10:00.00", "600.00", "make", "") +
    run_record("126 12 23 12:00:00.00", "126 12 23 12:00:15.00", "15.00", "make", "all,install") +
    run_record("126 12 24 08:00:00.00", "126 12 24 08:00:00.00", "0.00", "ls", "-l") +
    run_record("126 12 24 08:30:00.00", "126 12 24 09:30:00.00", "3600.00", "a,b", "x");

// The intervals last 9:00:00, 4:30:00 and 16:02:00, that is 32400, 16200 and 57720 seconds,
// 29:32:00 in all. The last one runs from 07:59 to 00:01 of the next day and counts wholly for the
// day it began, so the expected listings have no row for 25 December.
const std::string mixed_system_log =
    "on  126 12 22 08:00:00.00\noff 126 12 22 17:00:00.00\n"
    "on  126 12 23 08:00:00.00\noff 126 12 23 12:30:00.00\n"
    "on  126 12 24 07:59:00.00\noff 126 12 25 00:01:00.00\n";

// A directory with both logs.
struct logs_with {
  // Both names are written even when a text is empty, which stands for a log without records. The
  // test of missing logs fills a temp_dir itself, since it has to leave a file out.
  logs_with(const std::string& master, const std::string& system) {
    logs.write("WEXO.UTG", master);
    logs.write("SYSUSAGE.UTG", system);
  }
  // Tests also put their own files here (reports.csv, page.html and the like), next to the logs,
  // so that one directory holds whatever the outside tools have to read.
  temp_dir logs;
};

// The words must match exactly: another case, a shortened word, a blank at either end, two formats
// in one word and an empty word are all refused with exit code 1 and nothing on standard output.
TEST(export_formats, a_format_that_is_none_of_the_four_is_refused) {
  process_options options;
  options.environment["WEXO"] = std::nullopt;  // a run that went on would ask for it
  options.input = "/nowhere\n";
  for (const std::string word :
       {"xml", "", "CSV", "Text", "htm", "csv ", " json", "json,html", "text\x1b[0m"}) {
    // Nine words in three placings make 27 runs. The option comes joined with = or as a separate
    // argument, before or after the others, and together with a report, --records or --check, so
    // the refusal may not depend on the mode asked for or on the place of the option.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/OP", "--format=" + word},
          std::vector<std::string>{"--format", word, "--records"},
          std::vector<std::string>{"--check", "--since=today", "--format=" + word}}) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      const process_result result = run_process(WEXA_PATH, arguments, options);
      std::string shown = word;
      // The message shows the escape byte as a blank, so the refused word cannot send a control
      // sequence to the terminal. The other words are quoted as given.
      if (word == "text\x1b[0m") shown = "text [0m";
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, wexa_banner + "WEXA: bad format \"" + shown + "\"\n");
      EXPECT_EQ(result.exit_code, 1);
    }
  }
}

// Asking for text by name must change nothing, byte for byte, on either output stream. The classic
// run is made first and serves as the reference, so this test holds no listing of its own. The
// third list also covers options written with a dash and in lower case.
TEST(export_formats, the_text_format_is_the_classic_output) {
  const logs_with directory(mixed_log, mixed_system_log);
  for (const std::vector<std::string>& reports :
       {all_reports, std::vector<std::string>{"/OT"}, std::vector<std::string>{"-dp", "/sy"}}) {
    SCOPED_TRACE(testing::PrintToString(reports));
    const process_result classic = run_wexa_in(directory.logs, reports);
    ASSERT_EQ(classic.exit_code, 0);
    for (const std::vector<std::string>& format : {std::vector<std::string>{"--format=text"},
                                                   std::vector<std::string>{"--format", "text"}}) {
      const process_result result = run_wexa_in(directory.logs, with(format, reports));
      EXPECT_EQ(result.out, classic.out);
      EXPECT_EQ(result.err, classic.err);
      EXPECT_EQ(result.exit_code, 0);
    }
  }
}

TEST(export_formats, csv_has_one_row_per_entry_and_system_day) {
  const logs_with directory(mixed_log, mixed_system_log);
  // One run with all five reports gives a single table under a single header, and the report
  // column tells the rows apart.
  const process_result result = run_wexa_in(directory.logs, with(all_reports, {"--format=csv"}));
  // Shares in OT and OP are of the whole log, 4335.75 s: make with all,install has 90.50 + 15.00 =
  // 105.50 s, which is 2.433%. In DT and DP they are of the day: 90.50 of 120.75 s is 74.948%. The
  // order differs too: on 24 December DT lists ls before a,b, as the log does, while DP goes by
  // program name. Fields that hold a comma or a quote are quoted, with inner quotes doubled.
  EXPECT_EQ(result.out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n"
            "OT,,\"a,b\",x,1,3600.00,83.031,,,,\n"
            "OT,,ls,-l,1,0.00,0.000,,,,\n"
            "OT,,make,,1,600.00,13.838,,,,\n"
            "OT,,make,\"all,install\",2,105.50,2.433,,,,\n"
            "OT,,vi,\"say \"\"hi\"\".txt\",1,30.25,0.698,,,,\n"
            "DT,2026-12-22,make,\"all,install\",1,90.50,74.948,,,,\n"
            "DT,2026-12-22,vi,\"say \"\"hi\"\".txt\",1,30.25,25.052,,,,\n"
            "DT,2026-12-23,make,,1,600.00,97.561,,,,\n"
            "DT,2026-12-23,make,\"all,install\",1,15.00,2.439,,,,\n"
            "DT,2026-12-24,ls,-l,1,0.00,0.000,,,,\n"
            "DT,2026-12-24,\"a,b\",x,1,3600.00,100.000,,,,\n"
            "OP,,\"a,b\",,1,3600.00,83.031,,,,\n"
            "OP,,ls,,1,0.00,0.000,,,,\n"
            "OP,,make,,3,705.50,16.272,,,,\n"
            "OP,,vi,,1,30.25,0.698,,,,\n"
            "DP,2026-12-22,make,,1,90.50,74.948,,,,\n"
            "DP,2026-12-22,vi,,1,30.25,25.052,,,,\n"
            "DP,2026-12-23,make,,2,615.00,100.000,,,,\n"
            "DP,2026-12-24,\"a,b\",,1,3600.00,100.000,,,,\n"
            "DP,2026-12-24,ls,,1,0.00,0.000,,,,\n"
            "SY,2026-12-22,,,,32400.00,,,,,\n"
            "SY,2026-12-23,,,,16200.00,,,,,\n"
            "SY,2026-12-24,,,,57720.00,,,,,\n");
  EXPECT_EQ(result.err, wexa_banner);
  EXPECT_EQ(result.exit_code, 0);

  // An empty log gives the header alone, and so does a report of nothing but totals.
  const logs_with empty("", "");
  const process_result nothing = run_wexa_in(empty.logs, {"--format=csv", "/OP", "/SY"});
  EXPECT_EQ(nothing.out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n");
  EXPECT_EQ(nothing.exit_code, 0);
}

// Ten days of runs drawn from a fixed sequence, names and arguments with commas and quotes,
// and an interval on each day. The seconds have any hundredths, most of which no double holds
// exactly: the totals of the text reports are the exact sums of the CSV's rows all the same.
struct generated_logs {
  // Text of WEXO.UTG, with records in order of day and hour.
  std::string master;
  std::string system;
  // Counts the records put into master. The SQLite test expects the runs columns of OT and of OP
  // each to add up to it.
  int runs = 0;
};

// Builds both logs in memory. Each day gets one on-time interval and two to ten runs, so none of
// the ten days is without a total in the daily reports, and the expected list of days can be
// written down without looking at the log.
generated_logs generate_logs() {
  const char* const programs[] = {"make", "vi", "a,b", "say \"x\"", "cc"};
  const char* const arguments[] = {"", "all,install", "-O2 \"x y\"", "a\"b", "main.c"};
  generated_logs logs;
  unsigned long state = 12345;
  // A linear congruential generator kept in state, which the lambda changes by reference. The
  // result is bits 8 to 31: the lowest bits of such a generator repeat after a few steps and would
  // make the remainders below regular. Those bits depend on the low 32 bits of state alone, so the
  // values are the same whether unsigned long has 32 or 64 bits.
  const auto next = [&state] {
    state = state * 1103515245 + 12345;
    return (state >> 8) & 0xffffff;
  };
  char reading[64];
  char seconds[32];
  for (int day = 1; day <= 10; ++day) {
    std::snprintf(reading, sizeof reading, "126 11 %02d", day);
    // Copied out of the buffer because the loop over the runs writes its own clock readings into
    // the same buffer.
    const std::string date = reading;
    // The off time varies with the day but stays on it and after 08:00. Day 10 gives hour 10 + 10
    // % 8 = 12 and minute 20, so its interval is 08:00:00.00 to 12:20:07.29, or 4:20:07.29.
    logs.system += "on  " + date + " 08:00:00.00\noff " + date + " " +
                   std::to_string(10 + day % 8) + ":" + std::to_string(10 + day) + ":07.29\n";
    // The remainder is 0 to 8, so there are 2 to 10 runs. Run i starts at hour 8 + i and minute i,
    // at the latest 17:09, which keeps the records in order and within their day.
    const int count = 2 + static_cast<int>(next() % 9);
    for (int i = 0; i < count; ++i, ++logs.runs) {
      std::snprintf(reading, sizeof reading, "%s %02d:%02d:00.00", date.c_str(), 8 + i, i);
      // The hundredths are padded to two digits: 7 must be written as .07, since .7 would be read
      // as seventy hundredths. The largest figure is 4999.99.
      std::snprintf(seconds, sizeof seconds, "%lu.%02lu", next() % 5000, next() % 100);
      // Start and end are the same reading, so the time of a run can come only from its recorded
      // seconds and not from the difference of the clocks.
      logs.master +=
          run_record(reading, reading, seconds, programs[next() % 5], arguments[next() % 5]);
    }
  }
  return logs;
}

// The totals of a text report in hundredths, in the order printed.
std::vector<long long> totals_in(const std::string& report, const std::string& pattern) {
  std::vector<long long> totals;
  // The caller's pattern is the text before the figure. It must hold no capture group of its own,
  // because the loop takes group 1 as the duration.
  const std::regex total(pattern + "(-?[0-9]+:[0-9]+:[0-9]+\\.[0-9]+)");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), total);
       it != std::sregex_iterator(); ++it) {
    // Whole hundredths compare exactly: 1:12:15.75 becomes 433575.
    totals.push_back(hundredths_of((*it)[1]));
  }
  return totals;
}

// Checks the CSV against the text reports through an independent reader. The expected text is
// built from the totals that the text reports print, in the line form of sqlite3, and the database
// must arrive at the same numbers by adding up the rows.
TEST(export_formats, csv_loaded_into_sqlite_sums_to_the_text_totals) {
  if (!tool_available(sqlite_path)) GTEST_SKIP() << "needs sqlite3 (Debian's sqlite3)";
  const generated_logs generated = generate_logs();
  const logs_with directory(generated.master, generated.system);
  const process_result csv = run_wexa_in(directory.logs, with(all_reports, {"--format=csv"}));
  ASSERT_EQ(csv.exit_code, 0);
  directory.logs.write("reports.csv", csv.out);

  // The text report's totals, each the sum of the rows of one report (and day).
  std::string expected;
  // Appends one line of report, date and hundredths for each total, parted by the bar that sqlite3
  // puts between columns by default. The sizes are checked first because dates is indexed by the
  // position of the total. ASSERT_EQ leaves only this lambda, so after a mismatch the test goes on
  // and the final comparison fails as well.
  const auto add_totals = [&](const char* report, const std::vector<std::string>& dates,
                              const std::vector<long long>& totals) {
    ASSERT_EQ(dates.size(), totals.size()) << report;
    for (std::size_t i = 0; i < totals.size(); ++i) {
      expected += std::string(report) + "|" + dates[i] + "|" + std::to_string(totals[i]) + "\n";
    }
  };
  std::vector<std::string> days;
  // The daily reports print their totals in order of date, so the n-th total is paired with the
  // n-th day here.
  for (int day = 1; day <= 10; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-11-%02d", day);
    days.push_back(date);
  }
  // Runs one report at a time, so that a pattern such as "Total time", which both OT and OP print,
  // finds the total of that report only. It uses EXPECT because the ASSERT macros return without a
  // value and cannot stand in a lambda that returns one.
  const auto text_of = [&](const char* option) {
    const process_result text = run_wexa_in(directory.logs, {option});
    EXPECT_EQ(text.exit_code, 0);
    return text.out;
  };
  // These calls must follow the order of the rows in the CSV, since the query sorts its groups by
  // their first row. OT and OP have one total and an empty date, DT and DP one total per day. SY
  // prints a single total for all its days, so it is compared as one sum.
  add_totals("OT", {""}, totals_in(text_of("/OT"), "\tTotal time "));
  add_totals("DT", days, totals_in(text_of("/DT"), "\ttotal usage: "));
  add_totals("OP", {""}, totals_in(text_of("/OP"), "\tTotal time "));
  add_totals("DP", days, totals_in(text_of("/DP"), "\ttotal usage: "));
  add_totals("SY", {""}, totals_in(text_of("/SY"), "Total system usage: "));
  const std::string runs = std::to_string(generated.runs);
  expected += "runs|OT|" + runs + "\nruns|OP|" + runs + "\n";

  // The import creates the table rows with its columns named by the CSV header, before the SELECTs
  // run. SQLite adds the seconds as doubles, whose error here is far below half a hundredth, so
  // multiplying by 100 and rounding gives back the exact number. Grouping by report and date
  // yields one sum for each text total, and min(rowid) keeps the order of the file.
  const process_result sums = run_process(
      sqlite_path,
      {":memory:", "-cmd", ".import --csv " + directory.logs.file("reports.csv") + " rows",
       "SELECT report, date, CAST(round(sum(seconds) * 100) AS INTEGER) FROM rows"
       " WHERE report <> 'SY' GROUP BY report, date ORDER BY min(rowid);"
       "SELECT report, '', CAST(round(sum(seconds) * 100) AS INTEGER) FROM rows"
       " WHERE report = 'SY';"
       "SELECT 'runs', report, sum(runs) FROM rows WHERE report IN ('OT', 'OP')"
       " GROUP BY report ORDER BY min(rowid);"});
  EXPECT_EQ(sums.err, "");
  EXPECT_EQ(sums.out, expected);
  EXPECT_EQ(sums.exit_code, 0);
}

// Names and arguments that JSON must escape or mend: quotes, commas, a backslash, control
// bytes, a C1 control, bytes that are no UTF-8, and UTF-8 of two to four bytes.
const std::string awkward_log =
    run_record("126 12 24 09:00:00.00", "126 12 24 09:00:01.00", "1.00", "say \"hi\",\\",
               "tab\there") +
    run_record("126 12 24 09:00:00.00", "126 12 24 09:00:02.00", "2.00", "ed\x1b[2J\x01\x7f",
               "\xc2\x9b"
               "1m caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82") +
    run_record("126 12 24 09:00:00.00", "126 12 24 09:00:04.00", "4.00", "bad\xe9\xff",
               "cut \xe2\x82 \xc0\xaf \xed\xa0\x80 end");

// Reads JSON Lines strictly (UTF-8, no raw control byte) and prints each object again as
// ASCII JSON, then the JSON types of runs, seconds and share.
const char json_reader[] = R"(
import json, sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\n'), 'no final line feed'
for line in data.split(b'\n')[:-1]:
    assert all(b >= 0x20 for b in line), 'raw control byte in %r' % line
    row = json.loads(line.decode('utf-8'))
    print(json.dumps(row, ensure_ascii=True))
    print(' '.join(type(row[k]).__name__ for k in ('runs', 'seconds', 'share') if k in row))
)";

// Has Python parse the output strictly and print each object again in ASCII, so that the
// comparison shows which characters a reader receives and not how the reporter chose to escape
// them. The three runs last 1, 2 and 4 s, so the shares are 1/7, 2/7 and 4/7: 14.286, 28.571 and
// 57.143.
TEST(export_formats, json_lines_parse_with_the_texts_that_the_log_holds) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  const logs_with directory(awkward_log, "on  126 12 24 08:00:00.00\noff 126 12 24 09:30:00.00\n");
  const process_result json = run_wexa_in(directory.logs, {"--format=json", "/OT", "/DP", "/SY"});
  ASSERT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.err, wexa_banner);
  // Goes through a file because the reader checks the raw bytes, the final line feed among them,
  // before it decodes anything.
  directory.logs.write("reports.json", json.out);
  const process_result read = run_python(json_reader, {directory.logs.file("reports.json")});
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.exit_code, 0);
  // These texts are JSON as Python prints it, inside C++ literals, so a backslash is escaped
  // twice. They are shared because each program name appears in both OT and DP.
  const std::string say = "\"say \\\"hi\\\",\\\\\"";
  const std::string ed = "\"ed\\u001b[2J\\u0001\\u007f\"";
  // Bytes that are no UTF-8 become U+FFFD one for one: the two bad bytes here give two, and the
  // three bytes of the encoded surrogate in the arguments give three. Control characters, the C1
  // one included, are kept as escapes and not replaced.
  const std::string bad = "\"bad\\ufffd\\ufffd\"";
  EXPECT_EQ(
      read.out,
      "{\"report\": \"OT\", \"date\": null, \"program\": \"bad\\ufffd\\ufffd\", "
      "\"arguments\": \"cut \\ufffd\\ufffd \\ufffd\\ufffd \\ufffd\\ufffd\\ufffd end\", "
      "\"runs\": 1, \"seconds\": 4.0, \"share\": 57.143, \"failures\": null, \"user_seconds\": "
      "null, \"system_seconds\": null, \"max_rss_kib\": null}\nint float float\n"
      "{\"report\": \"OT\", \"date\": null, \"program\": " +
          ed +
          ", \"arguments\": \"\\u009b1m caf\\u00e9 \\u20ac \\ud83d\\ude42\", "
          "\"runs\": 1, \"seconds\": 2.0, \"share\": 28.571, \"failures\": null, \"user_seconds\": "
          "null, \"system_seconds\": null, \"max_rss_kib\": null}\nint float float\n"
          "{\"report\": \"OT\", \"date\": null, \"program\": " +
          say +
          ", \"arguments\": \"tab\\there\", \"runs\": 1, \"seconds\": 1.0, "
          "\"share\": 14.286, \"failures\": null, \"user_seconds\": null, \"system_seconds\": "
          "null, \"max_rss_kib\": null}\nint float float\n"
          "{\"report\": \"DP\", \"date\": \"2026-12-24\", \"program\": " +
          bad +
          ", \"arguments\": null, \"runs\": 1, \"seconds\": 4.0, \"share\": 57.143, \"failures\": "
          "null, \"user_seconds\": null, \"system_seconds\": null, \"max_rss_kib\": null}\n"
          "int float float\n"
          "{\"report\": \"DP\", \"date\": \"2026-12-24\", \"program\": " +
          ed +
          ", \"arguments\": null, \"runs\": 1, \"seconds\": 2.0, \"share\": 28.571, \"failures\": "
          "null, \"user_seconds\": null, \"system_seconds\": null, \"max_rss_kib\": null}\n"
          "int float float\n"
          "{\"report\": \"DP\", \"date\": \"2026-12-24\", \"program\": " +
          say +
          ", \"arguments\": null, \"runs\": 1, \"seconds\": 1.0, \"share\": 14.286, \"failures\": "
          "null, \"user_seconds\": null, \"system_seconds\": null, \"max_rss_kib\": null}\n"
          "int float float\n"
          "{\"report\": \"SY\", \"date\": \"2026-12-24\", \"program\": null, "
          "\"arguments\": null, \"runs\": null, \"seconds\": 5400.0, \"share\": null, "
          "\"failures\": null, \"user_seconds\": null, \"system_seconds\": null, \"max_rss_kib\": "
          "null}\n"
          "NoneType float NoneType\n");

  // jq reads the same rows: the program report's seconds add up to its text total.
  if (!tool_available(jq_path)) GTEST_SKIP() << "needs jq";
  // A second log, with ordinary names and a known total, since this part is about the figures
  // only.
  const logs_with mixed(mixed_log, mixed_system_log);
  const process_result rows = run_wexa_in(mixed.logs, {"--format=json", "/OP", "/OT"});
  mixed.logs.write("rows.json", rows.out);
  // The -s option gathers the lines into one array. The OT rows are in the file too and must be
  // filtered out, or each second would count twice. The OP rows give 3600.00 + 0.00 + 705.50 +
  // 30.25 = 4335.75, and rounding after the multiplication by 100 removes the error of jq's
  // doubles.
  const process_result sum = run_process(
      jq_path, {"-s", "[.[] | select(.report == \"OP\") | .seconds] | add * 100 | round",
                mixed.logs.file("rows.json")});
  EXPECT_EQ(sum.out, std::to_string(hundredths_of("1:12:15.75")) + "\n");
  EXPECT_EQ(sum.exit_code, 0);
}

// Reads the text reports and the HTML page (as XML) into the same listing: a line per
// entry, day heading, total and span; the page must be self-contained.
const char page_reader[] = R"(
import datetime, re, sys, xml.etree.ElementTree as ET
def iso(text):
    return datetime.datetime.strptime(text, '%d %B %Y').date().isoformat()
titles = {'Total task usage': 'OT', 'Daily task usage': 'DT', 'Total program usage': 'OP',
          'Daily program usage': 'DP', 'System Usage Totals': 'SY', 'System usage totals': 'SY'}
def text_listing(text):
    out, name = [], None
    for report in text.split('\f')[:-1]:
        lines = report.split('\n')
        code = titles[lines[0].rstrip(':')]
        out.append('== ' + code)
        for line in lines[1:]:
            m = None
            def match(pattern):
                nonlocal m
                m = re.match(pattern, line)
                return m
            if not line:
                continue
            elif match(r'\tTotal time (\S+)$') or match(r'\ttotal usage: (\S+)$') or \
                    match(r'   Total system usage: (\S+)$'):
                out.append('total|' + m[1])
            elif match(r'\tReport starts on (.+) and ends on (.+)$'):
                out.append('span|%s|%s' % (iso(m[1]), iso(m[2])))
            elif match(r'For (.+):$'):
                out.append('day|' + iso(m[1]))
            elif match(r'\tSystem usage on (.+?) ?was (\S+)$'):
                out.append('%s|%s' % (iso(m[1]), m[2]))
            elif match(r'\t(.+) twas executed (\d+) times? for (\S+), or (\S+) of total usage$'):
                out.append('|'.join(m.groups()))
            elif match(r'\t(\S+) +was run (\d+) times? and was active for (\S+) \((\S+)\)$'):
                out.append('|'.join(m.groups()))
            elif match(r'\twas executed (\d+) times? for (\S+), or (\S+) of total usage$'):
                out.append('|'.join(name.split(' ', 1) + list(m.groups())))
            elif match(r'\twas run (\d+) times? and was active for (\S+) \((\S+)\)$'):
                out.append('|'.join(list(re.match(r'(\S+) +(.*)$', name).groups()) +
                                    list(m.groups())))
            else:
                name = line[1:]
    return out
def page_listing(path):
    root = ET.parse(path).getroot()
    ids = [element.get('id') for element in root.iter() if element.get('id') is not None]
    assert len(ids) == len(set(ids)), ids
    for element in root.iter():
        assert element.tag not in ('script', 'link', 'img', 'iframe', 'object'), element.tag
        assert 'src' not in element.attrib, element.attrib
        # The only links lead to places on the page.
        href = element.get('href')
        assert href is None or element.tag == 'a' and href[1:] in ids and href[0] == '#', href
    # The contents link to every section in its order, by its heading.
    contents = [(a.get('href'), a.text) for a in root.find('body/nav').iter('a')]
    sections = [('#' + s.get('id'), s.find('h2').text) for s in root.find('body').findall('section')]
    assert contents == sections, (contents, sections)
    assert root.find('head/title').text == root.find('body/h1').text
    for table in root.iter('table'):
        assert table[0].tag == 'caption' and table[0].text, 'a table without its order'
    style = root.find('head/style').text
    assert 'url(' not in style and '@import' not in style
    out = []
    for section in root.find('body').findall('section'):
        code = titles[section.find('h2').text]
        out.append('== ' + code)
        assert section.find('{http://www.w3.org/2000/svg}svg') is not None, 'no chart'
        for row in section.find('table').iter('tr'):
            cells = list(row)
            if row.get('class') == 'total':
                out.append('total|' + [c for c in cells if c.get('class') == 'n'][0].text)
            elif cells[0].tag == 'th' and cells[0].get('colspan'):
                out.append('day|' + cells[0].text.split(',')[0])
            elif cells[0].tag == 'td':
                texts = [cell.text or '' for cell in cells]
                if code == 'SY':
                    texts[0] = texts[0].split(',')[0]
                else:
                    # The text reports have no CPU time, failures or peak memory.
                    del texts[-4:-1]
                out.append('|'.join(texts))
        note = section.find('p')
        if note is not None:
            out.append('span|%s|%s' % re.match(r'Report starts on (\S+) and ends on (\S+)\.$',
                                               note.text).groups())
    return out
text = text_listing(open(sys.argv[1], encoding='utf-8').read())
page = page_listing(sys.argv[2])
print('\n'.join(text))
print('--')
print('\n'.join(page))
)";

// Python turns both outputs into the same plain listing, which is compared twice: page against
// text, then text against a fixed listing. The second comparison is needed because the first would
// also hold if the reader dropped the same lines from both.
TEST(export_formats, the_page_is_xml_with_the_numbers_of_the_text_reports) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  const logs_with directory(mixed_log, mixed_system_log);
  // The page's tables are sorted by time, as the text is with --sort=time.
  const process_result text = run_wexa_in(directory.logs, with(all_reports, {"--sort=time"}));
  const process_result page = run_wexa_in(directory.logs, with(all_reports, {"--format=html"}));
  ASSERT_EQ(text.exit_code, 0);
  EXPECT_EQ(page.err, wexa_banner);
  EXPECT_EQ(page.exit_code, 0);
  directory.logs.write("reports.txt", text.out);
  directory.logs.write("reports.html", page.out);
  const process_result read = run_python(
      page_reader, {directory.logs.file("reports.txt"), directory.logs.file("reports.html")});
  // The reader states its rules for the page (no script, no outside source, links to places on the
  // page, unique ids) as Python assertions. A broken rule therefore shows up here as a traceback
  // on standard error.
  ASSERT_EQ(read.err, "");
  // The separator is four characters long. The text part keeps the line feed that ends its last
  // line (split + 1) and the page part begins behind the separator (split + 4), so both end in a
  // line feed and can be compared whole.
  const std::size_t split = read.out.find("\n--\n");
  ASSERT_NE(split, std::string::npos);
  const std::string from_text = read.out.substr(0, split + 1);
  EXPECT_EQ(read.out.substr(split + 4), from_text);
  // The listing holds every line of the reports: entries, days, totals and spans.
  EXPECT_EQ(from_text,
            "== OT\na,b|x|1|1:00:00.00|83.031%\n"
            "make||1|0:10:00.00|13.838%\nmake|all,install|2|0:01:45.50|2.433%\n"
            "vi|say \"hi\".txt|1|0:00:30.25|0.698%\nls|-l|1|0:00:00.00|0.000%\n"
            "total|1:12:15.75\n"
            "span|2026-12-22|2026-12-24\n"
            "== DT\nday|2026-12-22\nmake|all,install|1|0:01:30.50|74.948%\n"
            "vi|say \"hi\".txt|1|0:00:30.25|25.052%\ntotal|0:02:00.75\n"
            "day|2026-12-23\nmake||1|0:10:00.00|97.561%\nmake|all,install|1|0:00:15.00|2.439%\n"
            "total|0:10:15.00\nday|2026-12-24\na,b|x|1|1:00:00.00|100.000%\n"
            "ls|-l|1|0:00:00.00|0.000%\ntotal|1:00:00.00\n"
            "== OP\na,b|1|1:00:00.00|83.031%\n"
            "make|3|0:11:45.50|16.272%\nvi|1|0:00:30.25|0.698%\nls|1|0:00:00.00|0.000%\n"
            "total|1:12:15.75\n"
            "span|2026-12-22|2026-12-24\n"
            "== DP\nday|2026-12-22\nmake|1|0:01:30.50|74.948%\nvi|1|0:00:30.25|25.052%\n"
            "total|0:02:00.75\nday|2026-12-23\nmake|2|0:10:15.00|100.000%\ntotal|0:10:15.00\n"
            "day|2026-12-24\na,b|1|1:00:00.00|100.000%\nls|1|0:00:00.00|0.000%\n"
            "total|1:00:00.00\n"
            "== SY\n2026-12-22|9:00:00.00\n2026-12-23|4:30:00.00\n2026-12-24|16:02:00.00\n"
            "total|29:32:00.00\n");
}

// With no bounds the heading spans the days shown. A given bound wins over them:
// --until=2026-12-30 appears although the logs end on 24 December. When one bound is missing, the
// first or last day shown takes its place, and a period of one day is named once.
TEST(export_formats, the_page_heading_names_the_first_and_last_day) {
  // The period's bounds where both are given, else the first and last day the reports show
  // (those of the system log too); the period in words where they show none.
  const logs_with directory(mixed_log, mixed_system_log);
  const struct heading_case {
    std::vector<std::string> arguments;
    const char* heading;
  } cases[] = {
      {{"/OP"}, "Usage 2026-12-22 to 2026-12-24"},
      {{"/SY", "--since=2026-12-23", "--until=2026-12-30"}, "Usage 2026-12-23 to 2026-12-30"},
      {{"/DT", "--since=2026-12-23"}, "Usage 2026-12-23 to 2026-12-24"},
      {{"/OT", "--until=2026-12-23"}, "Usage 2026-12-22 to 2026-12-23"},
      {{"/DP", "--since=2026-12-24", "--until=2026-12-24"}, "Usage 2026-12-24"},
      {{"/OT", "/SY", "--since=2026-12-30"}, "Usage from 2026-12-30"},
      {{"/OP", "--until=2000-01-01"}, "Usage up to 2000-01-01"},
  };
  // The same words must stand in the title and in the top heading, so both are searched for with
  // their tags around them, which rules out a match inside a longer text.
  for (const heading_case& c : cases) {
    const process_result page = run_wexa_in(directory.logs, with(c.arguments, {"--format=html"}));
    EXPECT_EQ(page.exit_code, 0);
    const std::string heading = c.heading;
    EXPECT_NE(page.out.find("<title>" + heading + "</title>"), std::string::npos) << heading;
    EXPECT_NE(page.out.find("<h1>" + heading + "</h1>"), std::string::npos) << heading;
  }
  // Without bounds and without a day in either log there is nothing to take a date from, and the
  // heading says so in words.
  temp_dir empty;
  empty.write("WEXO.UTG", "");
  empty.write("SYSUSAGE.UTG", "");
  EXPECT_NE(
      run_wexa_in(empty, {"/OP", "/SY", "--format=html"}).out.find("<h1>Usage all dates</h1>"),
      std::string::npos);
}

// Prints the texts of the page's table cells and chart labels, and of the bars' titles.
const char page_texts[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
svg = '{http://www.w3.org/2000/svg}'
for element in root.iter():
    if element.tag in ('td', svg + 'text', svg + 'title') and element.text:
        print(element.tag.replace(svg, 'svg:') + ' ' + element.text)
)";

// Splits at line feeds and keeps empty lines inside the text: "a\n\nb" gives "a", "" and "b". A
// final line feed adds no empty line, and an empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // Without a further line feed, end is npos and the length becomes very large, which substr
    // cuts to the rest of the text.
    lines.push_back(text.substr(at, end - at));
    // The case of npos has to be told apart, because npos + 1 wraps round to 0 and the loop would
    // start over without end.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Compares whole lines, so a label that only occurs inside a longer text does not count as found.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& each : lines) {
    if (each == line) return true;
  }
  return false;
}

TEST(export_formats, the_page_shows_texts_inert_and_escaped_and_charts_the_rest_as_other) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  // Markup, a control byte and bytes that are no UTF-8 in names; twelve programs, two more
  // than the bar chart shows; fourteen months of days.
  std::string log = run_record("125 01 05 09:00:00.00", "125 01 05 09:00:00.00", "500.00",
                               "<b>&amp;\"x'</b>", "\x1b[31mred\xff");
  // The times fall from 100 to 90 s, below the 500 s of the first program, so an order by time has
  // no ties. With one bar for each of ten programs, two are left for the bar named other.
  for (int i = 0; i < 11; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "prog%02d", i);
    log += run_record("126 02 27 09:00:00.00", "126 02 27 09:00:00.00",
                      std::to_string(100 - i) + ".00", name, "");
  }
  const logs_with directory(log, "");
  const process_result page = run_wexa_in(directory.logs, {"--format=html", "/OT", "/OP", "/DP"});
  ASSERT_EQ(page.exit_code, 0);
  // Searched in the raw page, before any parsing: the tag in the program name must not appear as
  // markup anywhere. The parsed cell further down then has to give the name back unchanged,
  // including its literal &amp;.
  EXPECT_EQ(page.out.find("<b>"), std::string::npos);
  directory.logs.write("page.html", page.out);
  const process_result read = run_python(page_texts, {directory.logs.file("page.html")});
  ASSERT_EQ(read.err, "");
  const std::vector<std::string> texts = lines_of(read.out);
  EXPECT_TRUE(has_line(texts, "td <b>&amp;\"x'</b>")) << read.out;
  // The escape byte has become a blank, hence two blanks after td, and the byte that is no UTF-8
  // has become U+FFFD, written here as its three UTF-8 bytes.
  EXPECT_TRUE(has_line(texts, "td  [31mred\xef\xbf\xbd")) << read.out;
  EXPECT_TRUE(has_line(texts, "svg:text other (2 programs)")) << read.out;
  EXPECT_TRUE(has_line(texts, "svg:title Time by program per ISO week")) << read.out;
  // 5 January 2025 is a Sunday and the last day of ISO week 1, and 27 February 2026 is a Friday in
  // week 9. The weekly chart must label both ends of the span.
  EXPECT_TRUE(has_line(texts, "svg:text 2025-W01")) << read.out;
  EXPECT_TRUE(has_line(texts, "svg:text 2026-W09")) << read.out;
}

// The PNG's width and height, its number of colours (at most 256 counted) and the share of
// its rows that differ from its first.
const char png_reader[] = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
at, compressed = 8, b''
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    chunk = data[at + 8:at + 8 + length]
    at += 12 + length
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunk)
    elif kind == b'IDAT':
        compressed += chunk
assert depth == 8 and interlace == 0 and colour in (2, 6), 'unexpected PNG form'
size = 3 if colour == 2 else 4
stride = width * size
raw = zlib.decompress(compressed)
previous, first, colours, differing = bytearray(stride), None, set(), 0
for y in range(height):
    start = y * (stride + 1)
    kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
    if kind == 1:
        for i in range(size, stride):
            line[i] = (line[i] + line[i - size]) & 255
    elif kind == 2:
        line = bytearray((a + b) & 255 for a, b in zip(line, previous))
    elif kind == 3:
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            line[i] = (line[i] + (left + previous[i]) // 2) & 255
    elif kind == 4:
        for i in range(stride):
            a = line[i - size] if i >= size else 0
            b, c = previous[i], previous[i - size] if i >= size else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    if len(colours) < 256:
        colours.update(bytes(line[i:i + 3]) for i in range(0, stride, size))
    if first is None:
        first = line
    elif line != first:
        differing += 1
    previous = line
print(width, height, len(colours), differing * 100 // height)
)";

// Each link of a page as a browser's DOM holds it: where it leads, the element it leads to,
// and that element's first heading.
const char dom_links[] = R"(
import html.parser, sys
class links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.hrefs, self.targets, self.waiting, self.heading = [], {}, [], None
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'a' and 'href' in attrs:
            self.hrefs.append(attrs['href'])
        if 'id' in attrs:
            self.targets[attrs['id']] = [tag, '']
            self.waiting.append(attrs['id'])
        if tag == 'h2':
            self.heading = ''
    def handle_data(self, data):
        if self.heading is not None:
            self.heading += data
    def handle_endtag(self, tag):
        if tag == 'h2':
            for waiting in self.waiting:
                self.targets[waiting][1] = self.heading
            self.waiting, self.heading = [], None
page = links()
page.feed(open(sys.argv[1], encoding='utf-8').read())
for href in page.hrefs:
    tag, heading = page.targets[href[1:]]
    print(href, tag, heading)
)";

// Loads the page in headless Chromium twice with nearly the same arguments: once for a screenshot,
// to see that something is drawn, and once for the DOM, to see that the contents links work after
// the browser's own parsing.
TEST(export_formats, the_page_renders_in_a_browser) {
  const char browser[] = "/usr/bin/chromium";
  if (!tool_available(browser)) {
    GTEST_SKIP() << "no browser: install Debian's chromium to render the page";
  }
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  const logs_with directory(mixed_log, mixed_system_log);
  const process_result page = run_wexa_in(directory.logs, with(all_reports, {"--format=html"}));
  ASSERT_EQ(page.exit_code, 0);
  directory.logs.write("page.html", page.out);

  // A fresh directory serves as browser profile and as HOME, so the run neither depends on the
  // settings of the user who runs the tests nor changes them.
  temp_dir profile;
  const std::string shot = directory.logs.file("page.png");
  // The screenshot argument is later found by its text and taken out for the second run, so it
  // must be spelled the same in both places.
  std::vector<std::string> arguments = {"--headless",
                                        "--disable-gpu",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + profile.path(),
                                        "--screenshot=" + shot,
                                        "--window-size=1280,2000"};
  // Chromium's sandbox refuses to run as root.
  if (geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
  // The address has to stay the last argument: the second run puts its own option just before the
  // end of the list.
  arguments.push_back("file://" + directory.logs.file("page.html"));
  process_options options;
  options.environment["HOME"] = profile.path();
  const process_result rendered = run_process(browser, arguments, options);
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  // Checked apart from the exit code, because the Python reader below needs the file to exist.
  ASSERT_TRUE(directory.logs.read("page.png")) << rendered.err;

  const process_result read = run_python(png_reader, {shot});
  ASSERT_EQ(read.err, "");
  int width = 0, height = 0, colours = 0, differing = 0;
  // The reader prints four whole numbers in this order. Anything else, such as an empty output,
  // stops the test before the numbers are used.
  ASSERT_EQ(std::sscanf(read.out.c_str(), "%d %d %d %d", &width, &height, &colours, &differing), 4)
      << read.out;
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 2000);
  // Text, bars in several colours and rules: far more than a blank page's one colour.
  EXPECT_GE(colours, 16) << read.out;
  // The share is in whole per cent of the rows that differ from the top one: 30 of 100 means at
  // least 600 of the 2000 rows.
  EXPECT_GE(differing, 30) << read.out;

  // As the browser parsed the page, each of the contents' links leads to a section.
  arguments.erase(std::find(arguments.begin(), arguments.end(), "--screenshot=" + shot));
  // Goes in front of the address. The position is counted from the end because --no-sandbox may or
  // may not stand at the front.
  arguments.insert(arguments.end() - 1, "--dump-dom");
  const process_result dom = run_process(browser, arguments, options);
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  directory.logs.write("dom.html", dom.out);
  const process_result links = run_python(dom_links, {directory.logs.file("dom.html")});
  // The reader looks up the target of each link by its id, and a link that leads nowhere raises a
  // KeyError, which would appear here.
  EXPECT_EQ(links.err, "");
  EXPECT_EQ(links.out,
            "#total-tasks section Total task usage\n#daily-tasks section Daily task usage\n"
            "#total-programs section Total program usage\n"
            "#daily-programs section Daily program usage\n"
            "#system-usage section System usage totals\n");
}

// Each case runs once as text and once in each other format. Error messages and exit code must
// agree in all of them; what has already been written before the failure depends on the format.
TEST(export_formats, damaged_missing_and_full_logs_end_as_in_the_text_reports) {
  const std::string good =
      run_record("126 12 24 09:00:00.00", "126 12 24 09:00:01.00", "60.00", "cc", "x");
  const std::string next_day =
      run_record("126 12 25 09:00:00.00", "126 12 25 09:00:01.00", "30.00", "ld", "");
  // The bad line is the third. When it is met, 24 December is complete because a record of the
  // 25th has followed, so /DT has already written it. The 25th is still open and is lost, and the
  // good record after the bad line is not counted.
  const std::string damaged = good + next_day + "not a record\n" + good;
  const std::string header =
      "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,max_"
      "rss_kib\n";
  const std::string invalid_master =
      "WEXA: invalid data in WEXO.UTG around line 3\nWEXA: wexa --check lists every invalid line\n";
  std::string full;
  // Runs up to and including 4096, which makes 4097 different names. The last case expects the
  // program table to be unable to hold them.
  for (int i = 0; i <= 4096; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%05d", i);
    full += run_record("126 12 24 09:00:00.00", "126 12 24 09:00:00.00", "1.00", name, "");
  }
  // The optional logs tell a missing file (nullopt) from an empty one (""). In CSV even a failed
  // run leaves the header, while JSON Lines has no header and may leave nothing.
  struct failure_case {
    const char* name;
    std::optional<std::string> master;
    std::optional<std::string> system;
    std::vector<std::string> reports;
    std::string csv;   ///< standard output in CSV
    std::string json;  ///< in JSON Lines
    std::string err;   ///< after the banner; @DIR@ is the log directory
    // The cases expect 3 for invalid data in a log, and 2 for a log that cannot be opened or a
    // table that is full.
    int exit_code;
  };
  const failure_case cases[] = {
      {"invalid run record, /DT keeps its first day",
       damaged,
       "",
       {"/DT"},
       header + "DT,2026-12-24,cc,x,1,60.00,100.000,,,,\n",
       "{\"report\":\"DT\",\"date\":\"2026-12-24\",\"program\":\"cc\",\"arguments\":\"x\","
       "\"runs\":1,\"seconds\":60.00,\"share\":100.000,\"failures\":null,\"user_seconds\":null,"
       "\"system_seconds\":null,\"max_rss_kib\":null}\n",
       invalid_master,
       3},
      {"invalid run record, /OP", damaged, "", {"/OP", "/SY"}, header, "", invalid_master, 3},
      {"invalid system record after a day",
       "",
       "on  126 12 24 09:00:00.00\noff 126 12 24 10:00:00.00\non  126 12 25 09:00:00.00\n"
       "off 126 12 25 09:30:00.00\nOFF 126 12 25 10:00:00.00\n",
       {"/SY"},
       header + "SY,2026-12-24,,,,3600.00,,,,,\n",
       "{\"report\":\"SY\",\"date\":\"2026-12-24\",\"program\":null,\"arguments\":null,"
       "\"runs\":null,\"seconds\":3600.00,\"share\":null,\"failures\":null,\"user_seconds\":null,"
       "\"system_seconds\":null,\"max_rss_kib\":null}\n",
       "WEXA: invalid data in SYSUSAGE.UTG around line 5\nWEXA: wexa --check lists every invalid "
       "line\n",
       3},
      {"missing master log",
       std::nullopt,
       "",
       {"/OP"},
       header,
       "",
       "WEXO: Couldn't open input file \"@DIR@/WEXO.UTG\"\nWEXA: No such file or directory\n",
       2},
      {"missing system log after the program report",
       good,
       std::nullopt,
       {"/OP", "/SY"},
       header + "OP,,cc,,1,60.00,100.000,,,,\n",
       "{\"report\":\"OP\",\"date\":null,\"program\":\"cc\",\"arguments\":null,\"runs\":1,"
       "\"seconds\":60.00,\"share\":100.000,\"failures\":null,\"user_seconds\":null,\"system_"
       "seconds\":null,\"max_rss_kib\":null}\n",
       "WEXO: Couldn't open input file \"@DIR@/SYSUSAGE.UTG\"\n"
       "WEXA: No such file or directory\n",
       2},
      {"program table full", full, "", {"/OP"}, header, "", "WEXA: Out of Memory\n", 2},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    if (c.master) logs.write("WEXO.UTG", *c.master);
    if (c.system) logs.write("SYSUSAGE.UTG", *c.system);
    const process_result text = run_wexa_in(logs, c.reports);
    // The directory has a different name in each run, so the expected text carries a placeholder
    // that is filled in before the comparison.
    EXPECT_EQ(text.err, wexa_banner + with_directory(c.err, logs.path()));
    EXPECT_EQ(text.exit_code, c.exit_code);
    // The page is written whole at the end, so a failure leaves nothing of it.
    for (const auto& [format, out] :
         {std::pair<std::string, std::string>{"csv", c.csv}, {"json", c.json}, {"html", ""}}) {
      SCOPED_TRACE(format);
      const process_result result = run_wexa_in(logs, with(c.reports, {"--format=" + format}));
      // A report finished before the failure stays in the output: with the system log missing, the
      // OP row is there because that report was written before the log was needed.
      EXPECT_EQ(result.out, out);
      EXPECT_EQ(result.err, text.err);
      EXPECT_EQ(result.exit_code, c.exit_code);
    }
    // Nothing was lost from the logs.
    EXPECT_EQ(logs.read("WEXO.UTG"), c.master);
    // The comparison is between optional texts, so it also demands that a log which was missing is
    // still missing afterwards, and not created by the run.
    EXPECT_EQ(logs.read("SYSUSAGE.UTG"), c.system);
  }
}

// On Linux, writing to /dev/full fails as on a full disk. These outputs are small enough to wait
// in a buffer, so the failure may show only when the buffer is flushed at the end, and the program
// must still report it and exit with 2.
TEST(export_formats, output_that_cannot_be_written_is_no_success) {
  const logs_with directory(mixed_log, mixed_system_log);
  process_options options;
  // Names the log directory through the environment, because the command goes through a shell here
  // and not through run_wexa_in.
  options.environment["WEXO"] = directory.logs.path();
  for (const char* options_text :
       {"/OP /SY --format=csv", "/OT --format=json", "/DP /SY --format=html", "--records",
        "--records --format=json", "--records --format=html", "--check"}) {
    SCOPED_TRACE(options_text);
    // A shell is needed for the redirection. With exec the reporter takes the place of the shell,
    // so the exit code is its own. The path is passed through shell_words, while the options are
    // left bare so that the shell splits them into words.
    const process_result result = run_process(
        "/bin/sh", {"-c", "exec " + shell_words(WEXA_PATH) + " " + options_text + " >/dev/full"},
        options);
    EXPECT_EQ(result.err, wexa_banner + "WEXA: Couldn't write standard output\n");
    EXPECT_EQ(result.exit_code, 2);
  }
}

}  // namespace
