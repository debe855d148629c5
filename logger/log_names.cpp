/*
 * Derives the log names from the program's own name and the directory variable, which
 * trim_log_directory may rewrite in the environment before the path is built.
 */
#include "logger/log_names.h"

#include "common/host.h"
#include "common/log_format.h"

std::string own_base_name(std::string_view program_path) {
  std::string name(host::program_file_name(program_path));
  const std::size_t dot = name.find('.');
  // The first dot counts, not the last: "wexo.1.exe" gives "WEXO".
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void trim_log_directory(const std::string& variable_name) {
  std::optional<std::string> value = host::find_environment(variable_name);
  if (!value) return;
  const std::size_t kept = value->find_last_not_of(" \t");
  // A value of blanks and tabs alone has no last kept character, so it becomes empty.
  const std::size_t length = kept == std::string::npos ? 0 : kept + 1;
  // An unchanged value is not written back.
  if (length == value->size()) return;
  value->erase(length);
  host::set_environment(variable_name, *value);
}

std::string master_log_path(const std::optional<std::string>& directory,
                            std::string_view base_name) {
  std::string path = host::log_directory_prefix(directory);
  path += base_name;
  path += master_log_extension;
  return path;
}

std::string system_log_path(const std::optional<std::string>& directory) {
  std::string path = host::log_directory_prefix(directory);
  path += system_log_name;
  return path;
}
