// Feeds arbitrary bytes to wexa as its two logs and runs every report over them in process.
// Each run must end with exit code 0, 2 or 3 and the message that goes with the code;
// the sanitizers catch crashes, leaks and reads out of bounds, and libFuzzer's -timeout
// catches a report that never ends. Every line of the input is also given to the fast and
// the plain scan path, which must take it apart alike.
//
// The input is split at its first zero byte: what comes before it is the master log, what
// follows it the system log. The whole input is then also given as both logs, so that zero
// bytes reach the master log too. An input whose first byte is 0xff is, last, put after some
// 128 KiB of valid lines, so that it starts just before the point where the reader takes its
// next block from the file and its lines and line ends straddle two blocks. The second byte
// tells how far before that point it starts; the two bytes are left out of the logs. That
// run is costly, so it is kept to the inputs that ask for it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/exit_codes.h"
#include "reporter/log_stream.h"
#include "reporter/main_flow.h"
#include "reporter/record_scanning.h"

namespace {

std::string log_directory;

void write_file(const std::string& path, std::string_view content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    std::abort();
  }
  std::fclose(file);
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A fatal error must carry the code and message of one of the reporter's own failures.
bool expected_failure(const fatal_error& failure) {
  const std::string message = failure.what();
  switch (failure.exit_code()) {
    // Of the failures with this code only the tables' can come from the logs' contents.
    case wexa_exit::out_of_memory: return message == "WEXA: Out of Memory\n";
    case wexa_exit::invalid_data:
      return starts_with(message, "WEXA: invalid data in WEXO.UTG around line ") ||
             starts_with(message, "WEXA: invalid data in SYSUSAGE.UTG around line ");
    default: return false;
  }
}

void run_once(const std::vector<std::string>& options) {
  std::vector<std::string> command_line{"wexa"};
  command_line.insert(command_line.end(), options.begin(), options.end());
  try {
    if (run_reporter(command_line) != wexa_exit::ok) std::abort();
  } catch (const fatal_error& failure) {
    if (!expected_failure(failure)) {
      std::fprintf(stderr, "unexpected failure %d: %s", failure.exit_code(), failure.what());
      std::abort();
    }
  }
  std::fflush(stdout);
}

void run_every_report(std::string_view master_log, std::string_view system_log) {
  write_file(log_directory + "/WEXO.UTG", master_log);
  write_file(log_directory + "/SYSUSAGE.UTG", system_log);
  run_once({"/OT", "/DT", "/OP", "/DP", "/SY"});
  for (const char* option : {"/OT", "/DT", "/OP", "/DP", "/SY"}) run_once({option});
}

// Valid lines of exactly `length` bytes in all (at least two lines' worth): copies of
// head + tail, the last one with padding between head and tail to make up the length.
std::string valid_lines(std::size_t length, std::string_view head, std::string_view tail,
                        char padding) {
  const std::size_t line = head.size() + tail.size();
  const std::size_t whole_lines = length / line - 2;
  std::string lines;
  lines.reserve(length);
  for (std::size_t i = 0; i < whole_lines; ++i) {
    lines += head;
    lines += tail;
  }
  lines += head;
  lines.append(length - lines.size() - tail.size(), padding);
  lines += tail;
  return lines;
}

void run_across_blocks(std::string_view input) {
  const std::size_t before_end = input.size() < 2 ? 1 : 1 + static_cast<unsigned char>(input[1]);
  const std::size_t length = log_stream::buffer_size - before_end;
  std::string master_log =
      valid_lines(length, "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 1.00 {[F]} {[", "]}\n", 'x');
  std::string system_log = valid_lines(length, "on  88 01 04 08:00:00.00 ", "\n", ' ');
  // The two bytes that chose this run are not part of the logs.
  const std::string_view lines = input.substr(std::min<std::size_t>(input.size(), 2));
  master_log += lines;
  system_log += lines;
  write_file(log_directory + "/WEXO.UTG", master_log);
  write_file(log_directory + "/SYSUSAGE.UTG", system_log);
  // One pass over each log is enough here: the reading is what this run is for.
  run_once({"/OP", "/SY"});
}

bool same_reading(const logged_reading& a, const logged_reading& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hours == b.hours &&
         a.minutes == b.minutes && a.seconds == b.seconds && a.hundredths == b.hundredths;
}

// Both scans of a run record found the same readings, the same elapsed seconds to the bit
// and the fields in the same places.
bool same_parts(const run_record_parts& a, const run_record_parts& b) {
  return same_reading(a.start_reading, b.start_reading) &&
         same_reading(a.end_reading, b.end_reading) &&
         std::bit_cast<std::uint64_t>(a.elapsed) == std::bit_cast<std::uint64_t>(b.elapsed) &&
         a.program_name == b.program_name && a.program_name_length == b.program_name_length &&
         a.argument_string == b.argument_string &&
         a.argument_string_length == b.argument_string_length;
}

[[noreturn]] void scan_paths_differ(const char* what, std::string_view line) {
  std::fprintf(stderr, "the fast and the plain scan differ on a %s in the line \"%.*s\"\n", what,
               static_cast<int>(line.size()), line.data());
  std::abort();
}

// Scans a line as a run record and as readings where the readers look for them, by the fast
// and by the plain path. The line lies in a buffer as a reader holds it: its text, a zero
// byte, and scan_room more bytes, here those that follow the line in the input. No more is
// allocated, so that AddressSanitizer sees a scanner that reads further.
void compare_scan_paths(std::string_view line, std::string_view rest) {
  const std::size_t size = line.size() + 1 + scan_room;
  const std::unique_ptr<char[]> buffer(new char[size]());
  std::copy(line.begin(), line.end(), buffer.get());
  std::copy_n(rest.begin(), std::min(rest.size(), scan_room), buffer.get() + line.size() + 1);
  const char* const text = buffer.get();

  run_record_parts fast_parts;
  run_record_parts plain_parts;
  const bool fast_record = scan_run_record(text, fast_parts);
  if (fast_record != plain_scan::scan_run_record(text, plain_parts) ||
      (fast_record && !same_parts(fast_parts, plain_parts))) {
    scan_paths_differ("run record", line);
  }
  // A power record's reading begins after its first four characters.
  for (const std::size_t offset : {std::size_t{0}, std::min<std::size_t>(4, std::strlen(text))}) {
    const char* fast_at = text + offset;
    const char* plain_at = text + offset;
    logged_reading fast_reading;
    logged_reading plain_reading;
    const bool fast_scanned = scan_reading(fast_at, fast_reading);
    if (fast_scanned != plain_scan::scan_reading(plain_at, plain_reading) ||
        (fast_scanned && (fast_at != plain_at || !same_reading(fast_reading, plain_reading)))) {
      scan_paths_differ("reading", line);
    }
  }
}

// Every line of the input, split at its line feeds.
void compare_scan_paths_on_lines(std::string_view input) {
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view rest = end < input.size() ? input.substr(end + 1) : std::string_view{};
    compare_scan_paths(input.substr(start, end - start), rest);
    start = end + 1;
  }
}

void remove_log_directory() {
  std::remove((log_directory + "/WEXO.UTG").c_str());
  std::remove((log_directory + "/SYSUSAGE.UTG").c_str());
  rmdir(log_directory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/wexa-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  log_directory = pattern;
  std::atexit(remove_log_directory);
  setenv("WEXO", pattern, 1);
  // No logger appends here, so a log that ends inside a line is not waited on.
  log_stream::unfinished_line_pauses = 0;
  // Reports and the banner cost nothing on /dev/null; libFuzzer keeps its own stderr
  // when started with -close_fd_mask=2.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) std::abort();
  close(null_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  compare_scan_paths_on_lines(input);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) {
    run_every_report(input, {});
  } else {
    run_every_report(input.substr(0, split), input.substr(split + 1));
  }
  run_every_report(input, input);
  if (!input.empty() && static_cast<unsigned char>(input[0]) == 0xff) run_across_blocks(input);
  return 0;
}
