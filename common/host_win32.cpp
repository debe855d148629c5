#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/host_win32_text.h"

namespace host {

clock_reading read_clock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);

  clock_reading reading;
  reading.year = now.wYear;
  reading.month = static_cast<std::uint8_t>(now.wMonth);
  reading.day = static_cast<std::uint8_t>(now.wDay);
  reading.day_of_week = static_cast<std::uint8_t>(now.wDayOfWeek);
  reading.hours = static_cast<std::uint8_t>(now.wHour);
  reading.minutes = static_cast<std::uint8_t>(now.wMinute);
  reading.seconds = static_cast<std::uint8_t>(now.wSecond > 59 ? 59 : now.wSecond);
  reading.hundredths = static_cast<std::uint8_t>(now.wMilliseconds / 10);
  return reading;
}

std::int64_t steady_nanoseconds() {
  LARGE_INTEGER frequency{}, count{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  const std::int64_t per_second = frequency.QuadPart;
  return count.QuadPart / per_second * 1'000'000'000 +
         count.QuadPart % per_second * 1'000'000'000 / per_second;
}

namespace {

// The longest command line that Windows starts a program with, its terminating zero included.
constexpr std::size_t command_line_limit = 32'767;

// A failure that has no errno counterpart keeps its Windows error code (a 16-bit value)
// above this base, so that describe_error can ask the system for its text.
constexpr int windows_error_base = 0x10000;

int error_kind_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return ENOENT;
    case ERROR_BAD_ENVIRONMENT: return E2BIG;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MARKED_INVALID:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return ENOMEM;
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    default: return windows_error_base + static_cast<int>(error & 0xffff);
  }
}

// Treats Ctrl-C and Ctrl-Break as handled, so they end only the child.
BOOL WINAPI ignore_interrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Keeps the interrupt handler installed for as long as it lives. A handler routine, unlike
// the process-wide "ignore" flag, is not inherited: the child keeps the default handling.
class interrupts_ignored {
 public:
  interrupts_ignored() { SetConsoleCtrlHandler(ignore_interrupt, TRUE); }
  ~interrupts_ignored() { SetConsoleCtrlHandler(ignore_interrupt, FALSE); }
  interrupts_ignored(const interrupts_ignored&) = delete;
  interrupts_ignored& operator=(const interrupts_ignored&) = delete;
};

// Starts one program file with the given command line; 0 or the error kind of the attempt.
int start_file(const std::string& file, std::string& command_line, PROCESS_INFORMATION& child) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (CreateProcessA(file.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &child)) {
    return 0;
  }
  return error_kind_of(GetLastError());
}

// A name whose base name (after its last '\' or '/') holds a '.' is used as it is.
bool has_extension(const std::string& name) {
  const std::size_t base = name.find_last_of("\\/");
  return name.find('.', base == std::string::npos ? 0 : base + 1) != std::string::npos;
}

// Tries a name where it points: as it is when it has an extension, else with ".com", then,
// when that is not found, with ".exe".
int start_program(const std::string& name, std::string& command_line, PROCESS_INFORMATION& child) {
  if (has_extension(name)) return start_file(name, command_line, child);
  const int result = start_file(name + ".com", command_line, child);
  if (result != ENOENT) return result;
  return start_file(name + ".exe", command_line, child);
}

// A name from the root of a drive or with a drive of its own is never looked for along PATH.
bool searched_along_path(const std::string& name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  return name.size() < 2 || name[1] != ':';
}

// Tries the name where it points, then in each directory of PATH, up to the first attempt
// that fails other than by not finding the file. An empty PATH entry names no directory.
int start_command(const std::string& name, std::string& command_line, PROCESS_INFORMATION& child) {
  int result = start_program(name, command_line, child);
  if (result != ENOENT || !searched_along_path(name)) return result;
  const char* path_value = std::getenv("PATH");
  if (path_value == nullptr) return ENOENT;
  const std::string_view path_list(path_value);
  std::size_t start = 0;
  while (start <= path_list.size()) {
    const std::size_t end = std::min(path_list.find(';', start), path_list.size());
    std::string candidate(path_list.substr(start, end - start));
    start = end + 1;
    if (candidate.empty()) continue;
    if (candidate.back() != '\\' && candidate.back() != '/') candidate += '\\';
    candidate += name;
    result = start_program(candidate, command_line, child);
    if (result != ENOENT) return result;
  }
  return ENOENT;
}

// The program name as the first word of a command line; quoted when a blank would split it.
std::string command_word(const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t") == std::string::npos) return name;
  return '"' + name + '"';
}

