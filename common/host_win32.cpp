#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/epoch_seconds.h"
#include "common/host.h"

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

std::optional<zone_state> local_zone_at(long long instant) {
  // The C runtime applies TZ when it is set and the system's time zone otherwise.
  const auto time = static_cast<__time64_t>(instant);
  std::tm local{};
  if (_localtime64_s(&local, &time) != 0) return std::nullopt;
  const long long local_seconds =
      days_from_civil(1900LL + local.tm_year, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return zone_state{local_seconds - instant, local.tm_isdst > 0};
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
  CloseHandle(child.hProcess);
  outcome.started = true;
  outcome.exit_code = static_cast<int>(exit_code);
  return outcome;
}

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
  const DWORD error = static_cast<DWORD>(error_kind - windows_error_base);
  char text[512] = "";
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string description(text, length);
  description.erase(description.find_last_not_of(" \t\r\n") + 1);
  if (description.empty()) description = "Windows error " + std::to_string(error);
  return description;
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

namespace {

// The directory that holds a log path: up to its last separator, the current directory of
// a drive for C:NAME, the current directory for a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) {
    return path.size() > 1 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
  }
  if (separator == 0 || (separator == 2 && path[1] == ':')) return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// Whether the directory's access rules let the user add a file to it. When they cannot be
// read (a file system without them), the attempt to create the log will tell.
bool may_add_file(const std::string& directory) {
  const SECURITY_INFORMATION wanted =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  GetFileSecurityA(directory.c_str(), wanted, nullptr, 0, &size);
  if (size == 0) return true;
  std::vector<char> rules(size);
  if (!GetFileSecurityA(directory.c_str(), wanted, rules.data(), size, &size)) return true;
  HANDLE process_token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process_token)) {
    return true;
  }
  HANDLE token = nullptr;
  const bool duplicated = DuplicateToken(process_token, SecurityImpersonation, &token) != 0;
  CloseHandle(process_token);
  if (!duplicated) return true;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD access = FILE_ADD_FILE;
  MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privileges_size = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked = AccessCheck(rules.data(), token, access, &mapping, &privileges,
                                   &privileges_size, &granted, &allowed);
  CloseHandle(token);
  return !checked || allowed;
}

// Opens a log for appending, and for reading when allowed (to see how it ends). Opened for
// appending only, the system puts every write at the end of the file as it is at that
// moment, so records of loggers running at the same time never overlap.
HANDLE open_for_append(const std::string& path, DWORD disposition) {
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA, sharing, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
  return CreateFileA(path.c_str(), FILE_APPEND_DATA, sharing, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether the file on disk ends in something other than a line feed: a torn last line. A
// file that cannot be read is taken as whole. Another logger's record may be half written
// for a moment, so a last byte that is not a line feed counts once the size holds still.
bool ends_torn(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return false;
  for (int look = 0; look < 5; ++look) {
    if (size.QuadPart == 0) return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((size.QuadPart - 1) & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    char last = '\n';
    DWORD read = 0;
    if (!ReadFile(file, &last, 1, &read, &at) || read != 1 || last == '\n') return false;
    const LONGLONG seen = size.QuadPart;
    Sleep(2);
    if (!GetFileSizeEx(file, &size)) return false;
    if (size.QuadPart == seen) return true;
  }
  return true;
}

// The byte that loggers lock while they look at how a log ends and append to it, so that
// two that meet one torn last line do not both put a line end after it. It lies far past
// any log's end: a lock on Windows keeps others from reading what it covers, and readers
// of the log must not wait. The wait is bounded (about a second), so that a writer that
// keeps the lock delays the record but never stops it; where the file cannot be locked the
// logger does without.
constexpr DWORD lock_offset_low = 0xfffffffe;
constexpr DWORD lock_offset_high = 0x7fffffff;

bool lock_for_append(HANDLE file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    OVERLAPPED at{};
    at.Offset = lock_offset_low;
    at.OffsetHigh = lock_offset_high;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return true;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    Sleep(10);
  }
  return false;
}

void unlock_after_append(HANDLE file) {
  OVERLAPPED at{};
  at.Offset = lock_offset_low;
  at.OffsetHigh = lock_offset_high;
  UnlockFileEx(file, 0, 1, 0, &at);
}

}  // namespace

append_file::~append_file() {
  if (file_ != nullptr) CloseHandle(file_);
}

bool append_file::reserve(const std::string& path) {
  path_ = path;
  HANDLE file = open_for_append(path, OPEN_EXISTING);
  if (file != INVALID_HANDLE_VALUE) {
    file_ = file;
    return true;
  }
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  const DWORD attributes = GetFileAttributesA(directory_of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  return may_add_file(directory_of(path));
}

bool append_file::open() {
  if (file_ != nullptr) return true;
  if (path_.empty()) return false;
  HANDLE file = open_for_append(path_, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return false;
  file_ = file;
  return true;
}

bool append_file::write_line_and_close(std::string_view line) {
  const bool locked = lock_for_append(file_);
  std::string record = ends_torn(file_) ? "\r\n" : "";
  record += line;
  record += "\r\n";
  DWORD written = 0;
  const bool whole =
      WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) != 0 &&
      written == record.size();
  if (locked) unlock_after_append(file_);
  const bool closed = CloseHandle(file_) != 0;
  file_ = nullptr;
  return whole && closed;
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
