#include "logger/run_flow.h"

#include <cerrno>
#include <cstdio>

#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "common/run_facts.h"
#include "logger/command_line.h"
#include "logger/exit_codes.h"
#include "logger/log_names.h"
#include "logger/messages.h"
#include "logger/record_fields.h"
#include "logger/run_clock.h"

namespace {

constexpr char master_log_title[] = "master file";
constexpr char system_log_title[] = "system log file";

// Makes sure the line can be appended, or ends the logger with the message for that log.
void reserve_log(host::append_file& log, const std::string& path, const char* title) {
  if (!log.reserve(path)) throw fatal_error(open_failure_message(title, path), wexo_exit::failure);
}

// Opens the log reserved, or ends the logger with the message for that log.
void open_log(host::append_file& log, const std::string& path, const char* title) {
  if (!log.open()) throw fatal_error(open_failure_message(title, path), wexo_exit::failure);
}

// Writes the one line of this call and closes the log, or ends the logger with the message.
void write_log(host::append_file& log, const std::string& path, const std::string& line,
               const char* title) {
  if (!log.write_line_and_close(line)) {
    throw fatal_error(write_failure_message(title, path), wexo_exit::failure);
  }
}

int record_power(power_kind kind, const std::optional<std::string>& directory) {
  host::report_failed_writes();
  const std::string path = system_log_path(directory);
  host::append_file log(host::new_log_mode::as_umask_allows);
  reserve_log(log, path, system_log_title);
  open_log(log, path, system_log_title);
  write_log(log, path, format_power_record(kind, host::read_clock()), system_log_title);
  return wexo_exit::ok;
}

// Prints the run report; when standard output does not take it, says so on standard error.
void print_run_report(const clock_reading& start, const clock_reading& end, double elapsed) {
  const int printed = std::printf(
      "Program started at %s\nProgram  ended  at %s\nProgram took %.2f seconds to run\n",
      format_clock_reading(start).c_str(), format_clock_reading(end).c_str(), elapsed);
  const int error = errno;
  if (printed >= 0 && std::fflush(stdout) == 0) return;
  std::fputs(report_failure_message(printed < 0 ? error : errno).c_str(), stderr);
}

// The run record: the classic record, then the field of the run facts, unless the
// environment asks for the classic record alone (WEXO_RECORD=classic). A field that would
// take the line past what a classic reader takes as one line, its line end of up to two
// bytes included, is left out.
std::string run_record_line(std::string classic_record, const run_facts& facts) {
  if (host::find_environment("WEXO_RECORD") == "classic") return classic_record;
  const std::string field = format_run_facts_field(facts);
  if (classic_record.size() + field.size() + 2 <= longest_log_line) classic_record += field;
  return classic_record;
}

}  // namespace

int run_logger(const std::vector<std::string>& command_line) {
  const std::string base_name = own_base_name(command_line.empty() ? "" : command_line[0]);
  const std::optional<std::string> directory = host::find_environment(base_name);

  const std::vector<std::string> arguments(
      command_line.empty() ? command_line.end() : command_line.begin() + 1, command_line.end());
  const logger_request request = parse_command_line(arguments, host::is_command_path);
  switch (request.what) {
    case logger_request::action::usage:
      std::fputs(usage_text().c_str(), stdout);
      return wexo_exit::failure;
    case logger_request::action::help:
      std::fputs(help_text().c_str(), stdout);
      return wexo_exit::ok;
    case logger_request::action::version:
      std::fputs(version_text().c_str(), stdout);
      return wexo_exit::ok;
    case logger_request::action::power_on: return record_power(power_kind::on, directory);
    case logger_request::action::power_off: return record_power(power_kind::off, directory);
    case logger_request::action::run: break;
  }

  const std::string argument_string = host::join_arguments(request.arguments);
  trim_log_directory(base_name);
  // The record must have a place before the command runs: nothing is run that would be lost.
  const std::string path = master_log_path(host::find_environment(base_name), base_name);
  host::append_file log(host::new_log_mode::private_to_user);
  reserve_log(log, path, master_log_title);
  std::fflush(stdout);

  const run_reading start = take_run_reading();
  const host::run_outcome outcome = host::run_and_wait(request.command_name, request.arguments);
  const run_reading end = take_run_reading();
  const double elapsed = run_seconds(start, end);
  host::report_failed_writes();

  if (!outcome.started) {
    throw fatal_error(run_failure_message(outcome.error_kind), wexo_exit::failure);
  }
  if (!request.terse) print_run_report(start.wall, end.wall, elapsed);

  open_log(log, path, master_log_title);
  write_log(
      log, path,
      run_record_line(format_run_record(start.wall, end.wall, elapsed,
                                        record_field(request.command_name, record_name_limit),
                                        record_field(argument_string, record_arguments_limit)),
                      outcome.facts),
      master_log_title);
  host::end_as_the_command_ended(outcome);
  return outcome.exit_code & 0xff;
}
