#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// --records: the run records as rows that give the log back; --check: every line that is
// not a valid record, with its number and why, and the way the manual removes it.

namespace {

// Runs with both year forms, a run past midnight, a negative time, an empty argument string,
// a comma, quotes, a CR, a tab, an escape, UTF-8 and a byte that is no UTF-8.
const std::string record_log =
    run_record("88 01 04 09:12:00.05", "88 01 04 09:18:40.05", "400.00", "EDIT", "REPORT.TXT") +
    run_record("126 12 24 23:59:59.99", "126 12 25 00:00:10.00", "10.01", "cc",
               "-o a,b \"q\" x.c") +
    run_record("126 12 25 00:00:00.00", "126 12 25 00:00:00.00", "0.00", "ls", "") +
    run_record("126 12 25 10:00:00.00", "126 12 25 09:59:00.00", "-60.00", "date", "-s 10:00") +
    run_record("126 12 25 11:00:00.00", "126 12 25 11:00:01.50", "1.50", "ed\x1b[1m",
               "a\rb\tcaf\xc3\xa9 \xff");

const std::string records_header =
    "start,end,seconds,program,arguments,exit_status,signal,user_seconds,system_seconds,"
    "max_rss_kib\n";

// The page's cells of a record without run facts.
const std::string empty_facts =
    "<td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td><td class=\"n\"></td>"
    "<td class=\"n\"></td>";

// The records' times carry the offset of the zone they are read in.
const std::map<std::string, std::optional<std::string>> in_utc = {{"TZ", "UTC"}};

// The records' CSV read by Python's csv module and written back as run records.
const char csv_to_log[] = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8', errors='surrogateescape')))
assert rows[0] == ['start', 'end', 'seconds', 'program', 'arguments', 'exit_status', 'signal',
                   'user_seconds', 'system_seconds', 'max_rss_kib'], rows[0]
assert all(row[5:] == [''] * 5 for row in rows[1:])
def reading(iso):
    date, time = iso.split('T')
    year, month, day = date.split('-')
    assert time.endswith('+00:00'), time
    return '%d %s %s %s' % (int(year) - 1900, month, day, time[:-6])
log = ''.join('%s %s | %s {[%s]} {[%s]}\n' % (reading(start), reading(end), seconds, name, args)
              for start, end, seconds, name, args, *facts in rows[1:])
sys.stdout.buffer.write(log.encode('utf-8', errors='surrogateescape'))
)";

// The same from the JSON Lines, which must have the keys in the header's order.
const char json_to_log[] = R"(
import json, sys
def reading(iso):
    date, time = iso.split('T')
    year, month, day = date.split('-')
    assert time.endswith('+00:00'), time
    return '%d %s %s %s' % (int(year) - 1900, month, day, time[:-6])
log = ''
for line in open(sys.argv[1], 'rb').read().split(b'\n')[:-1]:
    row = json.loads(line.decode('utf-8'))
    assert list(row) == ['start', 'end', 'seconds', 'program', 'arguments', 'exit_status',
                         'signal', 'user_seconds', 'system_seconds', 'max_rss_kib'], list(row)
    assert list(row.values())[5:] == [None] * 5
    assert type(row['seconds']) is float
    log += '%s %s | %.2f {[%s]} {[%s]}\n' % (reading(row['start']), reading(row['end']),
                                            row['seconds'], row['program'], row['arguments'])
sys.stdout.buffer.write(log.encode('utf-8'))
)";

