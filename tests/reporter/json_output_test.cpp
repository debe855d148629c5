/*
 * Drives json_output through its report calls into a captured file and compares the bytes that
 * arrive with the expected JSON lines. The shared sample gives the plain rows, and awkward_output
 * adds one row with difficult text, which the escaping test and the outside parsers both use.
 * Other tests cover when held rows reach the stream and whether long rows stay whole. On POSIX
 * hosts, Python and jq then read the same lines back, so validity does not rest on the expected
 * strings alone.
 */
#include "reporter/output/json_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporter/export_test_tools.h"

namespace {

// A task run without arguments has "" for them, while the program reports, which have no such
// field, have null. Seconds carry two decimals and shares three, so 400 of 600 seconds is 66.667.
// The text ends with a line feed, as each row does.
const char sample_json[] =
    R"({"report":"OT","date":null,"program":"CALC","arguments":"","runs":1,"seconds":200.00,"share":25.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"OT","date":null,"program":"EDIT","arguments":"REPORT.TXT","runs":2,"seconds":600.00,"share":75.000,"failures":1,"user_seconds":12.34,"system_seconds":0.56,"max_rss_kib":8192}
{"report":"DT","date":"2026-03-05","program":"EDIT","arguments":"REPORT.TXT","runs":1,"seconds":400.00,"share":66.667,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"DT","date":"2026-03-05","program":"CALC","arguments":"","runs":1,"seconds":200.00,"share":33.333,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"DT","date":"2026-03-06","program":"EDIT","arguments":"report.txt","runs":1,"seconds":200.00,"share":100.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"OP","date":null,"program":"CALC","arguments":null,"runs":1,"seconds":200.00,"share":25.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"OP","date":null,"program":"EDIT","arguments":null,"runs":2,"seconds":600.00,"share":75.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"DP","date":"2026-03-05","program":"CALC","arguments":null,"runs":1,"seconds":200.00,"share":33.333,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"DP","date":"2026-03-05","program":"EDIT","arguments":null,"runs":1,"seconds":400.00,"share":66.667,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"DP","date":"2026-03-06","program":"EDIT","arguments":null,"runs":1,"seconds":200.00,"share":100.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"SY","date":"2026-03-05","program":null,"arguments":null,"runs":null,"seconds":30600.00,"share":null,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
{"report":"SY","date":"2026-03-06","program":null,"arguments":null,"runs":null,"seconds":3600.00,"share":null,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
)";

// The sample, and a task whose name and arguments hold every kind of awkward byte.
std::string awkward_output() {
  captured_file file;
  json_output out(file.get());
  drive_sample_reports(out);
  out.report_start(report_kind::overall_tasks);
  out.entry(report_kind::overall_tasks,
            {awkward_name(), awkward_arguments(), 1, hundredths{50}, 100.0, {}});
  // The end of the block puts the row into the stream; `out` still exists when the text is read on
  // the next line, so its destructor could not do so in time.
  out.overall_end(report_kind::overall_tasks, hundredths{50}, true, sample_day_1(), sample_day_1());
  return file.text();
}

TEST(json_output, writes_one_object_per_row_with_null_for_missing_fields) {
  captured_file file;
  json_output out(file.get());
  drive_sample_reports(out);
  EXPECT_EQ(file.text(), sample_json);
}

TEST(json_output, writes_awkward_names_as_valid_utf8_with_controls_escaped) {
  const std::string text = awkward_output();
  // sizeof counts the terminating zero, so one less skips exactly the sample's rows. In the new
  // row, U+0085 is escaped although JSON does not demand it, the bytes ef bf bd are the
  // replacement character U+FFFD, and the two bytes of the accented letter stand as they are.
  EXPECT_EQ(text.substr(sizeof sample_json - 1),
            "{\"report\":\"OT\",\"date\":null,\"program\":\"we,ird \\\"name\\\"\","
            "\"arguments\":\"a\\nb\\r\\u001b[31m \xef\xbf\xbd \\u0085 caf\xc3\xa9 <&>'\","
            "\"runs\":1,\"seconds\":0.50,\"share\":100.000,\"failures\":null,\"user_seconds\":null,"
            "\"system_seconds\":null,\"max_rss_kib\":null}\n");
}

TEST(json_output, an_empty_run_writes_nothing) {
  captured_file file;
  json_output out(file.get());
  out.report_start(report_kind::system_usage);
  // With false as its first argument the call has no last day to report, so no row is due; the
  // "system_end" case below passes true and gets one.
  out.system_end(false, 0, hundredths{}, hundredths{});
  out.finish();
  EXPECT_EQ(file.text(), "");
}

// The null argument string becomes null in the row, 200 hundredths become 2.00, and the empty last
// member gives null for failures, both times and memory.
report_entry calc_entry() { return {"CALC", nullptr, 1, hundredths{200}, 100.0, {}}; }

// The rows of a block are held and written together; each way a block ends writes them.
TEST(json_output, the_rows_of_a_block_stand_in_the_stream_once_it_ends) {
  const char overall_row[] =
      R"({"report":"OP","date":null,"program":"CALC","arguments":null,"runs":1,"seconds":2.00,"share":100.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
)";
  const char day_row[] =
      R"({"report":"DP","date":"2026-03-05","program":"CALC","arguments":null,"runs":1,"seconds":2.00,"share":100.000,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
)";
  const char system_row[] =
      R"({"report":"SY","date":"2026-03-05","program":null,"arguments":null,"runs":null,"seconds":2.00,"share":null,"failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null}
)";
  // Each case pairs the call that ends a block with the one row it must leave; the lambdas capture
  // nothing, so they convert to plain function pointers.
  const struct {
    const char* end;
    void (*write)(json_output&);
    const char* text;
  } cases[] = {
      {"overall_end",
       [](json_output& out) {
         out.entry(report_kind::overall_programs, calc_entry());
         out.overall_end(report_kind::overall_programs, hundredths{200}, true, sample_day_1(),
                         sample_day_1());
       },
       overall_row},
      {"day_end",
       [](json_output& out) {
         out.day_start(report_kind::daily_programs, sample_day_1());
         out.entry(report_kind::daily_programs, calc_entry());
         out.day_end(report_kind::daily_programs, sample_day_1(), hundredths{200});
       },
       day_row},
      {"system_day", [](json_output& out) { out.system_day(sample_day_1(), hundredths{200}); },
       system_row},
      {"system_end",
       [](json_output& out) {
         // No system_day comes before this call, so the row for the last day must come from
         // system_end itself.
         out.system_end(true, sample_day_1(), hundredths{200}, hundredths{200});
       },
       system_row},
  };
  for (const auto& c : cases) {
    captured_file file;
    json_output out(file.get());
    c.write(out);
    // `out` is still alive here, so the row must have been written by the ending call and not by
    // the destructor.
    EXPECT_EQ(file.text(), c.text) << c.end;
  }
  // An output let go before its block ends, as when a report stops at an invalid line.
  captured_file file;
  {
    // The inner scope destroys the output before the text is read, while the file it writes to
    // lives on. No overall_end is called, yet the row must come out complete.
    json_output out(file.get());
    out.entry(report_kind::overall_programs, calc_entry());
  }
  EXPECT_EQ(file.text(), overall_row);
}

