#pragma once

// Helpers of the tests of the CSV, JSON, HTML and record outputs: a captured FILE*, the
// reports of a small sample run, and SQLite loading CSV text (the tools run on POSIX hosts only).

#include <cstdint>
#include <cstdio>
#include <string>

#include "reporter/count/calendar.h"
#include "reporter/report/report_output.h"

#ifndef _WIN32
#include "support/process_runner.h"
#include "support/tools.h"
#endif

/// A temporary file that an output writes to, and the text written so far.
class captured_file {
 public:
  captured_file() : file_(std::tmpfile()) {}
  ~captured_file() {
    if (file_ != nullptr) std::fclose(file_);
  }
  captured_file(const captured_file&) = delete;
  captured_file& operator=(const captured_file&) = delete;

  std::FILE* get() const { return file_; }

  std::string text() const {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, count);
    std::fseek(file_, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* file_;
};

/// A time of whole seconds.
inline hundredths whole_seconds(std::int64_t seconds) { return hundredths{seconds * 100}; }

/// 5 March 2026 and the day after, as day numbers.
inline std::uint32_t sample_day_1() { return day_number(3, 5, 126); }
inline std::uint32_t sample_day_2() { return day_number(3, 6, 126); }

/// Calls an output as the five reports do for a master log of three runs on two days (EDIT
/// REPORT.TXT 400 s on the first, CALC 200 s on the first, EDIT report.txt 200 s on the
/// second) and a system log of 8:30 on the first day and 1:00 on the second. The overall
/// EDIT REPORT.TXT row carries run costs: 1 failure, 12.34 s user, 0.56 s system, 8192 KiB.
inline void drive_sample_reports(report_output& out) {
  run_costs edit_costs;
  edit_costs.failures = 1;
  edit_costs.user_hundredths = 1234;
  edit_costs.system_hundredths = 56;
  edit_costs.max_rss_kib = 8192;
  edit_costs.failures_known = edit_costs.user_known = edit_costs.system_known =
      edit_costs.rss_known = true;
  const std::uint32_t day_1 = sample_day_1();
  const std::uint32_t day_2 = sample_day_2();
  out.report_start(report_kind::overall_tasks);
  out.entry(report_kind::overall_tasks, {"CALC", "", 1, whole_seconds(200), 25.0, {}});
  out.entry(report_kind::overall_tasks,
            {"EDIT", "REPORT.TXT", 2, whole_seconds(600), 75.0, edit_costs});
  out.overall_end(report_kind::overall_tasks, whole_seconds(800), true, day_1, day_2);

  out.report_start(report_kind::daily_tasks);
  out.day_start(report_kind::daily_tasks, day_1);
  out.entry(report_kind::daily_tasks,
            {"EDIT", "REPORT.TXT", 1, whole_seconds(400), 400.0 * 100.0 / 600.0, {}});
  out.entry(report_kind::daily_tasks,
            {"CALC", "", 1, whole_seconds(200), 200.0 * 100.0 / 600.0, {}});
  out.day_end(report_kind::daily_tasks, day_1, whole_seconds(600));
  out.day_start(report_kind::daily_tasks, day_2);
  out.entry(report_kind::daily_tasks, {"EDIT", "report.txt", 1, whole_seconds(200), 100.0, {}});
  out.day_end(report_kind::daily_tasks, day_2, whole_seconds(200));
  out.report_end(report_kind::daily_tasks);

  out.report_start(report_kind::overall_programs);
  out.entry(report_kind::overall_programs, {"CALC", nullptr, 1, whole_seconds(200), 25.0, {}});
  out.entry(report_kind::overall_programs, {"EDIT", nullptr, 2, whole_seconds(600), 75.0, {}});
  out.overall_end(report_kind::overall_programs, whole_seconds(800), true, day_1, day_2);

  out.report_start(report_kind::daily_programs);
  out.day_start(report_kind::daily_programs, day_1);
  out.entry(report_kind::daily_programs,
            {"CALC", nullptr, 1, whole_seconds(200), 200.0 * 100.0 / 600.0, {}});
  out.entry(report_kind::daily_programs,
            {"EDIT", nullptr, 1, whole_seconds(400), 400.0 * 100.0 / 600.0, {}});
  out.day_end(report_kind::daily_programs, day_1, whole_seconds(600));
  out.day_start(report_kind::daily_programs, day_2);
  out.entry(report_kind::daily_programs, {"EDIT", nullptr, 1, whole_seconds(200), 100.0, {}});
  out.day_end(report_kind::daily_programs, day_2, whole_seconds(200));
  out.report_end(report_kind::daily_programs);

  out.report_start(report_kind::system_usage);
  out.system_day(day_1, whole_seconds(30600));
  out.system_end(true, day_2, whole_seconds(3600), whole_seconds(34200));
  out.finish();
}

/// A program name and an argument string that no format may lose a byte of: a comma,
/// quotes, line ends, an escape sequence, a byte that is no UTF-8, a C1 control, accents.
inline const char* awkward_name() { return "we,ird \"name\""; }
inline const char* awkward_arguments() { return "a\nb\r\x1b[31m \xff \xc2\x85 caf\xc3\xa9 <&>'"; }

#ifndef _WIN32
/// Loads the CSV text into an SQLite table of the name given and runs the queries on it.
inline process_result sqlite_on_csv(const std::string& csv, const std::string& table,
                                    const std::string& queries) {
  const temp_dir dir;
  const std::string csv_path = dir.write(table + ".csv", csv);
  process_options options;
  options.input = ".import --csv " + csv_path + " " + table + "\n" + queries;
  return run_process(sqlite_path, {"-batch", ":memory:"}, options);
}
#endif