TEST(records, the_rows_give_back_every_record_of_the_log) {
  temp_dir logs;
  // A CR LF line end is read as a line feed.
  logs.write("WEXO.UTG", record_log.substr(0, record_log.size() - 1) + "\r\n");
  const process_result csv = run_wexa_in(logs, {"--records"}, in_utc);
  EXPECT_EQ(csv.out,
            records_header +
                "1988-01-04T09:12:00.05+00:00,1988-01-04T09:18:40.05+00:00,400.00,EDIT,REPORT.TXT,"
                ",,,,\n"
                "2026-12-24T23:59:59.99+00:00,2026-12-25T00:00:10.00+00:00,10.01,cc,"
                "\"-o a,b \"\"q\"\" x.c\",,,,,\n"
                "2026-12-25T00:00:00.00+00:00,2026-12-25T00:00:00.00+00:00,0.00,ls,,,,,,\n"
                "2026-12-25T10:00:00.00+00:00,2026-12-25T09:59:00.00+00:00,-60.00,date,-s 10:00,"
                ",,,,\n"
                "2026-12-25T11:00:00.00+00:00,2026-12-25T11:00:01.50+00:00,1.50,ed\x1b[1m,"
                "\"a\rb\tcaf\xc3\xa9 \xff\",,,,,\n");
  EXPECT_EQ(csv.err, wexa_banner);
  EXPECT_EQ(csv.exit_code, 0);
  // Text is the CSV.
  EXPECT_EQ(run_wexa_in(logs, {"--records", "--format=csv"}, in_utc).out, csv.out);
  EXPECT_EQ(run_wexa_in(logs, {"--format", "text", "--records"}, in_utc).out, csv.out);

  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  logs.write("records.csv", csv.out);
  const process_result from_csv = run_python(csv_to_log, {logs.file("records.csv")});
  EXPECT_EQ(from_csv.err, "");
  EXPECT_EQ(from_csv.out, record_log);

  // JSON holds the same, the byte that is no UTF-8 as U+FFFD.
  const process_result json = run_wexa_in(logs, {"--records", "--format=json"}, in_utc);
  EXPECT_EQ(json.exit_code, 0);
  logs.write("records.json", json.out);
  const process_result from_json = run_python(json_to_log, {logs.file("records.json")});
  EXPECT_EQ(from_json.err, "");
  std::string mended = record_log;
  mended.replace(mended.find('\xff'), 1, "\xef\xbf\xbd");
  EXPECT_EQ(from_json.out, mended);
}

TEST(records, long_names_and_arguments_come_whole) {
  // The reports keep 15 characters of a name and 127 of an argument string; the records
  // are data for other programs and carry the fields as the log holds them.
  const std::string name = "/usr/local/bin/python3.11";
  const std::string arguments = std::string(150, 'a') + "," + std::string(20, 'b');
  temp_dir logs;
  logs.write("WEXO.UTG",
             run_record("126 12 24 09:00:00.00", "126 12 24 09:00:01.00", "1.00", name, arguments));
  const process_result result = run_wexa_in(logs, {"--records"}, in_utc);
  EXPECT_EQ(result.out, records_header +
                            "2026-12-24T09:00:00.00+00:00,2026-12-24T09:00:01.00+00:00,1.00," +
                            name + ",\"" + arguments + "\",,,,,\n");
  EXPECT_EQ(result.exit_code, 0);
}