// Rows beyond the room the output holds, and one row larger than all of it, come out whole
// and in order.
TEST(json_output, rows_longer_than_its_room_come_out_whole_and_in_order) {
  const std::string long_arguments(100000, 'x');
  // The quote stands at the very end, so escaping must still work after 100000 plain characters.
  const std::string last_arguments = long_arguments + "\"";
  // Arguments are put in as given, without escaping, so a caller must pass them in their JSON
  // form.
  const auto row_text = [](int index, const std::string& arguments) {
    return R"({"report":"OT","date":null,"program":"P)" + std::to_string(index) +
           R"(","arguments":")" + arguments + R"(","runs":1,"seconds":0.01,"share":0.500,)" +
           R"("failures":null,"user_seconds":null,"system_seconds":null,"max_rss_kib":null})" +
           "\n";
  };
  captured_file file;
  json_output out(file.get());
  std::string expected;
  std::vector<std::string> names;
  // Entries take pointers into these strings, so all names are built before the first row and the
  // vector does not grow while they are in use.
  for (int index = 0; index < 1000; ++index) names.push_back("P" + std::to_string(index));
  // Each row takes about 175 bytes, so the thousand rows come to some 175000 bytes before the long
  // one.
  for (int index = 0; index < 1000; ++index) {
    out.entry(report_kind::overall_tasks, {names[index].c_str(), "-v", 1, hundredths{1}, 0.5, {}});
    expected += row_text(index, "-v");
  }
  out.entry(report_kind::overall_tasks,
            {names[0].c_str(), last_arguments.c_str(), 1, hundredths{1}, 0.5, {}});
  // The quote written above is expected as a backslash and a quote.
  expected += row_text(0, long_arguments + "\\\"");
  out.overall_end(report_kind::overall_tasks, hundredths{1001}, true, 0, 0);
  EXPECT_EQ(file.text(), expected);
}

#ifndef _WIN32
// The tools that read the output back run on POSIX hosts only.

// Python's strict parser reads every line as one object with the keys in order, and the
// awkward strings as the characters they hold.
TEST(json_output, python_parses_every_line_to_the_values_written) {
  if (!tool_available(python_path)) GTEST_SKIP() << "python3 is not installed";
  const temp_dir dir;
  const std::string lines = dir.write("reports.jsonl", awkward_output());
  // Decoding fails on invalid UTF-8, and a failed assertion ends the script with a nonzero exit
  // code. The piece after the last line feed is empty and is dropped. After the loop `row` is
  // still the last line, the awkward one, whose fields are printed.
  const std::string script = dir.write("check.py", R"(import json, sys
keys = ["report", "date", "program", "arguments", "runs", "seconds", "share", "failures",
        "user_seconds", "system_seconds", "max_rss_kib"]
total = 0.0
with open(sys.argv[1], "rb") as f:
    raw = f.read()
for line in raw.decode("utf-8").split("\n")[:-1]:
    row = json.loads(line)
    assert list(row) == keys, list(row)
    total += row["seconds"]
print(round(total, 2))
print(json.dumps([row["program"], row["arguments"], row["runs"], row["share"]]))
)");
  const process_result result = run_process(python_path, {script, lines});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "37400.5\n"
            "[\"we,ird \\\"name\\\"\", \"a\\nb\\r\\u001b[31m \\ufffd \\u0085 caf\\u00e9 <&>'\", "
            "1, 100.0]\n");
  EXPECT_EQ(result.err, "");
}

TEST(json_output, jq_reads_the_rows_and_sums_each_report) {
  if (!tool_available(jq_path)) GTEST_SKIP() << "jq is not installed";
  const temp_dir dir;
  const std::string lines = dir.write("reports.jsonl", awkward_output());
  // -s gathers the lines into one array and -c prints the result on one line. group_by sorts by
  // its key, so the reports come in alphabetical order and not in the order written.
  const process_result result = run_process(
      jq_path,
      {"-s", "-c", "group_by(.report) | map([.[0].report, (map(.seconds) | add)])", lines});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "[[\"DP\",800],[\"DT\",800],[\"OP\",800],[\"OT\",800.5],[\"SY\",34200]]\n");
  EXPECT_EQ(result.err, "");
}

#endif

}  // namespace
