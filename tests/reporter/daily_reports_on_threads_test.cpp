#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reporter/count/table_builds.h"
#include "reporter/count/tables.h"
#include "reporter/export_test_tools.h"
#include "reporter/log_checks.h"
#include "reporter/output/text_output.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/reading_settings.h"
#include "reporter/report/reports.h"
#include "support/temp_dir.h"

// The daily reports of a log read on several threads, in chunks of about a line up to the
// usual size, are the reports of the log read on one thread: the same text, and the same
// failure after the same blocks, wherever the days begin and end among the chunks.

namespace {

const reading_settings one_thread = on_threads(1, std::size_t{1} << 17);

// Chunks of about a line, of a few lines, of several days, and as the reporter reads.
const reading_settings threaded[] = {on_threads(2, 64),   on_threads(3, 97),
                                     on_threads(4, 300),  on_threads(8, 1000),
                                     on_threads(8, 8192), on_threads(5, std::size_t{1} << 17)};

struct report_result {
  std::string text;
  std::pair<std::string, int> failure;
};

enum class daily { tasks, programs };

// One daily report of the log, its text written to a file. `programs`, when given, is the
// program table the program report starts from.
report_result daily_report(daily which, const std::string& path, const reading_settings& settings,
                           const report_period& period = {}, program_table* programs = nullptr) {
  captured_file file;
  report_result result;
  {
    text_output out(file.get());
    master_log_reader log(path, settings);
    log.select(period);
    const auto tasks = std::make_unique<task_table>();
    const auto own_programs = std::make_unique<program_table>();
    result.failure = fatal_of([&] {
      if (which == daily::tasks) {
        report_daily_tasks(log, *tasks, out);
      } else {
        report_daily_programs(log, programs != nullptr ? *programs : *own_programs, out);
      }
    });
  }
  result.text = file.text();
  return result;
}

// Expects the report on every threaded setting to be the report on one thread; gives that.
report_result same_on_threads(daily which, const std::string& path,
                              const report_period& period = {}) {
  const report_result alone = daily_report(which, path, one_thread, period);
  for (const reading_settings& settings : threaded) {
    SCOPED_TRACE(std::to_string(settings.threads) + " threads, chunks of " +
                 std::to_string(settings.chunk_size));
    const report_result counted = daily_report(which, path, settings, period);
    EXPECT_EQ(counted.failure, alone.failure);
    EXPECT_EQ(counted.text, alone.text);
  }
  return alone;
}

// A run on the `day`th date from 1 January 1988 (28 days a month), with the line end given.
std::string run_on(int day, int minute, const std::string& name, const std::string& arguments,
                   const char* line_end = "\n") {
  const int year = 88 + day / 336;
  const int month = day / 28 % 12 + 1;
  const int day_of_month = day % 28 + 1;
  char line[512];
  std::snprintf(
      line, sizeof line,
      "%d %02d %02d %02d:%02d:00.00 %d %02d %02d %02d:%02d:30.00 | %d.%02d {[%s]} {[%s]}%s", year,
      month, day_of_month, 8 + minute / 60 % 12, minute % 60, year, month, day_of_month,
      8 + minute / 60 % 12, minute % 60, minute * 37 % 5000, minute % 100, name.c_str(),
      arguments.c_str(), line_end);
  return line;
}

// Days of 1 to 23 runs of a few programs (names in two cases, one longer than the 15
// characters a table keeps), CR LF on some lines, a day of 2500 runs in the middle, and a
// date that comes back long after other days; as lines, so that tests can put others
// between.
std::vector<std::string> sample_lines() {
  const char* const names[] = {"edit", "EDIT", "cc", "make", "a-program-name-too-long", "vi"};
  const char* const arguments[] = {"", "main.c", "-O2 \"x y\"", "all,install", "a long argument"};
  std::vector<std::string> lines;
  int minute = 0;
  for (int day = 0; day < 240; ++day) {
    const int runs = day == 120 ? 2500 : 1 + day * 7 % 23;
    const int date = day == 200 ? 30 : day;
    for (int i = 0; i < runs; ++i, ++minute) {
      lines.push_back(run_on(date, minute, names[(day + i) % 6], arguments[(day * 3 + i) % 5],
                             i % 5 == 4 ? "\r\n" : "\n"));
    }
  }
  return lines;
}

// The sample with a run of each day given logged late, after the first run that follows the
// day's runs, as a run that goes on past midnight is.
std::vector<std::string> sample_with_late_runs(const std::vector<int>& late_days) {
  std::vector<std::string> lines = sample_lines();
  for (const int day : late_days) {
    const std::string date = run_on(day, 0, "", "").substr(0, 9);
    auto at = lines.end();
    while (at != lines.begin() && std::prev(at)->compare(0, 9, date) != 0) --at;
    if (at != lines.end()) ++at;
    lines.insert(at, run_on(day, 1439, "late", "job"));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The daily program report of a log that grew from `lines` to `grown` after its program
// table was built, so that the table lacks the programs logged later; expects every threaded
// setting to give the report on one thread, and gives that.
report_result grown_log_same_on_threads(const temp_dir& directory, const std::string& path,
                                        const std::vector<std::string>& lines,
                                        const std::vector<std::string>& grown) {
  const auto outcome_on = [&](const reading_settings& settings) {
    directory.write("WEXO.UTG", joined(lines));
    const auto programs = std::make_unique<program_table>();
    master_log_reader log(path, settings);
    build_program_table(log, *programs);
    directory.write("WEXO.UTG", joined(grown));
    return daily_report(daily::programs, path, settings, {}, programs.get());
  };
  const report_result alone = outcome_on(one_thread);
  for (const reading_settings& settings : threaded) {
    SCOPED_TRACE(std::to_string(settings.threads) + " threads, chunks of " +
                 std::to_string(settings.chunk_size));
    const report_result counted = outcome_on(settings);
    EXPECT_EQ(counted.failure, alone.failure);
    EXPECT_EQ(counted.text, alone.text);
  }
  return alone;
}

TEST(daily_reports_on_threads, every_day_block_is_the_block_of_one_thread) {
  const temp_dir directory;
  const std::string path = directory.write("WEXO.UTG", joined(sample_lines()));
  for (const daily which : {daily::tasks, daily::programs}) {
    const report_result alone = same_on_threads(which, path);
    EXPECT_EQ(alone.failure.second, 0) << alone.failure.first;
    EXPECT_NE(alone.text.find("For 3 May 1988:"), std::string::npos);
  }
  // A period that begins and ends inside the log: the days outside it are read, not counted.
  const report_period period{civil_date{1988, 2, 3}, civil_date{1988, 8, 20}};
  for (const daily which : {daily::tasks, daily::programs}) {
    const report_result alone = same_on_threads(which, path, period);
    EXPECT_EQ(alone.text.find("For 2 February 1988:"), std::string::npos);
    EXPECT_NE(alone.text.find("For 3 February 1988:"), std::string::npos);
  }
}

// The blocks before an invalid line are written, the day it falls in is not, wherever the
// line lies: first, in a day, first of a day, in the long day, last.
TEST(daily_reports_on_threads, an_invalid_line_ends_the_pass_after_the_same_blocks) {
  const std::vector<std::string> lines = sample_lines();
  const temp_dir directory;
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{1200}, std::size_t{1301},
                               std::size_t{2900}, lines.size()}) {
    SCOPED_TRACE("invalid line after " + std::to_string(at) + " records");
    std::vector<std::string> damaged = lines;
    damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), "88 01 04 junk\n");
    const std::string path = directory.write("WEXO.UTG", joined(damaged));
    for (const daily which : {daily::tasks, daily::programs}) {
      const report_result alone = same_on_threads(which, path);
      EXPECT_EQ(alone.failure.second, wexa_exit::invalid_data);
      EXPECT_NE(alone.failure.first.find("around line " + std::to_string(at + 1) + "\n"),
                std::string::npos)
          << alone.failure.first;
    }
  }
}

