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
#include "logger/power_flow.h"
#include "logger/record_fields.h"
#include "logger/run_clock.h"

namespace {

constexpr char master_log_title[] = "master file";
constexpr char system_log_title[] = "system log file";

// Makes sure the line can be appended, or ends the logger with the message for that log.
void reserve_log(host::append_file& log, const std::string& path, const char* title) {
  if (!log.reserve(path)) {
    throw fatal_error(open_failure_message(title, path, log.failure()), wexo_exit::failure);
  }
}

// Opens the log at its path and writes the one line of this call; the message for that log
// when it cannot, or an empty text.
std::string append_line(host::append_file& log, const std::string& path, const std::string& line,
                        const char* title) {
  if (!log.open()) return open_failure_message(title, path, log.failure());
  if (!log.write_line_and_close(line)) return write_failure_message(title, path, log.failure());
  return {};
}

int record_power(power_kind kind, const std::optional<std::string>& directory) {
  host::report_failed_writes();
  const std::string path = system_log_path(directory);
  host::append_file log(host::new_log_mode::as_umask_allows);
  reserve_log(log, path, system_log_title);
  if (!log.open()) {
    throw fatal_error(open_failure_message(system_log_title, path, log.failure()),
                      wexo_exit::failure);
  }
  const clock_reading now = host::read_clock();
  if (kind == power_kind::on) {
    // An "on" that no "off" followed (a crash, a power cut) is ended first, at the last
    // moment that --alive saw the machine on.
    if (const std::optional<clock_reading> off = unrecorded_off(log, directory, now)) {
      const std::string failure =
          append_line(log, path, format_power_record(power_kind::off, *off), system_log_title);
      if (!failure.empty()) throw fatal_error(failure, wexo_exit::failure);
    }
  }
  const std::string failure =
      append_line(log, path, format_power_record(kind, now), system_log_title);
  if (!failure.empty()) throw fatal_error(failure, wexo_exit::failure);
  return wexo_exit::ok;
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
    case logger_request::action::usage: throw fatal_error(usage_text(), wexo_exit::failure);
    case logger_request::action::help:
      std::fputs(help_text().c_str(), stdout);
      return wexo_exit::ok;
    case logger_request::action::version:
      std::fputs(version_text().c_str(), stdout);
      return wexo_exit::ok;
    case logger_request::action::power_on: return record_power(power_kind::on, directory);
    case logger_request::action::power_off: return record_power(power_kind::off, directory);
    case logger_request::action::alive: return record_alive(directory);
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
    const std::string reason = host::run_failure_reason(request.command_name, outcome.error_kind);
    throw fatal_error(run_failure_message(outcome.error_kind, request.command_name, reason),
                      wexo_exit::failure);
  }

  // The record comes first: a report that blocks (a stopped terminal) or fails (a closed
  // pipe) holds back or loses nothing. A report that is not taken changes nothing either.
  const std::string report = request.terse ? std::string()
                                           : run_report(format_clock_reading(start.wall),
                                                        format_clock_reading(end.wall), elapsed);
  const std::string failure = append_line(
      log, path,
      run_record_line(format_run_record(start.wall, end.wall, elapsed,
                                        record_field(request.command_name, record_name_limit),
                                        record_field(argument_string, record_arguments_limit)),
                      outcome.facts),
      master_log_title);
  if (!failure.empty()) throw fatal_error(report + failure, wexo_exit::failure);
  std::fputs(report.c_str(), stderr);
  host::end_as_the_command_ended(outcome);
  return outcome.exit_code & 0xff;
}
