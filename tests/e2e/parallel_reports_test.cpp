#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// The reports of a log read on several threads in many chunks are the reports of the log
// read on one thread, byte for byte, with the same messages and exit codes: where a table
// fills up, where a line is invalid, and in what was printed before.

namespace {

using environment = std::map<std::string, std::optional<std::string>>;

// One thread; several threads with chunks that cut the log often; and a few threads with
// chunks of a few lines each.
const environment one_thread = {{"WEXA_THREADS", "1"}};
const environment thread_settings[] = {
    {{"WEXA_THREADS", "8"}, {"WEXA_TEST_CHUNK_BYTES", "4096"}},
    {{"WEXA_THREADS", "3"}, {"WEXA_TEST_CHUNK_BYTES", "97"}},
};

std::string run_on(const char* date, const std::string& name, const std::string& arguments,
                   const char* line_end = "\n") {
  std::string line = run_record(std::string(date) + " 09:00:00.00",
                                std::string(date) + " 09:30:00.00", "60.00", name, arguments);
  line.pop_back();
  return line + line_end;
}

// Runs the reports on one thread and on several, expects the same of each, and gives the
// result.
process_result same_reports(const std::string& log, const std::vector<std::string>& arguments,
                            const std::optional<std::string>& system_log =
                                "on  88 01 04 08:00:00.00\noff 88 01 04 17:00:00.00\n") {
  temp_dir logs;
  logs.write("WEXO.UTG", log);
  if (system_log) logs.write("SYSUSAGE.UTG", *system_log);
  const process_result single = run_wexa_in(logs, arguments, one_thread);
  for (const environment& settings : thread_settings) {
    SCOPED_TRACE(settings.at("WEXA_THREADS").value_or("") + " threads");
    const process_result threaded = run_wexa_in(logs, arguments, settings);
    EXPECT_EQ(threaded.out, single.out);
    EXPECT_EQ(threaded.err, single.err);
    EXPECT_EQ(threaded.exit_code, single.exit_code);
  }
  EXPECT_EQ(logs.read("WEXO.UTG"), log) << "the reporter changed the log";
  return single;
}

const std::vector<std::string> every_report = {"/OT", "/DT", "/OP", "/DP", "/SY"};

TEST(parallel_reports, long_lines_and_line_ends_across_chunks_give_the_same_reports) {
  std::string log;
  for (int i = 0; i < 300; ++i) {
    const char* const dates[] = {"88 01 04", "88 01 05", "126 12 24"};
    std::string arguments(static_cast<std::size_t>(i * 7 % 310), static_cast<char>('a' + i % 26));
    log += run_on(dates[i / 100], i % 2 ? "EDIT" : "edit", arguments, i % 3 ? "\r\n" : "\n");
  }
  const process_result valid =
      same_reports(log + run_on("88 01 06", "c", "last", ""), every_report);
  EXPECT_EQ(valid.exit_code, 0) << valid.err;
  // The rest of a line longer than 383 characters is a line of its own, and no record.
  const process_result long_line =
      same_reports(log + run_on("88 01 06", "c", std::string(400, 'x')) + log, every_report);
  EXPECT_EQ(long_line.exit_code, 3);
  EXPECT_NE(long_line.err.find("around line 302\nWEXA: wexa --check lists every invalid line\n"),
            std::string::npos)
      << long_line.err;
}

// The daily reports print each day before they read on, so what stands printed when the
// invalid line is met is the same too.
TEST(parallel_reports, an_invalid_line_in_any_chunk_ends_with_the_same_output) {
  std::vector<std::string> lines;
  for (int day = 1; day <= 20; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "88 02 %02d", day);
    for (int i = 0; i < 40; ++i) {
      lines.push_back(run_on(date, "p" + std::to_string(i % 7), "a" + std::to_string(i % 3)));
    }
  }
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{400}, lines.size()}) {
    SCOPED_TRACE("invalid line after " + std::to_string(at) + " records");
    std::string log;
    for (std::size_t i = 0; i < lines.size(); ++i) log += (i == at ? "\n" : "") + lines[i];
    if (at == lines.size()) log += "junk\n";
    for (const char* report : {"/DT", "/DP", "/OT"}) {
      const process_result result = same_reports(log, {report});
      EXPECT_EQ(result.exit_code, 3);
      EXPECT_NE(result.err.find("around line " + std::to_string(at + 1) + "\n"), std::string::npos)
          << result.err;
    }
  }
}

