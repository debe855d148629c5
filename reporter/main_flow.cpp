#include "reporter/main_flow.h"

#include <cstdio>
#include <new>
#include <optional>

#include "common/fatal_error.h"
#include "common/host.h"
#include "common/log_format.h"
#include "reporter/calendar.h"
#include "reporter/log_readers.h"
#include "reporter/reports.h"
#include "reporter/tables.h"

namespace {

constexpr int usage_exit_code = 1;
constexpr int output_failure_exit_code = 2;

/// The reports asked for on the command line.
struct report_flags {
  bool overall_tasks = false;
  bool daily_tasks = false;
  bool overall_programs = false;
  bool daily_programs = false;
  bool system_usage = false;
};

void print_banner() {
  std::fputs("Tavrin's Program Log Reporter\n", stderr);
  std::fputs("Version 1.00 of 2 January 1988\n\n", stderr);
}

void print_usage() {
  const char* const lines[] = {
      "Usage:\n",
      "\tWEXA [/DP] [/DT] [/OP] [/OT] [/SY]\n",
      "\t\t/DP - Generates program listing by day",
      "\t\t/DT - Generates task listing by day",
      "\t\t/OP - Generates overall program listing",
      "\t\t/OT - Generates overall task listing",
      "\t\t/SY - Generates system usage report\n",
      "\t\t(options may appear in any order)",
  };
  for (const char* line : lines) std::printf("%s\n", line);
}

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Sets the flag of an option; false when the argument is none. Only the first three
// characters count: '-' or '/', then one of the five letter pairs in either case.
bool read_option(const std::string& argument, report_flags& flags) {
  if (argument.size() < 3 || (argument[0] != '-' && argument[0] != '/')) return false;
  const char first = folded(argument[1]);
  const char second = folded(argument[2]);
  if (first == 'D' && second == 'P') return flags.daily_programs = true;
  if (first == 'D' && second == 'T') return flags.daily_tasks = true;
  if (first == 'S' && second == 'Y') return flags.system_usage = true;
  if (first == 'O' && second == 'P') return flags.overall_programs = true;
  if (first == 'O' && second == 'T') return flags.overall_tasks = true;
  return false;
}

// One line of standard input without its line end ("\n", or "\r\n" as text mode reads it);
// empty when the input ends first. A zero byte ends the answer as it would end a string.
std::string read_answer() {
  std::string answer;
  bool ended = false;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    if (c == '\0') ended = true;
    if (!ended) answer += static_cast<char>(c);
  }
  if (!ended && !answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

// The log directory: the value of WEXO exactly as found, or the answer to the question.
std::string find_log_directory() {
  const std::optional<std::string> value = host::find_environment(std::string(reporter_base_name));
  if (value) return *value;
  std::fputs("WEXO couldn't be found in the environment.\n", stderr);
  std::fputs("Enter the drive or directory where the WEXO files can be found: ", stderr);
  std::fflush(stderr);
  return read_answer();
}

void run_reports(const report_flags& flags) {
  // The overall task report's pass over the master log fills the program table as well
  // when a program report will want it, which spares that report a pass of its own.
  build_programs_alongside_tasks(flags.overall_programs || flags.daily_programs);
  if (flags.overall_tasks) report_overall_tasks();
  if (flags.daily_tasks) report_daily_tasks();
  free_task_table();
  if (flags.overall_programs) report_overall_programs();
  if (flags.daily_programs) report_daily_programs();
  free_program_table();
  if (flags.system_usage) report_system_usage();
}

}  // namespace

int run_reporter(const std::vector<std::string>& command_line) {
  build_days_before_month();
  print_banner();

  report_flags flags;
  if (command_line.size() < 2) {
    print_usage();
    return usage_exit_code;
  }
  for (std::size_t i = 1; i < command_line.size(); ++i) {
    if (!read_option(command_line[i], flags)) {
      print_usage();
      return usage_exit_code;
    }
  }

  const std::string directory = find_log_directory();
  master_log_path = host::reporter_log_path(directory, reporter_master_log_name);
  system_log_path = host::reporter_log_path(directory, system_log_name);

  try {
    run_reports(flags);
  } catch (const std::bad_alloc&) {
    out_of_memory_exit();
  }

  // Reports that could not be written are no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw fatal_error("WEXA: Couldn't write standard output\n", output_failure_exit_code);
  }
  return 0;
}
