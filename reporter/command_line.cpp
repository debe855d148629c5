#include "reporter/command_line.h"

#include <cstdio>

#include "common/version.h"

namespace {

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

}  // namespace

reporter_request read_command_line(const std::vector<std::string>& command_line) {
  reporter_request request;
  if (command_line.size() < 2) return request;
  if (command_line[1] == "--help") {
    request.what = reporter_request::action::help;
    return request;
  }
  if (command_line[1] == "--version") {
    request.what = reporter_request::action::version;
    return request;
  }
  for (std::size_t i = 1; i < command_line.size(); ++i) {
    if (!read_option(command_line[i], request.reports)) return request;
  }
  request.what = reporter_request::action::reports;
  return request;
}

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

void print_help() {
  print_usage();
  std::fputs(
      "\nLong options:\n"
      "\t--help        Shows this text\n"
      "\t--version     Shows the version\n"
      "\nThe manual page wexa(1) tells more.\n",
      stdout);
}

void print_version() { std::printf("wexa %s\n", project_version); }
