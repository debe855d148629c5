#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/tools.h"

// What the end-to-end tests of the reporter share: the banner and the usage text, a run of
// wexa on a log directory, the log directory in expected messages, and the tools (python3,
// sqlite3, jq) that read its output.

inline const std::string wexa_banner =
    "Tavrin's Program Log Reporter\nVersion 1.00 of 2 January 1988\n\n";

/// What wexa prints on stdout for a command line that asks for no report.
inline const std::string usage_text =
    "Usage:\n\n"
    "\tWEXA [/DP] [/DT] [/OP] [/OT] [/SY]\n\n"
    "\t\t/DP - Generates program listing by day\n"
    "\t\t/DT - Generates task listing by day\n"
    "\t\t/OP - Generates overall program listing\n"
    "\t\t/OT - Generates overall task listing\n"
    "\t\t/SY - Generates system usage report\n\n"
    "\t\t(options may appear in any order)\n";

/// Runs wexa with WEXO set to the directory and the environment changes given.
inline process_result run_wexa_in(
    const temp_dir& logs, const std::vector<std::string>& arguments,
    const std::map<std::string, std::optional<std::string>>& environment = {}) {
  process_options options;
  options.environment = environment;
  options.environment["WEXO"] = logs.path();
  return run_process(WEXA_PATH, arguments, options);
}

/// One run record in the logger's form; the readings are "yyy mm dd hh:mm:ss.hh".
inline std::string run_record(const std::string& start, const std::string& end,
                              const std::string& seconds, const std::string& program,
                              const std::string& arguments) {
  return start + " " + end + " | " + seconds + " {[" + program + "]} {[" + arguments + "]}\n";
}

/// The text with every "@DIR@" replaced by the directory, for messages that name a log.
inline std::string with_directory(std::string text, const std::string& directory) {
  const std::string mark = "@DIR@";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), directory);
    at += directory.size();
  }
  return text;
}

/// Runs a Python script with the arguments given (sys.argv[1:]).
inline process_result run_python(const std::string& script,
                                 const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command = {"-c", script};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_process(python_path, command);
}

/// The hundredths of a duration as the text reports print it: "12:03:07.25", "0:00:-05.00".
inline long long hundredths_of(const std::string& duration) {
  long long hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  if (std::sscanf(duration.c_str(), "%lld:%lld:%lld.%lld", &hours, &minutes, &seconds,
                  &hundredths) != 4) {
    return -1;
  }
  const bool negative = duration.find('-') != std::string::npos;
  const long long magnitude =
      ((std::llabs(hours) * 60 + std::llabs(minutes)) * 60 + std::llabs(seconds)) * 100 +
      std::llabs(hundredths);
  return negative ? -magnitude : magnitude;
}