// A day of 8193 tasks fills the task table: Out of Memory after the days before it, also
// when a later line is invalid; an invalid line before that day comes first.
TEST(daily_reports_on_threads, a_day_past_the_task_limit_ends_the_pass_where_one_thread_ends_it) {
  std::vector<std::string> lines = sample_lines();
  std::vector<std::string> full_day;
  for (int i = 0; i < 8193; ++i)
    full_day.push_back(run_on(300, i % 500, "task", std::to_string(i)));
  lines.insert(lines.begin() + 2000, full_day.begin(), full_day.end());
  const temp_dir directory;

  const std::string path = directory.write("WEXO.UTG", joined(lines) + "junk\n");
  const report_result too_many = same_on_threads(daily::tasks, path);
  EXPECT_EQ(too_many.failure,
            (std::pair<std::string, int>{"WEXA: Out of Memory\n", wexa_exit::out_of_memory}));
  EXPECT_NE(too_many.text.find("For 3 May 1988:"), std::string::npos);

  lines.insert(lines.begin() + 1990, "junk\n");
  const report_result invalid_first =
      same_on_threads(daily::tasks, directory.write("WEXO.UTG", joined(lines)));
  EXPECT_EQ(invalid_first.failure.second, wexa_exit::invalid_data);
}

// Days of tasks with long arguments make more text per run than the sample: once the pass
// has seen it, its jobs hold fewer runs, and a day of 3000 such tasks makes more text than a
// room keeps. The blocks, and an invalid line's failure after them, are those of one thread.
TEST(daily_reports_on_threads, days_of_long_rows_are_the_blocks_of_one_thread) {
  const std::string long_argument(100, 'x');
  std::vector<std::string> lines;
  for (int day = 0; day < 150; ++day) {
    const int runs = day == 60 ? 3000 : 10 + day % 30;
    for (int i = 0; i < runs; ++i) {
      lines.push_back(run_on(day, i % 700, "wide", std::to_string(i) + long_argument));
    }
  }
  const temp_dir directory;
  for (const bool invalid_at_end : {false, true}) {
    SCOPED_TRACE(invalid_at_end ? "with an invalid line at the end" : "to the end");
    const std::string path =
        directory.write("WEXO.UTG", joined(lines) + (invalid_at_end ? "junk\n" : ""));
    const report_result alone = same_on_threads(daily::tasks, path);
    EXPECT_EQ(alone.failure.second, invalid_at_end ? wexa_exit::invalid_data : 0);
    EXPECT_GT(alone.text.size(), std::size_t{1} << 20);
    EXPECT_NE(alone.text.find("For 9 June 1988:"), std::string::npos);
  }
}

