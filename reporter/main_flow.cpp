#include "reporter/main_flow.h"

#include <cstdio>
#include <memory>
#include <new>

#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "reporter/command_line.h"
#include "reporter/exit_codes.h"
#include "reporter/log_directory.h"
#include "reporter/log_errors.h"
#include "reporter/reports.h"
#include "reporter/text_output.h"

namespace {

// The reports in their fixed order, each table released where its last report is done.
void run_reports(const report_flags& flags, const std::string& directory, report_output& out) {
  master_log_reader master_log(host::reporter_log_path(directory, reporter_master_log_name));
  system_log_reader system_log(host::reporter_log_path(directory, system_log_name));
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
  if (flags.system_usage) report_system_usage(system_log, out);
  out.finish();
}

}  // namespace

int run_reporter(const std::vector<std::string>& command_line) {
  const reporter_request request = read_command_line(command_line);
  switch (request.what) {
    case reporter_request::action::help: print_help(); return wexa_exit::ok;
    case reporter_request::action::version: print_version(); return wexa_exit::ok;
    case reporter_request::action::usage:
      print_banner();
      print_usage();
      return wexa_exit::usage;
    case reporter_request::action::reports: break;
  }
  print_banner();
  const std::string directory = find_log_directory();
  try {
    auto out = std::make_unique<text_output>();
    run_reports(request.reports, directory, *out);
  } catch (const std::bad_alloc&) {
    throw_out_of_memory();
  }

  // Reports that could not be written are no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw fatal_error("WEXA: Couldn't write standard output\n", wexa_exit::output_failure);
  }
  return wexa_exit::ok;
}