TEST(records, brackets_and_braces_in_the_fields_come_as_the_log_holds_them) {
  // The reports cut these fields at the first ']' or before a '}'; the records do not, and
  // the run-facts field after the arguments is no part of them.
  const std::string start = "126 12 24 09:00:00.00 126 12 24 09:00:01.00 | 1.00 ";
  temp_dir logs;
  logs.write("WEXO.UTG", start + "{[grep]} {[-c [0-9] notes.txt]}\n" + start +
                             "{[awk]} {[{print $1}]} {[exit=0 user=0.01 sys=0.00 rss=1800]}\n" +
                             start + "{[a[1]}]} {[x]} {[y]}]}\n" + start +
                             "{[sh]} {[-c '}']} {[signal=15]}\n");
  struct field_case {
    const char* name;
    const char* arguments;
    const char* csv_facts;
    const char* json_facts;
  };
  const char* const no_facts_json =
      "\"exit_status\":null,\"signal\":null,\"user_seconds\":null,\"system_seconds\":null,"
      "\"max_rss_kib\":null";
  const field_case fields[] = {
      {"grep", "-c [0-9] notes.txt", ",,,,", no_facts_json},
      {"awk", "{print $1}", "0,,0.01,0.00,1800",
       "\"exit_status\":0,\"signal\":null,\"user_seconds\":0.01,\"system_seconds\":0.00,"
       "\"max_rss_kib\":1800"},
      {"a[1]}", "x]} {[y]}", ",,,,", no_facts_json},
      {"sh", "-c '}'", ",15,,,",
       "\"exit_status\":null,\"signal\":15,\"user_seconds\":null,\"system_seconds\":null,"
       "\"max_rss_kib\":null"}};

  std::string csv = records_header;
  std::string json;
  for (const field_case& f : fields) {
    csv += "2026-12-24T09:00:00.00+00:00,2026-12-24T09:00:01.00+00:00,1.00," + std::string(f.name) +
           "," + f.arguments + "," + f.csv_facts + "\n";
    json +=
        "{\"start\":\"2026-12-24T09:00:00.00+00:00\",\"end\":\"2026-12-24T09:00:01.00+00:00\","
        "\"seconds\":1.00,\"program\":\"" +
        std::string(f.name) + "\",\"arguments\":\"" + f.arguments + "\"," + f.json_facts + "}\n";
  }
  const process_result as_csv = run_wexa_in(logs, {"--records"}, in_utc);
  EXPECT_EQ(as_csv.out, csv);
  EXPECT_EQ(as_csv.err, wexa_banner);
  EXPECT_EQ(as_csv.exit_code, 0);
  EXPECT_EQ(run_wexa_in(logs, {"--records", "--format=json"}, in_utc).out, json);

  const process_result page = run_wexa_in(logs, {"--records", "--format=html"}, in_utc);
  EXPECT_EQ(page.exit_code, 0);
  for (const field_case& f : fields) {
    std::string cells = "<td class=\"t\">" + std::string(f.name) + "</td><td class=\"t\">";
    for (const char* c = f.arguments; *c != '\0'; ++c)
      cells += *c == '\'' ? "&#39;" : std::string(1, *c);
    EXPECT_NE(page.out.find(cells + "</td><td class=\"n\">"), std::string::npos) << f.name;
  }

  // The reports keep the fields they always read, and the facts of the records.
  EXPECT_EQ(run_wexa_in(logs, {"/OT", "--format=csv"}).out,
            "report,date,program,arguments,runs,seconds,share,failures,user_seconds,system_seconds,"
            "max_rss_kib\n"
            "OT,,a[1,{[x,1,1.00,25.000,,,,\n"
            "OT,,awk,{print $,1,1.00,25.000,0,0.01,0.00,1800\n"
            "OT,,grep,-c [0-9,1,1.00,25.000,,,,\n"
            "OT,,sh,-c ,1,1.00,25.000,1,,,\n");
}

// The page's records table: a line per row, its cells apart.
const char page_rows[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for row in root.iter('tr'):
    print('|'.join(cell.text or '' for cell in row))
print(root.find('body/p').text)
)";

