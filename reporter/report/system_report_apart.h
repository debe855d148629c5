#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "reporter/read/period.h"
#include "reporter/read/system_log_reader.h"
#include "reporter/report/made_apart_spill.h"
#include "reporter/report/report_output.h"

/// The system report made on a thread of its own while the master log's reports run: it
/// reads a log of its own, and its text, made apart by the output, is written in its place
/// after them, with its failure, if it fails, at the same point as when it runs there. The
/// text waits in a temporary file beyond a bound (made_apart_spill).
class system_report_apart {
 public:
  /// Starts the report when `out` can make it apart and the system log is no larger than
  /// most_bytes (its text is kept until its place comes); otherwise nothing runs, and
  /// started() is false.
  system_report_apart(system_log_reader& log, const report_period& period,
                      const report_output& out);
  /// Waits for the report if it runs; a report not written is left unwritten.
  ~system_report_apart();
  system_report_apart(const system_report_apart&) = delete;
  system_report_apart& operator=(const system_report_apart&) = delete;

  bool started() const { return thread_.joinable(); }
  /// Waits for the report, writes it to `out`, and throws what ended it, if anything did.
  void write_in_place(report_output& out);

  /// A system log of a line a day for a lifetime is well below this.
  static constexpr unsigned long long most_bytes = 2ull << 20;

 private:
  std::string text_;
  made_apart_spill spill_{text_};
  std::unique_ptr<report_output> apart_;
  std::exception_ptr failure_;
  std::thread thread_;
};
