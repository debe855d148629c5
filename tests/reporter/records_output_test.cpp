/*
 * Feeds the same three runs to the CSV, JSON and HTML writers and compares what reaches a captured
 * file with literal expected text. Outside Windows, sqlite3 and python3 also read the CSV and the
 * page back, which can show a format mistake that the expected text repeats. Each test sets the
 * time zone before it makes a writer, because the expected times carry the offset +01:00. The
 * shared driver finishes the writer before the complete output is read.
 */
#include "reporter/output/records_output.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/export_test_tools.h"
#include "reporter/log_checks.h"
#include "reporter/time_zone_setting.h"

namespace {

// An hour ahead of UTC all year, as a rule that every host reads without zone files.
const char central_european_time[] = "CET-1";

// Three runs as a master log holds them: one with every run fact, one with awkward bytes
// that a signal ended, with no CPU times, and a classic one.
void drive_sample_records(records_output& out) {
  // CPU times are counted in hundredths of a second, so 125 and 40 come out as 1.25 and 0.40. The
  // exit status 0 has to stay distinct from an absent one.
  const run_facts all{0u, std::nullopt, 125, 40, 2048u};
  const run_facts signalled{std::nullopt, 9u, std::nullopt, std::nullopt, 512u};
  out.record(logged_at(2026, 12, 24, 9, 3, 38, 32), logged_at(2026, 12, 24, 9, 10, 18, 32),
             whole_seconds(400), "EDIT", "REPORT.TXT", &all);
  // The run crosses midnight: from 59.99 to 1.04 on the next day is 1.05 seconds, the 105
  // hundredths passed here.
  out.record(logged_at(2026, 12, 24, 23, 59, 59, 99), logged_at(2026, 12, 25, 0, 0, 1, 4),
             hundredths{105}, awkward_name(), awkward_arguments(), &signalled);
  // Without facts, the row still has all its columns: the last five are empty in CSV and null in
  // JSON.
  out.record(logged_at(2026, 12, 25, 8, 0, 0, 0), logged_at(2026, 12, 25, 8, 0, 2, 0),
             whole_seconds(2), "cc", "x.c", nullptr);
  out.finish();
}

// The SQLite queries below use these column names, so a renamed column has to change there too.
const char records_header[] =
    "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
    "max_rss_kib\n";

TEST(records_output, csv_writes_the_header_and_a_row_per_run) {
  // In a POSIX zone rule the number is what must be added to local time to get UTC, so CET-1 is
  // written as +01:00.
  const time_zone_setting zone(central_european_time);
  captured_file file;
  {
    csv_records_output out(file.get());
    // The header is expected before any record is put out, so a log without runs still gives a
    // table with named columns.
    EXPECT_EQ(file.text(), records_header);
    drive_sample_records(out);
  }
  // Only fields with a comma, quote or line break are quoted, with inner quotes doubled. Other
  // bytes pass unchanged, even \xff, which is not valid UTF-8.
  EXPECT_EQ(
      file.text(),
      std::string(records_header) +
          "2026-12-24T09:03:38.32+01:00,2026-12-24T09:10:18.32+01:00,400.00,EDIT,REPORT.TXT,0,,"
          "1.25,0.40,2048\n"
          "2026-12-24T23:59:59.99+01:00,2026-12-25T00:00:01.04+01:00,1.05,\"we,ird \"\"name\"\"\","
          "\"a\nb\r\x1b[31m \xff \xc2\x85 caf\xc3\xa9 <&>'\",,9,,,512\n"
          "2026-12-25T08:00:00.00+01:00,2026-12-25T08:00:02.00+01:00,2.00,cc,x.c,,,,,\n");
}

TEST(records_output, json_writes_an_object_per_run) {
  const time_zone_setting zone(central_european_time);
  captured_file file;
  json_records_output out(file.get());
  drive_sample_records(out);
  EXPECT_EQ(
      file.text(),
      "{\"start\":\"2026-12-24T09:03:38.32+01:00\",\"end\":\"2026-12-24T09:10:18.32+01:00\","
      "\"seconds\":400.00,\"program\":\"EDIT\",\"arguments\":\"REPORT.TXT\","
      "\"exit_status\":0,\"signal\":null,\"user_seconds\":1.25,\"system_seconds\":0.40,"
      "\"max_rss_kib\":2048}\n"
      "{\"start\":\"2026-12-24T23:59:59.99+01:00\",\"end\":\"2026-12-25T00:00:01.04+01:00\","
      "\"seconds\":1.05,\"program\":\"we,ird \\\"name\\\"\",\"arguments\":"
      "\"a\\nb\\r\\u001b[31m \xef\xbf\xbd \\u0085 caf\xc3\xa9 <&>'\","
      "\"exit_status\":null,\"signal\":9,\"user_seconds\":null,\"system_seconds\":null,"
      "\"max_rss_kib\":512}\n"
      "{\"start\":\"2026-12-25T08:00:00.00+01:00\",\"end\":\"2026-12-25T08:00:02.00+01:00\","
      "\"seconds\":2.00,\"program\":\"cc\",\"arguments\":\"x.c\",\"exit_status\":null,"
      "\"signal\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n");
}

TEST(records_output, html_writes_one_table_with_text_inert_and_escaped) {
  const time_zone_setting zone(central_european_time);
  captured_file file;
  html_records_output out(file.get(), "Runs <all>");
  drive_sample_records(out);
  const std::string page = file.text();
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<title>Runs &lt;all&gt;</title>"), std::string::npos);
  // Durations are shown as hours, minutes and seconds here: 400.00 becomes 0:06:40.00.
  EXPECT_NE(
      page.find("<tr><td class=\"n\">2026-12-24T09:03:38.32+01:00</td><td class=\"n\">"
                "2026-12-24T09:10:18.32+01:00</td><td class=\"n\">0:06:40.00</td>"
                "<td class=\"t\">EDIT</td><td class=\"t\">REPORT.TXT</td><td class=\"n\">0</td>"
                "<td class=\"n\"></td><td class=\"n\">0:00:01.25</td><td class=\"n\">0:00:00.40"
                "</td><td class=\"n\">2048 KiB</td></tr>\n"),
      std::string::npos);
  // Control characters become spaces, one for each byte: \xc2\x85 gives two, which with the spaces
  // around it make the four before "caf".
  EXPECT_NE(page.find("<td class=\"t\">we,ird &quot;name&quot;</td><td class=\"t\">a b  [31m "
                      "\xef\xbf\xbd    caf\xc3\xa9 &lt;&amp;&gt;&#39;</td><td class=\"n\"></td>"
                      "<td class=\"n\">9</td><td class=\"n\"></td><td class=\"n\"></td>"
                      "<td class=\"n\">512 KiB</td></tr>\n"),
            std::string::npos);
  EXPECT_NE(page.find("</table>\n<p class=\"note\">3 runs</p>\n</body>\n</html>\n"),
            std::string::npos);
}

#ifndef _WIN32
// The tools that read the output back run on POSIX hosts only.

// The records go into SQLite as they were logged: the same bytes, times SQLite reads as
// times, and the seconds they hold.
TEST(records_output, sqlite_loads_the_csv_records_unchanged) {
  if (!tool_available(sqlite_path)) GTEST_SKIP() << "sqlite3 is not installed";
  const time_zone_setting zone(central_european_time);
  captured_file file;
  csv_records_output out(file.get());
  drive_sample_records(out);
  const process_result result =
      sqlite_on_csv(file.text(), "runs",
                    "select printf('%.2f', sum(seconds)), count(*) from runs;\n"
                    "select exit_status, signal, user_seconds, max_rss_kib from runs "
                    "order by rowid;\n"
                    "select printf('%.2f', (julianday(end) - julianday(start)) * 86400) "
                    "from runs order by rowid;\n"
                    "select hex(program), hex(arguments) from runs where rowid = 2;\n");
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  // The sum is 400 + 1.05 + 2 = 403.05. Rounding to two places hides the binary error of the day
  // fractions, and hex shows the awkward bytes exactly, with FF and C285 intact.
  EXPECT_EQ(result.out,
            "403.05|3\n0||1.25|2048\n|9||512\n|||\n400.00\n1.05\n2.00\n"
            "77652C69726420226E616D6522|610A620D1B5B33316D20FF20C28520636166C3A9203C263E27\n");
  EXPECT_EQ(result.err, "");
}

TEST(records_output, the_html_page_is_well_formed_xml) {
  if (!tool_available(python_path)) GTEST_SKIP() << "python3 is not installed";
  const time_zone_setting zone(central_european_time);
  captured_file file;
  html_records_output out(file.get(), "Runs \"all\" & more");
  drive_sample_records(out);
  const temp_dir dir;
  const std::string page = dir.write("runs.html", file.text());
  const process_result result = run_process(
      python_path, {"-c",
                    "import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); "
                    "print(len(r.findall(\".//tr\")), r.find(\".//h1\").text)",
                    page});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  // Four rows are the header and three runs. The search uses plain tag names, so a default XML
  // namespace on the page would make it find none.
  EXPECT_EQ(result.out, "4 Runs \"all\" & more\n");
  EXPECT_EQ(result.err, "");
}

#endif

}  // namespace