// A program that the log gains between the table's build and the daily pass takes its
// sorted place in every day it ran on, and the pass reads on to the same end.
TEST(daily_reports_on_threads, a_program_the_log_gains_after_the_build_is_counted_in_its_place) {
  const std::vector<std::string> lines = sample_lines();
  const temp_dir directory;
  const std::string path = directory.write("WEXO.UTG", joined(lines));
  for (const bool invalid_later : {false, true}) {
    SCOPED_TRACE(invalid_later ? "with an invalid line later" : "to the end");
    std::vector<std::string> grown = lines;
    grown.push_back(run_on(250, 10, "AAA", "new"));
    grown.push_back(run_on(250, 11, "edit", ""));
    for (int i = 0; i < 300; ++i)
      grown.push_back(run_on(251 + i / 20, i, i % 7 ? "cc" : "AAA", ""));
    if (invalid_later) grown.push_back("junk\n");

    const report_result alone = grown_log_same_on_threads(directory, path, lines, grown);
    EXPECT_NE(alone.text.find("\tAAA      was run 1 time"), std::string::npos);
  }
}

// A run logged after the next day's first run counts in its own date's block, on every
// setting: wherever it lies (early, before, in and after the long day, and before a date that
// came back from long before), with an invalid line just before or after it, and with a
// program that the log gained after the table's build.
TEST(days_on_threads, a_run_logged_after_the_next_days_runs_counts_in_its_date) {
  const temp_dir directory;
  for (const std::vector<int>& late_days :
       {std::vector<int>{3}, std::vector<int>{119}, std::vector<int>{120, 150}}) {
    SCOPED_TRACE("late runs of " + testing::PrintToString(late_days));
    const std::string path = directory.write("WEXO.UTG", joined(sample_with_late_runs(late_days)));
    for (const daily which : {daily::tasks, daily::programs}) {
      const report_result alone = same_on_threads(which, path);
      EXPECT_EQ(alone.failure.second, 0) << alone.failure.first;
      for (const char* const heading :
           {"For 4 January 1988:", "For 8 May 1988:", "For 9 May 1988:", "For 11 June 1988:"}) {
        const std::size_t first = alone.text.find(heading);
        EXPECT_NE(first, std::string::npos) << heading;
        EXPECT_EQ(alone.text.find(heading, first + 1), std::string::npos) << heading;
      }
    }
  }

  // After the date that came back from long before, the late run's date starts anew.
  const std::vector<std::string> lines = sample_with_late_runs({120, 150, 199});
  const std::string path = directory.write("WEXO.UTG", joined(lines));
  for (const daily which : {daily::tasks, daily::programs}) {
    const report_result alone = same_on_threads(which, path);
    const std::size_t first = alone.text.find("For 4 Augst 1988:");
    EXPECT_NE(alone.text.find("For 4 Augst 1988:", first + 1), std::string::npos);
  }

  for (std::size_t late = 0; late < lines.size(); ++late) {
    if (lines[late].find("{[late]}") == std::string::npos) continue;
    for (const std::size_t at : {late, late + 1}) {
      SCOPED_TRACE("invalid line after " + std::to_string(at) + " records");
      std::vector<std::string> damaged = lines;
      damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), "88 01 04 junk\n");
      const std::string damaged_path = directory.write("WEXO.UTG", joined(damaged));
      for (const daily which : {daily::tasks, daily::programs}) {
        const report_result alone = same_on_threads(which, damaged_path);
        EXPECT_EQ(alone.failure.second, wexa_exit::invalid_data);
      }
    }
  }

  std::vector<std::string> grown = lines;
  for (int i = 0; i < 40; ++i) grown.push_back(run_on(260 + i / 10, i, i % 3 ? "cc" : "AAA", ""));
  grown.push_back(run_on(261, 1439, "AAA", "late"));
  const report_result alone = grown_log_same_on_threads(directory, path, lines, grown);
  EXPECT_NE(alone.text.find("\tAAA      was run 4 times"), std::string::npos);
}

}  // namespace