TEST(records, the_page_holds_one_table_of_the_records) {
  if (!tool_available(python_path)) GTEST_SKIP() << "needs python3";
  temp_dir logs;
  logs.write("WEXO.UTG", record_log);
  const process_result page = run_wexa_in(logs, {"--records", "--format=html"}, in_utc);
  EXPECT_EQ(page.err, wexa_banner);
  EXPECT_EQ(page.exit_code, 0);
  logs.write("records.html", page.out);
  const process_result read = run_python(page_rows, {logs.file("records.html")});
  EXPECT_EQ(read.err, "");
  // Control bytes show as blanks, the byte that is no UTF-8 as U+FFFD; the times are the
  // log's hundredths, as in the reports (10.01 is a little less in binary, and shows whole).
  EXPECT_EQ(
      read.out,
      "Start|End|Time|Program|Arguments|Exit status|Signal|User CPU|System CPU|Peak memory\n"
      "1988-01-04T09:12:00.05+00:00|1988-01-04T09:18:40.05+00:00|0:06:40.00|EDIT|REPORT.TXT"
      "|||||\n"
      "2026-12-24T23:59:59.99+00:00|2026-12-25T00:00:10.00+00:00|0:00:10.01|cc|-o a,b \"q\" x.c"
      "|||||\n"
      "2026-12-25T00:00:00.00+00:00|2026-12-25T00:00:00.00+00:00|0:00:00.00|ls||||||\n"
      "2026-12-25T10:00:00.00+00:00|2026-12-25T09:59:00.00+00:00|0:-01:00.00|date|-s 10:00"
      "|||||\n"
      "2026-12-25T11:00:00.00+00:00|2026-12-25T11:00:01.50+00:00|0:00:01.50|ed [1m|"
      "a b caf\xc3\xa9 \xef\xbf\xbd|||||\n"
      "5 runs\n");
}

TEST(records, damaged_and_missing_logs_end_as_the_reports_do) {
  const std::string first =
      run_record("126 12 24 09:00:00.00", "126 12 24 09:00:01.00", "1.00", "cc", "x");
  const std::string first_row =
      "2026-12-24T09:00:00.00+00:00,2026-12-24T09:00:01.00+00:00,1.00,cc,x,,,,,\n";
  const std::string first_object =
      "{\"start\":\"2026-12-24T09:00:00.00+00:00\",\"end\":\"2026-12-24T09:00:01.00+00:00\","
      "\"seconds\":1.00,\"program\":\"cc\",\"arguments\":\"x\",\"exit_status\":null,"
      "\"signal\":null,\"user_seconds\":null,\"system_seconds\":null,\"max_rss_kib\":null}\n";
  temp_dir logs;
  const std::string damaged = first + first + "126 12 24 09:00:00.00 | 1.00 {[cc]} {[]}\n" + first;
  logs.write("WEXO.UTG", damaged);
  const std::string invalid =
      wexa_banner +
      "WEXA: invalid data in WEXO.UTG around line 3\nWEXA: wexa --check lists every invalid line\n";
  const process_result csv = run_wexa_in(logs, {"--records"}, in_utc);
  EXPECT_EQ(csv.out, records_header + first_row + first_row);
  EXPECT_EQ(csv.err, invalid);
  EXPECT_EQ(csv.exit_code, 3);
  const process_result json = run_wexa_in(logs, {"--records", "--format=json"}, in_utc);
  EXPECT_EQ(json.out, first_object + first_object);
  EXPECT_EQ(json.err, invalid);
  EXPECT_EQ(json.exit_code, 3);
  // The page stops after the rows it had, unfinished.
  const process_result page = run_wexa_in(logs, {"--records", "--format=html"}, in_utc);
  EXPECT_EQ(page.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.out.find("<td class=\"t\">cc</td><td class=\"t\">x</td>" + empty_facts +
                          "</tr>\n"
                          "<tr><td class=\"n\">2026-12-24T09:00:00.00+00:00"),
            std::string::npos);
  EXPECT_EQ(page.out.find("</html>"), std::string::npos);
  EXPECT_EQ(page.err, invalid);
  EXPECT_EQ(page.exit_code, 3);
  EXPECT_EQ(logs.read("WEXO.UTG"), damaged);

  temp_dir empty;
  const std::string missing = wexa_banner + "WEXO: Couldn't open input file \"" +
                              empty.file("WEXO.UTG") + "\"\nWEXA: No such file or directory\n";
  for (const auto& [format, out] :
       {std::pair<std::string, std::string>{"csv", records_header}, {"json", ""}}) {
    const process_result result = run_wexa_in(empty, {"--records", "--format=" + format}, in_utc);
    EXPECT_EQ(result.out, out) << format;
    EXPECT_EQ(result.err, missing) << format;
    EXPECT_EQ(result.exit_code, 2) << format;
  }
  // The records need no system log.
  temp_dir master_only;
  master_only.write("WEXO.UTG", first);
  const process_result alone = run_wexa_in(master_only, {"--records"}, in_utc);
  EXPECT_EQ(alone.out, records_header + first_row);
  EXPECT_EQ(alone.err, wexa_banner);
  EXPECT_EQ(alone.exit_code, 0);
}

