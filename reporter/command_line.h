#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reporter/report/row_order.h"

/// The reports asked for on the command line.
struct report_flags {
  bool overall_tasks = false;
  bool daily_tasks = false;
  bool overall_programs = false;
  bool daily_programs = false;
  bool system_usage = false;

  bool any() const {
    return overall_tasks || daily_tasks || overall_programs || daily_programs || system_usage;
  }
};

/// How the reports or records are written.
enum class output_format { text, csv, json, html };

/// What the command line asks for.
struct reporter_request {
  enum class action {
    reports,  ///< the reports of `reports`
    records,  ///< the run records themselves (--records)
    check,    ///< every invalid line of both logs (--check)
    usage,    ///< the usage text, exit 1
    refused,  ///< `error` on standard error, exit 1
    help,
    version,
  } what = action::usage;
  report_flags reports;
  output_format format = output_format::text;
  std::optional<std::string> since_word;  ///< the DATE word of --since
  std::optional<std::string> until_word;  ///< the DATE word of --until
  row_order order;            ///< --sort and --top for the usage reports (classic: none given)
  bool skip_invalid = false;  ///< --skip-invalid: invalid lines are passed over and counted
  /// With action::refused, the message; with action::usage, the misuse of a long option
  /// that comes before the usage text, or empty. Ends with a newline when not empty.
  std::string error;
};

/// Reads the command line (program path first). Classic options and long options (which
/// begin with "--", take their value as --opt=VALUE or --opt VALUE, and mix with the
/// classic ones in any order) may come in any order. An argument that is none of them, or a
/// command line that asks for nothing or for things that do not go together, asks for the
/// usage text; where a long option was misused, the error names it as typed. --help or
/// --version anywhere asks for that alone, the first of them.
reporter_request read_command_line(const std::vector<std::string>& command_line);

/// The banner on standard error, which every run but --help and --version prints first.
void print_banner();
/// The usage text on standard output.
void print_usage();
/// The usage text, the long options and where the manual is, on standard output.
void print_help();
/// The program's name and version on standard output.
void print_version();
