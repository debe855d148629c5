#pragma once

#include <string>
#include <vector>

/// What the logger was asked to do, decided by its first argument.
struct logger_request {
  enum class action { usage, help, version, power_on, power_off, alive, run };
  action what = action::usage;
  bool terse = false;
  std::string command_name;            ///< the program to run, as typed
  std::vector<std::string> arguments;  ///< the arguments after the command name
};

/// Tells whether a first argument that begins with '/' is a command path, not a switch.
using command_path_test = bool (*)(const std::string& first_argument);

/// Reads the logger's arguments (program path excluded).
logger_request parse_command_line(const std::vector<std::string>& arguments,
                                  command_path_test is_command_path);