// A master log with a bad line of each kind, and one long line; a system log likewise.
const std::string good_run =
    run_record("126 12 24 09:00:00.00", "126 12 24 09:30:00.00", "60.00", "cc", "x");
const std::string bad_master_log =
    good_run +                                                           // 1
    "126 12 24 09:00 126 12 24 09:30:00.00 | 60.00 {[cc]} {[x]}\n"       // 2
    "126 12 24 09:00:00.00 126 12 24 | 60.00 {[cc]} {[x]}\n"             // 3
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 60.00 {[cc]} {[x]}\n"   // 4
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 | {[cc]} {[x]}\n"       // 5
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 | 1e11 {[cc]} {[x]}\n"  // 6
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 | nan {[cc]} {[x]}\n"   // 7
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 | 6.00 cc x\n"          // 8
    "126 12 24 09:00:00.00 126 12 24 09:30:00.00 | 6.00 {[]} {[x]}\n"    // 9
    "\n" +                                                               // 10
    good_run.substr(0, good_run.size() - 1) +
    std::string(400, ' ') + "tail\n" +  // 11
    good_run +                          // 12
    "126 12 24 09:00:00.00 126 12";     // 13, torn

const std::string bad_system_log =
    "on  126 12 24 08:00:00.00\n"    // 1
    "On  126 12 24 09:00:00.00\n"    // 2
    "off 126 12 24 10:00\n"          // 3
    "\n"                             // 4
    "on  126 12 25 08:00:00.00\r\n"  // 5
    "off 126 12 25 1x:00:00.00\n";   // 6

const std::string bad_lines_found =
    "WEXO.UTG:2: bad start reading\n"
    "WEXO.UTG:3: bad end reading\n"
    "WEXO.UTG:4: no '|' after the readings\n"
    "WEXO.UTG:5: no elapsed seconds after the '|'\n"
    "WEXO.UTG:6: elapsed seconds out of range\n"
    "WEXO.UTG:7: elapsed seconds out of range\n"
    "WEXO.UTG:8: no program field \"{[\" after the elapsed seconds\n"
    "WEXO.UTG:9: empty program name\n"
    "WEXO.UTG:10: bad start reading\n"
    "WEXO.UTG:11: line longer than 382 characters\n"
    "WEXO.UTG:13: bad end reading\n"
    "SYSUSAGE.UTG:2: begins with neither \"on \" nor \"off\"\n"
    "SYSUSAGE.UTG:3: bad reading\n"
    "SYSUSAGE.UTG:4: begins with neither \"on \" nor \"off\"\n"
    "SYSUSAGE.UTG:6: bad reading\n"
    "WEXO.UTG: 13 lines, 11 invalid; SYSUSAGE.UTG: 6 lines, 4 invalid\n";