// One argument as the C runtime's splitting of a command line gives it back: bare when it
// holds no blank, tab or double quote, otherwise in double quotes, with each double quote
// and the backslashes right before a double quote (the closing one too) escaped.
void append_argument(std::string& line, const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

// A time of GetProcessTimes, in units of 100 nanoseconds, cut to hundredths of a second.
std::int64_t hundredths_of(const FILETIME& time) {
  const std::uint64_t units =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(units / 100'000);
}

// What an ended command's whole exit code, times and peak working set tell; a figure the
// system does not give is left out.
run_facts facts_of(HANDLE process, DWORD exit_code) {
  run_facts facts;
  facts.exit_status = exit_code;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    facts.user_hundredths = hundredths_of(user);
    facts.system_hundredths = hundredths_of(kernel);
  }
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, &memory, sizeof memory)) {
    facts.max_rss_kib = memory.PeakWorkingSetSize / 1024;
  }
  return facts;
}

}  // namespace

run_outcome run_and_wait(const std::string& command_name,
                         const std::vector<std::string>& arguments) {
  // The command line is the program name, one blank and the argument string: the command
  // tail, whose blank is there even when there are no arguments.
  std::string command_line = command_word(command_name) + ' ' + join_arguments(arguments);

  run_outcome outcome;
  if (command_line.size() >= command_line_limit) {
    outcome.error_kind = E2BIG;
    return outcome;
  }
  interrupts_ignored while_the_command_runs;
  PROCESS_INFORMATION child{};
  const int error = start_command(command_name, command_line, child);
  if (error != 0) {
    outcome.error_kind = error;
    return outcome;
  }
  CloseHandle(child.hThread);
  DWORD exit_code = 255;
  if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(child.hProcess, &exit_code)) {
    exit_code = 255;  // the child is gone without a status
  }
  outcome.started = true;
  outcome.exit_code = static_cast<int>(exit_code);
  outcome.facts = facts_of(child.hProcess, exit_code);
  CloseHandle(child.hProcess);
  return outcome;
}

void end_as_the_command_ended(const run_outcome&) {}

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    append_argument(joined, arguments[i]);
  }
  return joined;
}

bool is_command_path(const std::string&) { return false; }

std::string describe_error(int error_kind) {
  if (error_kind < windows_error_base) return std::strerror(error_kind);
  return windows_error_text(static_cast<DWORD>(error_kind - windows_error_base));
}

std::string windows_error_text(unsigned long error) {
  char text[512] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  std::string description(text, length);
  description.erase(description.find_last_not_of(" \t\r\n") + 1);
  if (description.empty()) description = "Windows error " + std::to_string(error);
  return description;
}

std::string run_failure_reason(const std::string& command_name, int error_kind) {
  const DWORD attributes = GetFileAttributesA(command_name.c_str());
  if (!command_name.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::strerror(EISDIR);
  }
  return describe_error(error_kind);
}

void report_failed_writes() {}

std::optional<std::string> find_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_environment(const std::string& name, const std::string& value) {
  // The C runtime's copy serves getenv, the process's copy goes to the commands it starts.
  // The runtime removes a variable set to an empty value, so the process's copy does too.
  _putenv_s(name.c_str(), value.c_str());
  SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

std::string_view program_file_name(std::string_view program_path) {
  const std::size_t separator = program_path.find_last_of("\\/");
  return separator == std::string_view::npos ? program_path : program_path.substr(separator + 1);
}

std::string log_directory_prefix(const std::optional<std::string>& directory) {
  if (!directory || directory->empty()) return {};
  std::string prefix = *directory;
  // A value ending in ':' is a bare drive and names the current directory of that drive.
  if (prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  return prefix;
}

std::string reporter_log_path(const std::string& directory, std::string_view file_name) {
  std::string path = directory;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += file_name;
  return path;
}

// A directory cannot be opened as a file here; pipes and devices by name are no logs.
read_file open_for_reading(const std::string& path) {
  read_file result;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.reason = not_a_regular_file;
    return result;
  }
  result.file = std::fopen(path.c_str(), "rb");
  if (result.file == nullptr) {
    const int error = errno;
    result.reason = std::strerror(error);
    result.missing = error == ENOENT;
    return result;
  }
  // A device (NUL, CON, a COM port) is no log: it never ends or holds nothing.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(result.file)))) !=
      FILE_TYPE_DISK) {
    std::fclose(result.file);
    result.file = nullptr;
    result.reason = not_a_regular_file;
    return result;
  }
  std::setvbuf(result.file, nullptr, _IONBF, 0);
  return result;
}

bool writes_to_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::size_t longest_path() { return MAX_PATH - 1; }

// Standard input is read through its stream, which the program reads nothing else from.
int read_input_byte() {
  const int byte = std::fgetc(stdin);
  return byte == EOF ? -1 : byte;
}

// A read at an offset through the stream's handle; the handle's own position moves, which
// the readers that use this never read by.
long long read_at(std::FILE* file, std::uint64_t offset, char* into, std::size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const std::size_t left = size - done;
    const DWORD asked = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD count = 0;
    if (!ReadFile(handle, into + done, asked, &count, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      errno = EIO;
      return -1;
    }
    if (count == 0) break;
    done += count;
  }
  return static_cast<long long>(done);
}

}  // namespace host
