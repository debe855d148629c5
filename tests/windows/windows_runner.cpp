#include "windows/windows_runner.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// The invariant locale keeps the result independent of the user's settings; Path and PATH are the
// same name.
bool same_name(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The test's own environment with the changes applied, as a block for CreateProcess.
std::string environment_block(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  char* strings = GetEnvironmentStringsA();
  // The block is a row of NUL-terminated strings, and an empty string marks its end.
  for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : changes) {
    // The old entry goes even when a new value follows, so a name never appears twice under
    // different case.
    std::erase_if(entries, [&](const std::string& entry) {
      // Windows keeps entries such as =C:=C:\dir, whose names begin with '='. Searching from index
      // 1 finds the second '=', so the name is =C: and not empty.
      const std::size_t equals = entry.find('=', 1);
      return same_name(entry.substr(0, equals), name);
    });
    if (value) entries.push_back(name + "=" + *value);
  }
  std::string block;
  for (const std::string& entry : entries) {
    block += entry;
    block += '\0';
  }
  // One more NUL closes the block: A=1 and B=2 become A=1\0B=2\0\0.
  block += '\0';
  return block;
}

// The handle can be inherited by a child process. The caller must close it; a failed open throws,
// so no invalid handle is returned.
HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return file;
}

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty text.
std::string read_file(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

}  // namespace

windows_result run_command_line(const std::string& program, const std::string& command_line,
                                const windows_options& options) {
  // Output goes to files rather than pipes, so no reading order can block the child.
  const windows_temp_dir capture;
  if (options.input) capture.write("in", *options.input);
  HANDLE input =
      inheritable_file(options.input ? capture.file("in") : "NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE output = inheritable_file(capture.file("out"), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE error = inheritable_file(capture.file("err"), GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::string environment = environment_block(options.environment);
  PROCESS_INFORMATION child{};
  // Under wine a start now and then fails with ERROR_INTERNAL_ERROR, nothing of the program
  // having run; such a start is made again, a few times at most.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string line = command_line;  // CreateProcessA may write into it
    started = CreateProcessA(
        program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, environment.data(),
        options.working_directory.empty() ? nullptr : options.working_directory.c_str(), &startup,
        &child);
    start_error = GetLastError();
    if (started || start_error != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  if (!started) {
    throw std::runtime_error("cannot start " + program + ": error " + std::to_string(start_error));
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(child.hProcess, &exit_code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  windows_result result;
  result.out = read_file(capture.file("out"));
  result.err = read_file(capture.file("err"));
  result.exit_code = static_cast<int>(exit_code);
  return result;
}

std::string windows_path(const std::string& built_path) {
  std::string path = built_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // /build/wexo.exe becomes Z:\build\wexo.exe, while C:/build/wexo.exe only has its slashes
  // turned.
  if (!path.empty() && path[0] == '\\') path.insert(0, "Z:");
  return path;
}

windows_temp_dir::windows_temp_dir() {
  // Shared by all objects in the process and raised only when a name is taken, so the number of a
  // removed directory can be used again.
  static unsigned counter = 0;
  char base[MAX_PATH + 1] = "";
  GetTempPathA(sizeof base, base);
  std::string path = std::string(base) + "wexo-test-" + std::to_string(GetCurrentProcessId());
  for (;; ++counter) {
    const std::string candidate = path + "-" + std::to_string(counter);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    // Only a taken name leads to another try. Any other error would repeat for each number, so it
    // throws.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      throw std::runtime_error("cannot make " + candidate);
  }
}

windows_temp_dir::~windows_temp_dir() {
  // With an error code remove_all reports failures there and does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string windows_temp_dir::file(const std::string& name) const { return path_ + "\\" + name; }

void windows_temp_dir::write(const std::string& name, const std::string& content) const {
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream stream(file(name), std::ios::binary);
  stream << content;
}

void windows_temp_dir::make_directory(const std::string& name) const {
  std::filesystem::create_directories(file(name));
}

std::optional<std::string> windows_temp_dir::read(const std::string& name) const {
  // Checked first because read_file gives empty text for a missing file too.
  if (GetFileAttributesA(file(name).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return read_file(file(name));
}

void windows_temp_dir::copy_in(const std::string& source, const std::string& name) const {
  const std::filesystem::path target(file(name));
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
}

std::string without_cr(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped: a\r\r\n becomes a\r\n, and a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}