TEST(check, every_invalid_line_is_named_with_its_number_and_reason) {
  temp_dir logs;
  logs.write("WEXO.UTG", bad_master_log);
  logs.write("SYSUSAGE.UTG", bad_system_log);
  const process_result result = run_wexa_in(logs, {"--check"});
  EXPECT_EQ(result.out, bad_lines_found);
  EXPECT_EQ(result.err, wexa_banner);
  EXPECT_EQ(result.exit_code, 3);
  // It changes no log; the format asked for does not matter.
  EXPECT_EQ(logs.read("WEXO.UTG"), bad_master_log);
  EXPECT_EQ(logs.read("SYSUSAGE.UTG"), bad_system_log);
  EXPECT_EQ(run_wexa_in(logs, {"--format=json", "--check"}).out, bad_lines_found);

  // The reports stop at the first of them, as the check found it.
  EXPECT_EQ(run_wexa_in(logs, {"/OP"}).err, wexa_banner +
                                                "WEXA: invalid data in WEXO.UTG around line "
                                                "2\nWEXA: wexa --check lists every invalid line\n");
  EXPECT_EQ(run_wexa_in(logs, {"/SY"}).err, wexa_banner +
                                                "WEXA: invalid data in SYSUSAGE.UTG around line "
                                                "2\nWEXA: wexa --check lists every invalid line\n");
}

TEST(check, clean_logs_end_with_0_and_logs_it_cannot_open_with_2) {
  const std::string clean_system = "on  126 12 24 08:00:00.00\noff 126 12 24 10:00:00.00\n";
  struct check_case {
    const char* name;
    std::optional<std::string> master;
    std::optional<std::string> system;
    std::string out;
    std::string err;  ///< after the banner; @DIR@ is the log directory
    int exit_code;
  };
  const std::string missing = "\"\nWEXA: No such file or directory\n";
  const check_case cases[] = {
      {"clean", good_run + good_run, clean_system,
       "WEXO.UTG: 2 lines, 0 invalid; SYSUSAGE.UTG: 2 lines, 0 invalid\n", "", 0},
      {"empty and one line", "", "on  126 12 24 08:00:00.00\n",
       "WEXO.UTG: 0 lines, 0 invalid; SYSUSAGE.UTG: 1 line, 0 invalid\n", "", 0},
      {"a long line whose pieces are both records",
       good_run.substr(0, good_run.size() - 1) + std::string(383 - good_run.size() + 1, ' ') +
           good_run,
       clean_system, "WEXO.UTG: 1 line, 0 invalid; SYSUSAGE.UTG: 2 lines, 0 invalid\n", "", 0},
      {"no master log", std::nullopt, clean_system,
       "WEXO.UTG not opened; SYSUSAGE.UTG: 2 lines, 0 invalid\n",
       "WEXO: Couldn't open input file \"@DIR@/WEXO.UTG" + missing, 2},
      // A machine that has logged no power event yet has no system log, and that is no fault:
      // the master log alone gives the exit code.
      {"no system log", good_run, std::nullopt,
       "WEXO.UTG: 1 line, 0 invalid; SYSUSAGE.UTG: not present\n", "", 0},
      {"no system log, and a bad line", good_run + "x\n", std::nullopt,
       "WEXO.UTG:2: bad start reading\nWEXO.UTG: 2 lines, 1 invalid; SYSUSAGE.UTG: not present\n",
       "", 3},
      {"no log at all", std::nullopt, std::nullopt,
       "WEXO.UTG not opened; SYSUSAGE.UTG: not present\n",
       "WEXO: Couldn't open input file \"@DIR@/WEXO.UTG" + missing, 2},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    if (c.master) logs.write("WEXO.UTG", *c.master);
    if (c.system) logs.write("SYSUSAGE.UTG", *c.system);
    const process_result result = run_wexa_in(logs, {"--check"});
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, wexa_banner + with_directory(c.err, logs.path()));
    EXPECT_EQ(result.exit_code, c.exit_code);
  }

  // A directory in the place of either log is refused as the reports refuse it; a system
  // log that is there but cannot be opened is a fault, unlike one that is not there.
  for (const char* log : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
    SCOPED_TRACE(log);
    temp_dir logs;
    const bool master = std::string(log) == "WEXO.UTG";
    logs.write(master ? "SYSUSAGE.UTG" : "WEXO.UTG", master ? clean_system : good_run);
    ASSERT_EQ(mkdir(logs.file(log).c_str(), 0755), 0);
    const process_result directory = run_wexa_in(logs, {"--check"});
    EXPECT_EQ(directory.out, master ? "WEXO.UTG not opened; SYSUSAGE.UTG: 2 lines, 0 invalid\n"
                                    : "WEXO.UTG: 1 line, 0 invalid; SYSUSAGE.UTG not opened\n");
    EXPECT_EQ(directory.err, wexa_banner + "WEXO: Couldn't open input file \"" + logs.file(log) +
                                 "\"\nWEXA: not a regular file\n");
    EXPECT_EQ(directory.exit_code, 2);
  }
}

