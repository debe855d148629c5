/*
 * Checks the CSV form of the reports byte for byte, then through a real SQLite import. Each test
 * drives a csv_output over a captured file by the calls a report makes, start, entries and ends,
 * and compares the text that reached the file. The sample reports come from a shared driver; the
 * awkward name and arguments test the quoting. The import test adds one more report to the sample,
 * so its sums cover both.
 */
#include "reporter/output/csv_output.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/export_test_tools.h"

namespace {

// Fields that a row has no value for stay empty, so each row keeps its eleven fields: a system day
// fills only its date and seconds. Shares are of the total of their block: EDIT has 600 of 800
// seconds overall, 75.000, but 400 of 600 on 5 March, 66.667.
const char sample_csv[] =
    "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,max_rss_"
    "kib\n"
    "OT,,CALC,,1,200.00,25.000,,,,\n"
    "OT,,EDIT,REPORT.TXT,2,600.00,75.000,1,12.34,0.56,8192\n"
    "DT,2026-03-05,EDIT,REPORT.TXT,1,400.00,66.667,,,,\n"
    "DT,2026-03-05,CALC,,1,200.00,33.333,,,,\n"
    "DT,2026-03-06,EDIT,report.txt,1,200.00,100.000,,,,\n"
    "OP,,CALC,,1,200.00,25.000,,,,\n"
    "OP,,EDIT,,2,600.00,75.000,,,,\n"
    "DP,2026-03-05,CALC,,1,200.00,33.333,,,,\n"
    "DP,2026-03-05,EDIT,,1,400.00,66.667,,,,\n"
    "DP,2026-03-06,EDIT,,1,200.00,100.000,,,,\n"
    "SY,2026-03-05,,,,30600.00,,,,,\n"
    "SY,2026-03-06,,,,3600.00,,,,,\n";

std::string sample_output() {
  captured_file file;
  csv_output out(file.get());
  drive_sample_reports(out);
  return file.text();
}

TEST(csv_output, writes_the_header_once_and_a_row_per_entry_and_system_day) {
  EXPECT_EQ(sample_output(), sample_csv);
}

TEST(csv_output, writes_the_header_when_no_row_follows) {
  captured_file file;
  csv_output out(file.get());
  out.report_start(report_kind::overall_programs);
  // The header is in the file as soon as the first report starts, before any entry.
  EXPECT_EQ(file.text(),
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n");
  out.overall_end(report_kind::overall_programs, hundredths{}, false, 0, 0);
  out.report_start(report_kind::system_usage);
  out.system_end(false, 0, hundredths{}, hundredths{});
  out.finish();
  // A second report start, the ends and finish add nothing to the header.
  EXPECT_EQ(file.text(),
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n");
}

TEST(csv_output, keeps_every_byte_of_names_and_arguments_in_quoted_fields) {
  captured_file file;
  csv_output out(file.get());
  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, sample_day_1());
  // The empty measures at the end become four empty fields, and the negative time and share keep
  // their signs.
  out.entry(report_kind::daily_tasks,
            {awkward_name(), awkward_arguments(), 3, hundredths{-150}, -0.25, {}});
  out.day_end(report_kind::daily_tasks, sample_day_1(), hundredths{-150});
  EXPECT_EQ(file.text(),
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n"
            "DT,2026-03-05,\"we,ird \"\"name\"\"\",\"a\nb\r\x1b[31m \xff \xc2\x85 caf\xc3\xa9 "
            "<&>'\",3,-1.50,-0.250,,,,\n");
}

#ifndef _WIN32
// The tools that read the output back run on POSIX hosts only.

std::string hex_of(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const char c : bytes) {
    // Without the cast, a byte from 80 up could be negative as a char and print as more than two
    // digits.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

// SQLite reads the rows back with every field as written, and its sums of the seconds are
// the reports' totals.
TEST(csv_output, sqlite_imports_the_rows_and_sums_them_to_the_totals) {
  if (!tool_available(sqlite_path)) GTEST_SKIP() << "sqlite3 is not installed";
  captured_file file;
  csv_output out(file.get());
  drive_sample_reports(out);
  // This extra row has one run and no time, so the runs of OT rise from 3 to 4 while its seconds
  // stay at 800.00.
  out.report_start(report_kind::overall_tasks);
  out.entry(report_kind::overall_tasks,
            {awkward_name(), awkward_arguments(), 1, hundredths{}, 0.0, {}});
  out.overall_end(report_kind::overall_tasks, hundredths{}, true, sample_day_1(), sample_day_1());
  // Ordering by the smallest rowid gives the groups in the order of the file. The awkward fields
  // are fetched as hex, so their line breaks and control bytes cannot upset the comparison.
  const process_result result = sqlite_on_csv(
      file.text(), "reports",
      "select report, printf('%.2f', sum(seconds)), printf('%d', sum(runs)) from reports "
      "group by report order by min(rowid);\n"
      "select hex(program), hex(arguments) from reports where runs = '1' and seconds = "
      "'0.00';\n"
      "select count(*) from reports where date = '' and report in ('OT', 'OP');\n");
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  // The system days sum to 30600 + 3600 = 34200 seconds, and their empty runs count as 0. The 5
  // rows without a date are three of OT and two of OP.
  EXPECT_EQ(result.out, "OT|800.00|4\nDT|800.00|3\nOP|800.00|3\nDP|800.00|3\nSY|34200.00|0\n" +
                            hex_of(awkward_name()) + "|" + hex_of(awkward_arguments()) + "\n5\n");
  EXPECT_EQ(result.err, "");
}

#endif

}  // namespace
