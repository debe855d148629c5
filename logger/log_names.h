#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The logger's own name: the program file name up to its first '.', in capitals. It names
/// both the variable that holds the log directory and the master log.
std::string own_base_name(std::string_view program_path);

/// Removes blanks and tabs from the end of the log directory variable, in the environment
/// itself, so that the command inherits the trimmed value.
void trim_log_directory(const std::string& variable_name);

/// The master log's path: the directory prefix, the base name and ".UTG".
std::string master_log_path(const std::optional<std::string>& directory,
                            std::string_view base_name);

/// The system log's path: the directory prefix and "SYSUSAGE.UTG".
std::string system_log_path(const std::optional<std::string>& directory);
