/*
 * Builds one log of eight run records and has each test write it as WEXO.UTG into a fresh
 * temporary directory, then run wexa on it through output_of. Some tests compare the output with
 * literal text. Others hand the output of --records and of the reports to sqlite3, Python or jq,
 * which add up the records on their own and compare. Throughout, a fact that no run gave must stay
 * empty or null and never turn into zero. The literal figures all follow from facts_log, so a
 * changed record changes totals, shares and row counts in many tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/reporter_support.h"

// The run facts in the data outputs: --records gives each record's facts, and the rows of the
// usage reports give the failures, CPU sums and peak memory of their runs. The figures of the
// reports are checked against those computed from the records themselves, by SQLite, jq and
// Python.

namespace {

// A run record with a run-facts field after its arguments.
std::string facts_record(const std::string& start, const std::string& seconds,
                         const std::string& program, const std::string& arguments,
                         const std::string& facts) {
  // The start is written twice, as start and as end, so the run time that the reports show can
  // come only from the seconds field and not from the difference of the two times.
  return start + " " + start + " | " + seconds + " {[" + program + "]} {[" + arguments + "]} {[" +
         facts + "]}\n";
}

// Classic records, records with every fact or some, one that a signal ended, and one whose
// facts field is damaged (exit and signal both), which counts as a classic record.
const std::string facts_log =
    run_record("126 03 05 09:00:00.00", "126 03 05 09:00:10.00", "10.00", "vi", "notes") +
    facts_record("126 03 05 09:01:00.00", "2.00", "cc", "a.c",
                 "exit=0 user=1.25 sys=0.10 rss=1000") +
    facts_record("126 03 05 09:02:00.00", "1.00", "cc", "a.c",
                 "exit=1 user=0.75 sys=0.05 rss=3000") +
    facts_record("126 03 05 09:03:00.00", "0.50", "cc", "b.c",
                 "signal=9 user=0.01 sys=0.00 rss=500") +
    facts_record("126 03 05 09:04:00.00", "3.00", "make", "x", "exit=0 signal=9") +
    facts_record("126 03 06 10:00:00.00", "4.00", "cc", "a.c",
                 "exit=0 user=2.00 sys=0.20 rss=2000") +
    facts_record("126 03 06 10:01:00.00", "5.00", "vi", "notes", "exit=0") +
    facts_record("126 03 06 10:02:00.00", "1.00", "sh", "-c x", "user=0.50 sys=0.50");

// Passed with each run that output_of makes, so that the time zone of the host plays no part in
// the output.
const std::map<std::string, std::optional<std::string>> in_utc = {{"TZ", "UTC"}};

// Runs wexa on the logs and returns its standard output. The checks are EXPECT and not ASSERT
// because an ASSERT needs a function that returns void; after a failed check the output is still
// returned and the caller's comparisons still run.
std::string output_of(const temp_dir& logs, const std::vector<std::string>& arguments) {
  const process_result result = run_wexa_in(logs, arguments, in_utc);
  EXPECT_EQ(result.err, wexa_banner);
  EXPECT_EQ(result.exit_code, 0);
  return result.out;
}

// Checks the same log at two levels: single records first, then rows that sum several runs. In the
// /OP rows, cc adds 1.25 + 0.75 + 0.01 + 2.00 to 4.01 user seconds and takes the largest of its
// four memory peaks, 3000. Its two failures are the run with exit=1 and the one with signal=9.
TEST(run_facts_reports, records_and_rows_carry_the_facts) {
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  const std::string records = output_of(logs, {"--records"});
  // The text from the program to the line end holds, in order, arguments, exit status, signal,
  // user seconds, system seconds and peak memory. A run has either an exit status or a signal, so
  // one of the two stays empty: here the signal, in the next check the exit status.
  EXPECT_NE(records.find(",cc,a.c,1,,0.75,0.05,3000\n"), std::string::npos) << records;
  EXPECT_NE(records.find(",cc,b.c,,9,0.01,0.00,500\n"), std::string::npos) << records;
  // Five empty fields can match only the classic vi record; the later vi run gave exit=0 and so
  // has a 0 in the first of them.
  EXPECT_NE(records.find(",vi,notes,,,,,\n"), std::string::npos) << records;
  // The damaged field is no facts field: the arguments run to the line's end.
  EXPECT_NE(records.find(",make,x]} {[exit=0 signal=9,,,,,\n"), std::string::npos) << records;

  // Rows without facts have empty fields; a row gives each figure some run gave.
  EXPECT_EQ(output_of(logs, {"/OP", "--format=csv"}),
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,"
            "system_seconds,max_rss_kib\n"
            "OP,,cc,,4,7.50,28.302,2,4.01,0.35,3000\n"
            "OP,,make,,1,3.00,11.321,,,,\n"
            "OP,,sh,,1,1.00,3.774,,0.50,0.50,\n"
            "OP,,vi,,2,15.00,56.604,0,,,\n");
  // Shares in /DT are taken within the date. The runs of 5 March last 16.50 seconds in all, so the
  // two a.c runs with 3.00 seconds give 18.182 percent. The a.c run of 6 March is in a row of its
  // own and adds nothing to this one.
  const std::string json = output_of(logs, {"/DT", "--format=json"});
  EXPECT_NE(json.find("{\"report\":\"DT\",\"date\":\"2026-03-05\",\"program\":\"cc\","
                      "\"arguments\":\"a.c\",\"runs\":2,\"seconds\":3.00,\"share\":18.182,"
                      "\"failures\":1,\"user_seconds\":2.00,\"system_seconds\":0.15,"
                      "\"max_rss_kib\":3000}\n"),
            std::string::npos)
      << json;
  // JSON writes null where CSV leaves a field empty. The vi run of 5 March is the classic record,
  // so all four figures are null, though vi has a known exit status on the next day.
  EXPECT_NE(json.find("\"program\":\"vi\",\"arguments\":\"notes\",\"runs\":1,\"seconds\":10.00,"
                      "\"share\":60.606,\"failures\":null,\"user_seconds\":null,"
                      "\"system_seconds\":null,\"max_rss_kib\":null}\n"),
            std::string::npos)
      << json;
}

// Derives a second log from facts_log by cutting the facts field off each line that has one, then
// expects identical text from both logs. The damaged make line is cut as well, since the cut looks
// at the brackets only and not at what the field says.
TEST(run_facts_reports, the_text_reports_read_the_facts_field_as_they_always_did) {
  // Each facts record's arguments hold no bracket, so the classic field rule cuts the facts
  // off, and the reports equal those of the log without them.
  temp_dir with_facts;
  with_facts.write("WEXO.UTG", facts_log);
  temp_dir without;
  std::string classic;
  std::size_t line_start = 0;
  // Walks the log line by line and counts on its last line ending in a newline. Without one, find
  // would give npos, line_end + 1 would wrap to 0 and the loop would start over without end.
  while (line_start < facts_log.size()) {
    const std::size_t line_end = facts_log.find('\n', line_start);
    std::string line = facts_log.substr(line_start, line_end - line_start);
    // The first separator stands between program and arguments, the second between arguments and
    // facts. The outer search starts one character past the first, so it finds the second, or npos
    // for a classic record, which is then kept whole.
    const std::size_t facts = line.find("]} {[", line.find("]} {[") + 1);
    // Replaces everything from the second separator on with the bracket pair that closes the
    // arguments: "{[cc]} {[a.c]} {[exit=0 ...]}" becomes "{[cc]} {[a.c]}".
    if (facts != std::string::npos) line.replace(facts, std::string::npos, "]}");
    classic += line + "\n";
    line_start = line_end + 1;
  }
  without.write("WEXO.UTG", classic);
  for (const char* report : {"/OT", "/DT", "/OP", "/DP"}) {
    EXPECT_EQ(output_of(with_facts, {report}), output_of(without, {report})) << report;
  }
}

// The figures of every report computed again from the records: per program (/OP), per date
// and program (/DP), and over all runs for the task reports, whose classic arguments differ
// from the records' whole ones for the damaged line.
const char sqlite_sums[] =
    "create view facts as select substr(start, 1, 10) as date, program, "
    "nullif(exit_status, '') as exit_status, nullif(signal, '') as signal, "
    "nullif(user_seconds, '') as user_seconds, nullif(system_seconds, '') as system_seconds, "
    "nullif(max_rss_kib, '') as max_rss_kib from records;\n"
    "create view wanted as select date, program, "
    "sum(exit_status is not null or signal is not null) as known, "
    "sum(signal is not null or exit_status + 0 != 0) as failures, "
    "sum(user_seconds) as user_sum, count(user_seconds) as user_count, "
    "sum(system_seconds) as system_sum, count(system_seconds) as system_count, "
    "max(max_rss_kib + 0) as rss from facts group by date, program;\n"
    "create view given as select report, date, program, nullif(failures, '') as failures, "
    "nullif(user_seconds, '') as user_seconds, nullif(system_seconds, '') as system_seconds, "
    "nullif(max_rss_kib, '') + 0 as rss from reports;\n"
    // A row disagrees when a figure differs or is given where no run has it.
    "select 'DP', count(*), sum(not ("
    "(g.failures is null and w.known = 0 or g.failures + 0 = w.failures) and "
    "(g.user_seconds is null and w.user_count = 0 or "
    "printf('%.2f', g.user_seconds) = printf('%.2f', w.user_sum)) and "
    "(g.system_seconds is null and w.system_count = 0 or "
    "printf('%.2f', g.system_seconds) = printf('%.2f', w.system_sum)) and "
    "g.rss is w.rss)) from given g join wanted w on g.date = w.date and "
    "g.program = w.program where g.report = 'DP';\n"
    "select 'OP', count(*), sum(not ("
    "(g.failures is null and w.known = 0 or g.failures + 0 = w.failures) and "
    "(g.user_seconds is null and w.user_count = 0 or "
    "printf('%.2f', g.user_seconds) = printf('%.2f', w.user_sum)) and "
    "(g.system_seconds is null and w.system_count = 0 or "
    "printf('%.2f', g.system_seconds) = printf('%.2f', w.system_sum)) and "
    "g.rss is w.rss)) from given g join (select program, sum(known) as known, "
    "sum(failures) as failures, sum(user_sum) as user_sum, sum(user_count) as user_count, "
    "sum(system_sum) as system_sum, sum(system_count) as system_count, max(rss) as rss "
    "from wanted group by program) w on g.program = w.program where g.report = 'OP';\n"
    "select report, sum(failures), printf('%.2f', sum(user_seconds)), "
    "printf('%.2f', sum(system_seconds)), max(rss) from given group by report order by report;\n"
    "select 'records', sum(signal is not null or exit_status + 0 != 0), "
    "printf('%.2f', sum(user_seconds)), printf('%.2f', sum(system_seconds)), "
    "max(max_rss_kib + 0) from facts;\n"
    "select count(*) from given where report in ('DP', 'OP');\n";

// Loads both CSV outputs into an in-memory database and lets sqlite_sums join the rows given with
// sums over the records. The join is by program, and for /DP by date too, because the damaged line
// has other arguments in the records than in the task reports.
TEST(run_facts_reports, sqlite_sums_the_records_to_the_reports_figures) {
  if (!tool_available(sqlite_path)) GTEST_SKIP() << "needs sqlite3";
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  logs.write("records.csv", output_of(logs, {"--records"}));
  logs.write("reports.csv", output_of(logs, {"/OT", "/DT", "/OP", "/DP", "--format=csv"}));
  process_options options;
  // The script goes in on standard input: first two imports, then the queries that need their
  // tables. An import into a table that does not exist yet takes the column names from the CSV
  // header and makes the columns text. That is why the queries turn empty strings into null with
  // nullif and add 0 before they compare numbers.
  options.input = ".import --csv " + logs.file("records.csv") + " records\n.import --csv " +
                  logs.file("reports.csv") + " reports\n" + sqlite_sums;
  const process_result result = run_process(sqlite_path, {"-batch", ":memory:"}, options);
  EXPECT_EQ(result.err, "");
  // Each of the first two lines gives the rows joined and the rows that disagree. /DP has six
  // rows, three programs on each date, and /OP has four. An inner join drops a row without a
  // partner silently, so the closing count of 10 = 6 + 4 proves that none was lost. The user sum
  // of 4.51 is 4.01 from cc and 0.50 from sh; the system sum of 0.85 is 0.35 and 0.50.
  EXPECT_EQ(result.out,
            "DP|6|0\nOP|4|0\n"
            "DP|2|4.51|0.85|3000\nDT|2|4.51|0.85|3000\nOP|2|4.51|0.85|3000\n"
            "OT|2|4.51|0.85|3000\nrecords|2|4.51|0.85|3000\n"
            "10\n");
}

// Python: the /OP and /DP rows' figures computed from the records' JSON, the task reports'
// sums over all runs; the types JSON gives them.
const char python_sums[] = R"(
import json, sys
def lines(path):
    return [json.loads(line) for line in open(path, encoding='utf-8')]
records, rows = lines(sys.argv[1]), lines(sys.argv[2])
def figures(runs):
    ended = [r for r in runs if r['exit_status'] is not None or r['signal'] is not None]
    user = [r['user_seconds'] for r in runs if r['user_seconds'] is not None]
    system = [r['system_seconds'] for r in runs if r['system_seconds'] is not None]
    rss = [r['max_rss_kib'] for r in runs if r['max_rss_kib'] is not None]
    return (sum(1 for r in ended if r['signal'] is not None or r['exit_status'] != 0)
            if ended else None,
            round(sum(user), 2) if user else None, round(sum(system), 2) if system else None,
            max(rss) if rss else None)
def given(row):
    return (row['failures'], row['user_seconds'], row['system_seconds'], row['max_rss_kib'])
for row in rows:
    assert list(row)[-4:] == ['failures', 'user_seconds', 'system_seconds', 'max_rss_kib']
    for key in ('failures', 'max_rss_kib'):
        assert row[key] is None or type(row[key]) is int, row
    for key in ('user_seconds', 'system_seconds'):
        assert row[key] is None or type(row[key]) is float, row
    if row['report'] == 'OP':
        assert given(row) == figures([r for r in records if r['program'] == row['program']]), row
    elif row['report'] == 'DP':
        runs = [r for r in records
                if r['program'] == row['program'] and r['start'][:10] == row['date']]
        assert given(row) == figures(runs), row
for report in ('OT', 'DT', 'OP', 'DP'):
    of = [row for row in rows if row['report'] == report]
    failures = sum(row['failures'] or 0 for row in of)
    user = round(sum(row['user_seconds'] or 0 for row in of), 2)
    system = round(sum(row['system_seconds'] or 0 for row in of), 2)
    rss = max(row['max_rss_kib'] or 0 for row in of)
    assert (failures, user, system, rss) == figures(records), (report, figures(records))
print(len(rows), figures(records))
)";

// jq: the same sums over the records and over each report.
const char jq_sums[] =
    "def figures: {failures: (map(select(.signal != null or (.exit_status // 0) != 0)) | "
    "length), user: (map(.user_seconds // 0) | add * 100 | round), system: "
    "(map(.system_seconds // 0) | add * 100 | round), rss: (map(.max_rss_kib // 0) | max)};\n"
    "def row_figures: {failures: (map(.failures // 0) | add), user: (map(.user_seconds // 0) | "
    "add * 100 | round), system: (map(.system_seconds // 0) | add * 100 | round), rss: "
    "(map(.max_rss_kib // 0) | max)};\n"
    "(.[0] | figures) as $records | .[1] | group_by(.report) | "
    "map({report: .[0].report, same: (row_figures == $records)}) | "
    "map(\"\\(.report) \\(.same)\") | .[], ($records | tojson)";

// Both tools read the same two JSON files, and each is checked only where it is installed, so a
// missing one does not keep the other from running.
TEST(run_facts_reports, python_and_jq_sum_the_records_to_the_reports_figures) {
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  // The JSON output holds one object per line. The Python script depends on that, as it parses
  // each line by itself.
  logs.write("records.json", output_of(logs, {"--records", "--format=json"}));
  logs.write("reports.json", output_of(logs, {"/OT", "/DT", "/OP", "/DP", "--format=json"}));
  if (tool_available(python_path)) {
    const process_result python =
        run_python(python_sums, {logs.file("records.json"), logs.file("reports.json")});
    EXPECT_EQ(python.err, "");
    // The 22 rows are 5 of /OT, 7 of /DT (four tasks on the first date, three on the second), 4 of
    // /OP and 6 of /DP. A failed assert in the script would show up as a traceback in the error
    // output and leave this line unprinted.
    EXPECT_EQ(python.out, "22 (2, 4.51, 0.85, 3000)\n");
  }
  if (tool_available(jq_path)) {
    // A slurped file is bound to its variable as an array of the objects in it. The prefix puts
    // the two arrays into one, which jq_sums then takes apart as .[0] for the records and .[1] for
    // the reports.
    const std::string script = "[$records, $reports] | " + std::string(jq_sums);
    const process_result sums =
        run_process(jq_path, {"-r", "-n", "--slurpfile", "records", logs.file("records.json"),
                              "--slurpfile", "reports", logs.file("reports.json"), script});
    EXPECT_EQ(sums.err, "");
    // The sums are compared in rounded hundredths, 4.51 as 451, so that floating-point noise
    // cannot make equal sums differ. The reports come in alphabetical order because group_by sorts
    // by its key.
    EXPECT_EQ(sums.out,
              "DP true\nDT true\nOP true\nOT true\n"
              "{\"failures\":2,\"user\":451,\"system\":85,\"rss\":3000}\n");
  }
}

// The row for the rest must merge facts by the same rules as any other row: add the failures and
// CPU times, take the largest peak, and leave empty what none of its runs gave. In the first case
// make and sh have neither exit status nor signal, so the failures stay empty, while the CPU times
// are those of sh alone.
TEST(run_facts_reports, the_other_row_of_top_sums_the_rows_it_stands_for) {
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  // By time: vi, cc, then make and sh in the row for the rest.
  EXPECT_EQ(output_of(logs, {"/OP", "--format=csv", "--sort=time", "--top=2"}),
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,"
            "system_seconds,max_rss_kib\n"
            "OP,,vi,,2,15.00,56.604,0,,,\n"
            "OP,,cc,,4,7.50,28.302,2,4.01,0.35,3000\n"
            "OP,,other (2 programs),,2,4.00,15.094,,0.50,0.50,\n");
  // The a.c task of cc leads with three runs. The other four tasks have five runs, and their
  // figures come from two of them: the b.c run gives the failure, 0.01 user seconds and the peak
  // of 500, and sh gives 0.50 of each CPU time.
  EXPECT_EQ(output_of(logs, {"/OT", "--format=json", "--sort=runs", "--top=1"}),
            "{\"report\":\"OT\",\"date\":null,\"program\":\"cc\",\"arguments\":\"a.c\","
            "\"runs\":3,\"seconds\":7.00,\"share\":26.415,\"failures\":1,\"user_seconds\":4.00,"
            "\"system_seconds\":0.35,\"max_rss_kib\":3000}\n"
            "{\"report\":\"OT\",\"date\":null,\"program\":\"other (4 tasks)\",\"arguments\":null,"
            "\"runs\":5,\"seconds\":19.50,\"share\":73.585,\"failures\":1,\"user_seconds\":0.51,"
            "\"system_seconds\":0.50,\"max_rss_kib\":500}\n");
}

// The page's rows as cells, for the usage reports' tables.
const char page_cells[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for section in root.find('body').findall('section'):
    table = section.find('table')
    print(section.get('id'), '|'.join(th.text for th in table.find('thead').iter('th')))
    for row in (row for body in table.findall('tbody') for row in body.iter('tr')):
        print('|'.join(cell.text or '' for cell in row))
)";

// Reads the page with an XML parser, so the HTML must also be well-formed XML; otherwise the
// script ends with an error before it prints the tables.
TEST(run_facts_reports, the_page_shows_cpu_failures_and_memory_beside_the_time) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  logs.write("page.html", output_of(logs, {"/OP", "/DP", "--format=html"}));
  const process_result read = run_python(page_cells, {logs.file("page.html")});
  EXPECT_EQ(read.err, "");
  // CPU time is user and system time together: 4.01 + 0.35 = 4.36 seconds for cc, and 2.01 + 0.15
  // = 2.16 for its runs of the first date. The failures of vi are empty on 5 March, when no exit
  // status is known, but 0 on 6 March, when the run gave exit=0.
  EXPECT_EQ(read.out,
            "total-programs Program|Runs|Time|CPU time|Failures|Peak memory|Share\n"
            "vi|2|0:00:15.00||0||56.604%\n"
            "cc|4|0:00:07.50|0:00:04.36|2|3000 KiB|28.302%\n"
            "make|1|0:00:03.00||||11.321%\n"
            "sh|1|0:00:01.00|0:00:01.00|||3.774%\n"
            "daily-programs Program|Runs|Time|CPU time|Failures|Peak memory|Share\n"
            "2026-03-05, Thursday\n"
            "vi|1|0:00:10.00||||60.606%\n"
            "cc|3|0:00:03.50|0:00:02.16|2|3000 KiB|21.212%\n"
            "make|1|0:00:03.00||||18.182%\n"
            "Total usage|0:00:16.50||||\n"
            "2026-03-06, Friday\n"
            "vi|1|0:00:05.00||0||50.000%\n"
            "cc|1|0:00:04.00|0:00:02.20|0|2000 KiB|40.000%\n"
            "sh|1|0:00:01.00|0:00:01.00|||10.000%\n"
            "Total usage|0:00:10.00||||\n");
}

TEST(run_facts_reports, the_records_page_shows_each_fact_in_a_column) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  temp_dir logs;
  logs.write("WEXO.UTG", facts_log);
  logs.write("records.html", output_of(logs, {"--records", "--format=html"}));
  // Prints the heading and the first four records, leaving out the three cells before the program.
  const process_result read = run_python(
      "import sys, xml.etree.ElementTree as ET\n"
      "root = ET.parse(sys.argv[1]).getroot()\n"
      "for row in list(root.iter('tr'))[:5]:\n"
      "    print('|'.join(cell.text or '' for cell in list(row)[3:]))\n",
      {logs.file("records.html")});
  EXPECT_EQ(read.err, "");
  // A system time of zero that the record gives, as for b.c, is shown as 0:00:00.00, whereas the
  // classic vi record without facts has empty cells.
  EXPECT_EQ(read.out,
            "Program|Arguments|Exit status|Signal|User CPU|System CPU|Peak memory\n"
            "vi|notes|||||\n"
            "cc|a.c|0||0:00:01.25|0:00:00.10|1000 KiB\n"
            "cc|a.c|1||0:00:00.75|0:00:00.05|3000 KiB\n"
            "cc|b.c||9|0:00:00.01|0:00:00.00|500 KiB\n");
}

}  // namespace
