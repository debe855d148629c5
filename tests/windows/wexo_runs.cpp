/*
 * Gives the tests their shared means of starting the built logger and of reading what it leaves.
 * run_wexo starts the program, read_probe_report takes the child's lines from the output, and
 * split_at_run_facts divides a log record. The rest supplies paths, a free drive and text changes
 * for setting up and comparing cases.
 */
#include "windows/wexo_runs.h"

#include <windows.h>

#include <regex>
#include <sstream>
#include <stdexcept>

std::string wexo_exe() { return windows_path(WEXO_PATH); }
std::string wexa_exe() { return windows_path(WEXA_PATH); }
std::string probe_exe() { return windows_path(PROBE_EXE_PATH); }
std::string probe_com() { return windows_path(PROBE_COM_PATH); }

windows_result run_wexo(const std::string& rest, const windows_options& options) {
  return run_command_line(wexo_exe(), "wexo " + rest, options);
}

// An array set from a literal is ready before any string is built at start-up, so other files may
// use it in their own constants.
const char run_facts_pattern[] =
    " \\{\\[exit=\\d+ user=\\d+\\.\\d\\d sys=\\d+\\.\\d\\d rss=\\d+\\]\\}";

split_record split_at_run_facts(const std::string& record) {
  std::smatch parts;
  // The whole record must match, and a dot takes no line end, so a record passed with its CR LF
  // comes back unsplit.
  if (!std::regex_match(record, parts,
                        std::regex(std::string("(.*)(") + run_facts_pattern + ")"))) {
    return {record, ""};
  }
  return {parts.str(1), parts.str(2)};
}

probe_report read_probe_report(const std::string& out) {
  probe_report report;
  std::istringstream lines(without_cr(out));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    // A line without an equals sign gets an empty key, which ends the reading below. Only the
    // first sign divides, so a value may hold others.
    const std::string key = line.substr(0, equals == std::string::npos ? 0 : equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    if (key == "module")
      report.module = value;
    else if (key == "line")
      report.line = value;
    else if (key == "arg")
      report.arguments.push_back(value);
    else if (key == "WEXO")
      report.wexo = value;
    else
      break;
  }
  return report;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports this function; the one of Windows does not.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string free_drive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    // Bit 0 stands for A, so Q is bit 16.
    if ((drives & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ":";
  }
  throw std::runtime_error("no free drive letter");
}

std::string with_root(std::string text, const std::string& root) {
  // Going on after the inserted text keeps a root that itself holds "{root}" from being replaced
  // without end.
  for (std::size_t at = text.find("{root}"); at != std::string::npos;
       at = text.find("{root}", at + root.size())) {
    text.replace(at, 6, root);
  }
  return text;
}