// 8193 tasks fill the task table in the log's last chunks: Out of Memory, as on one thread.
// In the daily report the day before is printed first.
TEST(parallel_reports, the_task_limit_crossed_in_a_late_chunk_ends_alike) {
  // Nine tasks on the first day, then `count` more on the second.
  const auto log_of = [](int count) {
    std::string log;
    for (int i = 0; i < 200; ++i) log += run_on("88 01 04", "early", std::to_string(i % 9));
    for (int i = 0; i < count; ++i) {
      char arguments[16];
      std::snprintf(arguments, sizeof arguments, "%010d", i);
      log += run_on("88 01 05", "task", arguments);
    }
    return log;
  };
  const std::string too_many = log_of(8193);
  for (const char* report : {"/OT", "/DT"}) {
    const process_result result = same_reports(too_many, {report});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, wexa_banner + "WEXA: Out of Memory\n");
  }
  EXPECT_NE(same_reports(too_many, {"/DT"}).out.find("For 4 January 1988"), std::string::npos);
  EXPECT_EQ(same_reports(log_of(8192 - 9), {"/OT"}).exit_code, 0);
}

// 4097 programs: the program table filled alongside the task report's is given up, and the
// program report's own pass ends with Out of Memory after the task report is printed; so too
// when runs of programs the table holds come after the one that did not fit.
TEST(parallel_reports, the_program_limit_crossed_in_a_late_chunk_ends_alike) {
  std::string log;
  for (int i = 0; i < 4097; ++i) log += run_on("88 01 04", "prog" + std::to_string(i), "");
  std::string with_held_after = log;
  for (int i = 0; i < 300; ++i)
    with_held_after += run_on("88 01 04", "prog" + std::to_string(i), "");
  for (const std::string* text : {&log, &with_held_after}) {
    const process_result result = same_reports(*text, {"/OT", "/OP"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, wexa_banner + "WEXA: Out of Memory\n");
    EXPECT_NE(result.out.find("Total task usage:"), std::string::npos);
  }
}

// The system report runs beside the others where there are threads, and comes out in its
// place: after them, its failure after their text, and not at all when they fail first.
TEST(parallel_reports, the_system_report_comes_in_its_place_and_fails_there) {
  std::string log;
  for (int i = 0; i < 200; ++i) log += run_on(i < 100 ? "88 01 04" : "88 01 05", "edit", "a");
  std::string system_log;
  for (int day = 1; day <= 28; ++day) {
    char lines[80];
    std::snprintf(lines, sizeof lines, "on  88 02 %02d 08:00:00.00\noff 88 02 %02d 17:30:00.00\n",
                  day, day);
    system_log += lines;
  }
  const process_result valid = same_reports(log, every_report, system_log);
  EXPECT_EQ(valid.exit_code, 0) << valid.err;
  EXPECT_NE(valid.out.find("Daily program usage:"), std::string::npos);
  EXPECT_LT(valid.out.find("Daily program usage:"), valid.out.find("System Usage Totals:"));

  const process_result invalid_system =
      same_reports(log, every_report, system_log + "on  junk\n" + system_log);
  EXPECT_EQ(invalid_system.exit_code, 3);
  EXPECT_NE(invalid_system.err.find("SYSUSAGE.UTG"), std::string::npos) << invalid_system.err;
  EXPECT_NE(invalid_system.out.find("System usage on 27 February 1988 was"), std::string::npos);

  const process_result missing_system = same_reports(log, every_report, std::nullopt);
  EXPECT_EQ(missing_system.exit_code, 2);
  EXPECT_NE(missing_system.out.find("Daily program usage:"), std::string::npos);

  const process_result invalid_master =
      same_reports(log + "junk\n", every_report, system_log + "on  junk\n");
  EXPECT_EQ(invalid_master.exit_code, 3);
  EXPECT_NE(invalid_master.err.find("WEXO.UTG"), std::string::npos) << invalid_master.err;
  EXPECT_EQ(invalid_master.out.find("System Usage"), std::string::npos);
}

// A long system report made beside the others waits for its place partly in a temporary
// file, in pieces; in every format it comes out as on one thread, and so does its failure
// after the pieces.
TEST(parallel_reports, a_long_system_report_comes_out_whole_from_its_pieces) {
  std::string log;
  for (int i = 0; i < 200; ++i) log += run_on("88 01 04", "edit", "a");
  // One interval a day for 8000 days from 1 January 1960: in every format its text is beyond
  // the 64 KiB that wait in memory.
  std::string system_log;
  for (long day = 0; day < 8000; ++day) {
    const long year = 60 + day / 336;
    const long month = 1 + day / 28 % 12;
    const long date = 1 + day % 28;
    char lines[80];
    std::snprintf(lines, sizeof lines,
                  "on  %02ld %02ld %02ld 08:00:00.00\noff %02ld %02ld %02ld 17:30:00.00\n", year,
                  month, date, year, month, date);
    system_log += lines;
  }
  for (const char* format : {"--format=text", "--format=csv", "--format=json", "--format=html"}) {
    SCOPED_TRACE(format);
    const process_result valid = same_reports(log, {"/OP", "/SY", format}, system_log);
    EXPECT_EQ(valid.exit_code, 0) << valid.err;
    EXPECT_GT(valid.out.size(), std::size_t{1} << 16);
    const process_result invalid =
        same_reports(log, {"/OP", "/SY", format}, system_log + "on  junk\n");
    EXPECT_EQ(invalid.exit_code, 3);
  }
}

}  // namespace