TEST(check, the_lines_removed_as_the_manual_shows_leave_logs_that_every_report_reads) {
  temp_dir logs;
  logs.write("WEXO.UTG", bad_master_log);
  logs.write("SYSUSAGE.UTG", bad_system_log);
  chmod(logs.file("WEXO.UTG").c_str(), 0600);
  // The line numbers of each log, as sed addresses ("2d;3d;...").
  const process_result found = run_wexa_in(logs, {"--check"});
  std::string master_lines;
  std::string system_lines;
  for (const std::string& line : {std::string("WEXO.UTG:"), std::string("SYSUSAGE.UTG:")}) {
    std::string& lines = line == "WEXO.UTG:" ? master_lines : system_lines;
    for (std::size_t at = found.out.find(line); at != std::string::npos;
         at = found.out.find(line, at + 1)) {
      const char after = found.out[at + line.size()];
      if ((at > 0 && found.out[at - 1] != '\n') || after < '0' || after > '9') continue;
      lines += std::to_string(std::stoul(found.out.substr(at + line.size()))) + "d;";
    }
  }
  ASSERT_EQ(master_lines, "2d;3d;4d;5d;6d;7d;8d;9d;10d;11d;13d;");
  ASSERT_EQ(system_lines, "2d;3d;4d;6d;");

  // The manual's steps: a backup, a new file with the owner and mode of the old, the lines
  // deleted by their numbers in one pass, then the new file in the old one's place.
  process_options options;
  options.working_directory = logs.path();
  for (const auto& [log, lines] : {std::pair<std::string, std::string>{"WEXO.UTG", master_lines},
                                   {"SYSUSAGE.UTG", system_lines}}) {
    const std::string steps = "cp -p " + log + " " + log + ".bak && cp -p " + log + " " + log +
                              ".new && sed '" + lines + "' " + log + ".bak > " + log +
                              ".new && mv " + log + ".new " + log;
    const process_result done = run_process("/bin/sh", {"-c", steps}, options);
    ASSERT_EQ(done.exit_code, 0) << done.err;
  }
  EXPECT_EQ(logs.read("WEXO.UTG.bak"), bad_master_log);
  EXPECT_EQ(logs.read("WEXO.UTG"), good_run + good_run);
  EXPECT_EQ(logs.read("SYSUSAGE.UTG"), "on  126 12 24 08:00:00.00\non  126 12 25 08:00:00.00\r\n");
  struct stat status {};
  ASSERT_EQ(stat(logs.file("WEXO.UTG").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  const process_result clean = run_wexa_in(logs, {"--check"});
  // What is left of the system log is two "on"s, which the check names as a warning only.
  EXPECT_EQ(clean.out,
            "SYSUSAGE.UTG:1: on without off (a crash?)\n"
            "WEXO.UTG: 2 lines, 0 invalid; SYSUSAGE.UTG: 2 lines, 0 invalid, 1 on without off\n");
  EXPECT_EQ(clean.exit_code, 0);
  const process_result reports = run_wexa_in(logs, {"/OT", "/DT", "/OP", "/DP", "/SY"});
  EXPECT_EQ(reports.err, wexa_banner);
  EXPECT_EQ(reports.exit_code, 0);
}

}  // namespace
