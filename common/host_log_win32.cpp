#define _CRT_RAND_S
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/host_win32_text.h"

namespace host {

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

// The reason for a failure of the system, in the words the POSIX host gives for the same.
std::string reason_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME: return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::strerror(ENOSPC);
    case ERROR_FILE_TOO_LARGE: return std::strerror(EFBIG);
    default: break;
  }
  return windows_error_text(error);
}

// Cuts the file at the path back to `size` bytes, through a handle of its own (the log's
// handle may only append). Whether it was done.
bool cut_back(const std::string& path, LONGLONG size) {
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  const bool done = SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
  CloseHandle(file);
  return done;
}

}  // namespace

append_file::~append_file() {
  if (file_ != nullptr) CloseHandle(file_);
}

// Nothing is kept open while the command runs: a log held open could not be moved or
// replaced meanwhile.
bool append_file::reserve(const std::string& path) {
  path_ = path;
  HANDLE file = open_for_append(path, OPEN_EXISTING);
  if (file != INVALID_HANDLE_VALUE) {
    const bool disk_file =
        GetFileType(file) == FILE_TYPE_DISK || GetFileType(file) == FILE_TYPE_CHAR;
    CloseHandle(file);
    if (!disk_file) failure_ = not_a_regular_file;
    return disk_file;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) {
    failure_ = reason_of(error);
    return false;
  }
  const DWORD attributes = GetFileAttributesA(directory_of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    failure_ = reason_of(GetLastError());
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    failure_ = std::strerror(ENOTDIR);
    return false;
  }
  if (may_add_file(directory_of(path))) return true;
  failure_ = std::strerror(EACCES);
  return false;
}

bool append_file::open() {
  if (file_ != nullptr) {
    CloseHandle(file_);
    file_ = nullptr;
  }
  if (path_.empty()) return false;
  HANDLE file = open_for_append(path_, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) {
    failure_ = reason_of(GetLastError());
    return false;
  }
  file_ = file;
  return true;
}

bool append_file::write_line_and_close(std::string_view line) {
  const bool locked = lock_for_append(file_);
  std::string record = ends_torn(file_) ? "\r\n" : "";
  record += line;
  record += "\r\n";
  LARGE_INTEGER size_before{};
  const bool disk_file = GetFileType(file_) == FILE_TYPE_DISK && GetFileSizeEx(file_, &size_before);
  DWORD written = 0;
  const bool whole =
      WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) != 0 &&
      written == record.size();
  if (!whole) {
    const DWORD error = GetLastError();
    failure_ = reason_of(error == ERROR_SUCCESS ? ERROR_HANDLE_DISK_FULL : error);
    LARGE_INTEGER size_after{};
    const bool grown = disk_file && GetFileSizeEx(file_, &size_after) &&
                       size_after.QuadPart != size_before.QuadPart;
    if (grown && !locked) {
      failure_ += " (the log could not be locked, so it is left as it is)";
    } else if (grown && !cut_back(path_, size_before.QuadPart)) {
      failure_ += " (cutting the log back failed: " + reason_of(GetLastError()) + ")";
    }
  }
  if (locked) unlock_after_append(file_);
  const bool closed = CloseHandle(file_) != 0;
  if (!closed && whole) failure_ = reason_of(GetLastError());
  file_ = nullptr;
  return whole && closed;
}

std::string append_file::tail(std::size_t size) const {
  LARGE_INTEGER length{};
  if (file_ == nullptr || GetFileType(file_) != FILE_TYPE_DISK || !GetFileSizeEx(file_, &length)) {
    return {};
  }
  const LONGLONG wanted = static_cast<LONGLONG>(size);
  const LONGLONG start = length.QuadPart > wanted ? length.QuadPart - wanted : 0;
  std::string text(static_cast<std::size_t>(length.QuadPart - start), '\0');
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(start & 0xffffffff);
  at.OffsetHigh = static_cast<DWORD>(start >> 32);
  DWORD read = 0;
  if (!text.empty() &&
      (!ReadFile(file_, text.data(), static_cast<DWORD>(text.size()), &read, &at) ||
       read != text.size())) {
    return {};
  }
  return text;
}

state_file::~state_file() = default;

bool state_file::reserve(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(directory_of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    failure_ = reason_of(GetLastError());
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    failure_ = reason_of(ERROR_DIRECTORY);
    return false;
  }
  path_ = path;
  return true;
}

std::optional<std::string> state_file::read(std::size_t limit) const {
  if (path_.empty()) return std::nullopt;
  HANDLE file = CreateFileA(path_.c_str(), FILE_READ_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text(limit + 1, '\0');
  DWORD read = 0;
  const bool whole = GetFileType(file) == FILE_TYPE_DISK &&
                     ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  if (!whole || read > limit) return std::nullopt;
  text.resize(read);
  return text;
}

replace_result state_file::replace(std::string_view content) {
  if (path_.empty()) return replace_result::not_opened;
  // The new file's name: the system's random numbers make it one that no one can guess.
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
    unsigned int high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0) {
      high = GetCurrentProcessId();
      low = static_cast<unsigned int>(GetTickCount64());
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", high, low);
    temporary = path_ + "." + digits;
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    failure_ = reason_of(GetLastError());
    return replace_result::not_opened;
  }
  DWORD written = 0;
  const bool whole =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) != 0 &&
      written == content.size() && FlushFileBuffers(file) != 0;
  DWORD error = whole ? 0 : GetLastError();
  if (!whole && error == 0) error = ERROR_WRITE_FAULT;
  if (CloseHandle(file) == 0 && error == 0) error = GetLastError();
  if (error == 0 && MoveFileExA(temporary.c_str(), path_.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
    return replace_result::done;
  }
  if (error == 0) error = GetLastError();
  failure_ = reason_of(error);
  DeleteFileA(temporary.c_str());
  return replace_result::not_written;
}

}  // namespace host
