#include "reporter/report/system_report_apart.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "reporter/report/reports.h"

system_report_apart::system_report_apart(system_log_reader& log, const report_period& period,
                                         const report_output& out) {
  // A log whose size cannot be told (missing, or no regular file) fails where it runs.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(log.path(), error);
  if (error || size > most_bytes) return;
  try {
    apart_ = out.output_apart(text_);
    if (apart_ == nullptr) return;
    thread_ = std::thread([this, &log, period] {
      try {
        report_system_usage(log, period, *apart_, [this] { spill_.settle(); });
      } catch (...) {
        failure_ = std::current_exception();
      }
      apart_.reset();
    });
  } catch (const std::system_error&) {
    apart_.reset();
  } catch (const std::bad_alloc&) {
    apart_.reset();
  }
}

system_report_apart::~system_report_apart() {
  if (thread_.joinable()) thread_.join();
}

void system_report_apart::write_in_place(report_output& out) {
  thread_.join();
  spill_.write_to(out);
  if (failure_) std::rethrow_exception(failure_);
}
