#include "logger/run_flow.h"

#include <cerrno>
#include <cstdio>

#include "common/epoch_seconds.h"
#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "logger/command_line.h"
#include "logger/log_names.h"
#include "logger/messages.h"
#include "logger/record_fields.h"

namespace {

constexpr int failure_exit_code = 255;

constexpr char master_log_title[] = "master file";
constexpr char system_log_title[] = "system log file";

// Opens a log for appending, or ends the logger with the message for that log.
void open_log(host::append_file& log, const std::string& path, const char* title) {
  if (!log.open(path)) throw fatal_error(open_failure_message(title, path), failure_exit_code);
}

// Writes the one line of this call and closes the log, or ends the logger with the message.
void write_log(host::append_file& log, const std::string& path, const std::string& line,
               const char* title) {
  if (!log.write_line_and_close(line)) {
    throw fatal_error(write_failure_message(title, path), failure_exit_code);
  }
}

int record_power(power_kind kind, const std::optional<std::string>& directory) {
  const std::string path = system_log_path(directory);
  host::append_file log;
  open_log(log, path, system_log_title);
  write_log(log, path, format_power_record(kind, host::read_clock()), system_log_title);
  return 0;
}

host::run_outcome run_command(const logger_request& request, const std::string& argument_string) {
  if (argument_string.size() > argument_string_limit) {
    host::run_outcome refused;
    refused.error_kind = E2BIG;
    return refused;
  }
  return host::run_and_wait(request.command_name, request.arguments);
}

void print_run_report(const clock_reading& start, const clock_reading& end, double elapsed) {
  std::printf("Program started at %s\nProgram  ended  at %s\nProgram took %.2f seconds to run\n",
              format_clock_reading(start).c_str(), format_clock_reading(end).c_str(), elapsed);
}

}  // namespace

int run_logger(const std::vector<std::string>& command_line) {
  const std::string base_name = own_base_name(command_line.empty() ? "" : command_line[0]);
  const std::optional<std::string> directory = host::find_environment(base_name);

  const std::vector<std::string> arguments(
      command_line.empty() ? command_line.end() : command_line.begin() + 1, command_line.end());
  const logger_request request = parse_command_line(arguments);
  switch (request.what) {
    case logger_request::action::usage:
      std::fputs(usage_text().c_str(), stdout);
      return failure_exit_code;
    case logger_request::action::power_on: return record_power(power_kind::on, directory);
    case logger_request::action::power_off: return record_power(power_kind::off, directory);
    case logger_request::action::run: break;
  }

  const std::string argument_string = host::join_arguments(request.arguments);
  trim_log_directory(base_name);
  std::fflush(stdout);

  const clock_reading start = host::read_clock();
  const host::run_outcome outcome = run_command(request, argument_string);
  const clock_reading end = host::read_clock();
  const double elapsed = elapsed_seconds(end, start);

  if (!outcome.started) {
    throw fatal_error(run_failure_message(outcome.error_kind), failure_exit_code);
  }
  if (!request.terse) print_run_report(start, end, elapsed);

  const std::string path = master_log_path(host::find_environment(base_name), base_name);
  host::append_file log;
  open_log(log, path, master_log_title);
  write_log(
      log, path,
      format_run_record(start, end, elapsed, record_field(request.command_name, record_name_limit),
                        record_field(argument_string)),
      master_log_title);
  return outcome.exit_code & 0xff;
}
