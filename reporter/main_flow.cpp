#include "reporter/main_flow.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "reporter/command_line.h"
#include "reporter/exit_codes.h"
#include "reporter/output/output_choice.h"
#include "reporter/read/log_directory.h"
#include "reporter/read/log_errors.h"
#include "reporter/read/period.h"
#include "reporter/read/reading_settings.h"
#include "reporter/report/log_check.h"
#include "reporter/report/records_pass.h"
#include "reporter/report/reports.h"
#include "reporter/report/system_report_apart.h"

namespace {

// The two logs of the log directory.
struct log_paths {
  std::string master;
  std::string system;
};

log_paths paths_in(const std::string& directory) {
  return {host::reporter_log_path(directory, reporter_master_log_name),
          host::reporter_log_path(directory, system_log_name)};
}

// A log that is a FIFO, a socket or a directory ends the run before any report of it
// prints; a log that is missing ends it where its report opens it.
void refuse_special_log(const std::string& path) {
  host::read_file probe = host::open_for_reading(path);
  if (probe.file != nullptr) {
    std::fclose(probe.file);
  } else if (probe.reason == host::not_a_regular_file) {
    throw_cannot_open(path, probe.reason);
  }
}

// The reports in their fixed order, each table released where its last report is done. With
// `skip_invalid`, the invalid lines are passed over; the count of them in both logs is
// given back.
std::uint32_t run_reports(const report_flags& flags, const log_paths& paths,
                          const report_period& period, const reading_settings& settings,
                          bool skip_invalid, report_output& out) {
  const bool master_reports =
      flags.overall_tasks || flags.daily_tasks || flags.overall_programs || flags.daily_programs;
  if (master_reports) refuse_special_log(paths.master);
  if (flags.system_usage) refuse_special_log(paths.system);
  master_log_reader master_log(paths.master, settings);
  master_log.select(period);
  system_log_reader system_log(paths.system, settings);
  if (skip_invalid) {
    master_log.skip_invalid_lines();
    system_log.skip_invalid_lines();
  }
  // The system report reads a log of its own; on a machine of more than one processor it
  // runs beside the master log's reports and is written in its place.
  std::optional<system_report_apart> system_report;
  if (flags.system_usage && master_reports && settings.threads > 1) {
    system_report.emplace(system_log, period, out);
  }
  auto tasks = std::make_unique<task_table>();
  auto programs = std::make_unique<program_table>();

  // The overall task report's pass over the master log fills the program table as well
  // when a program report will want it, which spares that report a pass of its own.
  const bool programs_wanted = flags.overall_programs || flags.daily_programs;
  if (flags.overall_tasks) {
    report_overall_tasks(master_log, *tasks, programs_wanted ? programs.get() : nullptr, out);
  }
  if (flags.daily_tasks) report_daily_tasks(master_log, *tasks, out);
  tasks.reset();
  if (flags.overall_programs) report_overall_programs(master_log, *programs, out);
  if (flags.daily_programs) report_daily_programs(master_log, *programs, out);
  programs.reset();
  if (system_report && system_report->started()) {
    system_report->write_in_place(out);
  } else if (flags.system_usage) {
    report_system_usage(system_log, period, out);
  }
  out.finish();
  return master_log.skipped_lines() + system_log.skipped_lines();
}

// The end of a run that passed over invalid lines, on standard error; nothing when none.
void tell_skipped_lines(std::uint32_t count) {
  if (count == 0) return;
  std::fflush(stdout);
  std::fprintf(stderr, "WEXA: %lu invalid line%s skipped; wexa --check lists them\n",
               static_cast<unsigned long>(count), count == 1 ? "" : "s");
}

civil_date today() {
  const clock_reading now = host::read_clock();
  return civil_date{now.year, now.month, now.day};
}

// The reports, the records or the check, as asked; the exit code when all went well.
int run_request(const reporter_request& request, const report_period& period,
                const log_paths& paths) {
  const reading_settings settings = reading_settings_from_environment();
  switch (request.what) {
    case reporter_request::action::records: {
      refuse_special_log(paths.master);
      master_log_reader master_log(paths.master, settings);
      master_log.select(period);
      if (request.skip_invalid) master_log.skip_invalid_lines();
      write_records(master_log, *make_records_output(request.format, period));
      tell_skipped_lines(master_log.skipped_lines());
      return wexa_exit::ok;
    }
    case reporter_request::action::check: return check_logs(paths.master, paths.system, settings);
    default: break;
  }
  const std::unique_ptr<report_output> out =
      make_report_output(request.format, period, request.order);
  std::uint32_t skipped = 0;
  try {
    skipped = run_reports(request.reports, paths, period, settings, request.skip_invalid, *out);
  } catch (...) {
    // What the output was handed before came first: its own failure, if it had one, is the
    // one told.
    out->settle_before_failure();
    throw;
  }
  tell_skipped_lines(skipped);
  return wexa_exit::ok;
}

}  // namespace

int run_reporter(const std::vector<std::string>& command_line) {
  const reporter_request request = read_command_line(command_line);
  switch (request.what) {
    case reporter_request::action::help: print_help(); return wexa_exit::ok;
    case reporter_request::action::version: print_version(); return wexa_exit::ok;
    case reporter_request::action::usage:
      print_banner();
      std::fputs(request.error.c_str(), stderr);
      print_usage();
      return wexa_exit::usage;
    case reporter_request::action::refused:
      print_banner();
      std::fputs(request.error.c_str(), stderr);
      return wexa_exit::usage;
    default: break;
  }
  print_banner();
  const period_result period =
      read_period(request.since_word ? request.since_word->c_str() : nullptr,
                  request.until_word ? request.until_word->c_str() : nullptr, today());
  if (!period.error.empty()) {
    std::fputs(period.error.c_str(), stderr);
    return wexa_exit::usage;
  }
  const log_paths paths = paths_in(find_log_directory());
  int exit_code;
  try {
    exit_code = run_request(request, period.period, paths);
  } catch (const std::bad_alloc&) {
    throw_out_of_memory();
  } catch (const fatal_error& failure) {
    // A report stopped at an invalid line: the check finds all of them.
    if (failure.exit_code() != wexa_exit::invalid_data) throw;
    throw fatal_error(std::string(failure.what()) + "WEXA: wexa --check lists every invalid line\n",
                      wexa_exit::invalid_data);
  }

  // Reports that could not be written are no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw fatal_error("WEXA: Couldn't write standard output\n", wexa_exit::output_failure);
  }
  return exit_code;
}
