#pragma once

#include <string>
#include <vector>

/// The reports asked for on the command line.
struct report_flags {
  bool overall_tasks = false;
  bool daily_tasks = false;
  bool overall_programs = false;
  bool daily_programs = false;
  bool system_usage = false;
};

/// What the command line asks for.
struct reporter_request {
  enum class action { reports, usage, help, version } what = action::usage;
  report_flags reports;
};

/// Reads the command line (program path first). Any argument that is no option, or no
/// argument at all, asks for the usage text; `--help` or `--version` as the first argument
/// asks for those alone.
reporter_request read_command_line(const std::vector<std::string>& command_line);

/// The banner on standard error, which every run prints first.
void print_banner();
/// The usage text on standard output.
void print_usage();
/// The usage text, the long options and where the manual is, on standard output.
void print_help();
/// The program's name and version on standard output.
void print_version();
