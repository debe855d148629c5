#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/fatal_error.h"
#include "reporter/count/tables.h"
#include "reporter/exit_codes.h"
#include "reporter/output/number_text.h"
#include "reporter/read/logged_reading.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/reading_settings.h"
#include "reporter/read/run_batch.h"
#include "reporter/read/run_keys.h"
#include "support/temp_dir.h"

// Checks shared by the tests of the log readers and the tables, and the readings and
// records they use.

/// Settings that read a log of any size on `threads` threads (1: the calling thread alone)
/// in chunks of `chunk_bytes` (0: the usual size).
inline reading_settings on_threads(int threads, std::size_t chunk_bytes) {
  reading_settings settings;
  settings.threads = threads;
  settings.fewest_bytes_for_threads = 0;
  if (chunk_bytes > 0) settings.chunk_size = chunk_bytes;
  return settings;
}

/// The runs of one pass over a master log, one at a time: next() gives the next run, or
/// null at the end of the pass, and throws where the reader throws. A run stays valid until
/// the next call.
class run_cursor {
 public:
  explicit run_cursor(master_log_reader& log, const pass_needs& needs = {.readings = true})
      : log_(log) {
    log_.open(needs);
  }
  const parsed_run* next() {
    while (at_ == batch_.runs().size()) {
      at_ = 0;
      if (!log_.next(batch_)) return nullptr;
    }
    return &batch_.runs()[at_++];
  }

 private:
  master_log_reader& log_;
  run_batch batch_;
  std::size_t at_ = 0;
};

/// A run's fields as the tables keep them.
inline std::string kept_name(const parsed_run& run) {
  return std::string(run.program_name, run.kept_program_name_length());
}
inline std::string kept_arguments(const parsed_run& run) {
  return std::string(run.argument_string, run.kept_argument_string_length());
}

/// A reading as the reporter reads it from a log, of the given local date and time.
inline logged_reading logged_at(int year, int month, int day, int hours, int minutes, int seconds,
                                int hundredths) {
  logged_reading r;
  r.year = static_cast<std::int16_t>(year - 1900);
  r.month = static_cast<std::int16_t>(month);
  r.day = static_cast<std::int16_t>(day);
  r.hours = static_cast<std::int16_t>(hours);
  r.minutes = static_cast<std::int16_t>(minutes);
  r.seconds = static_cast<std::int16_t>(seconds);
  r.hundredths = static_cast<std::int16_t>(hundredths);
  return r;
}

/// A run record whose argument string is padded with dots so that the line, its line end
/// included, is exactly the given number of bytes long.
inline std::string record_of_length(std::size_t length, const std::string& line_end) {
  std::string line = "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 1.00 {[PAD]} {[";
  line.append(length - line.size() - 2 - line_end.size(), '.');
  return line + "]}" + line_end;
}

/// A reading as "year month day hours:minutes:seconds.hundredths", the numbers as read.
inline std::string text_of(const logged_reading& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d %d:%d:%d.%d", r.year, r.month, r.day, r.hours,
                r.minutes, r.seconds, r.hundredths);
  return text;
}

/// A line's bytes around the fields of a parsed run, with room after them for its reads.
struct run_line {
  char bytes[2 + kept_name_length + 5 + kept_argument_length + 2 + 32];
};

/// The run of the name and argument string, cut to what a run record keeps, as a worker
/// parses it from its line, `elapsed` in hundredths: the fields stand in `line` as
/// "{[name]} {[arguments]}".
inline parsed_run parsed_run_of(const char* name, const char* arguments, std::int64_t elapsed,
                                run_line& line) {
  const std::size_t name_length = std::min(std::strlen(name), kept_name_length);
  const std::size_t argument_length = std::min(std::strlen(arguments), kept_argument_length);
  std::memset(line.bytes, 0, sizeof line.bytes);
  char* const name_at = line.bytes + 2;
  char* const arguments_at = name_at + name_length + 5;
  std::memcpy(line.bytes, "{[", 2);
  std::memcpy(name_at, name, name_length);
  std::memcpy(name_at + name_length, "]} {[", 5);
  std::memcpy(arguments_at, arguments, argument_length);
  std::memcpy(arguments_at + argument_length, "]}", 2);
  parsed_run run{};
  run.keys = make_run_keys(name_at, name_length, arguments_at, argument_length);
  run.elapsed = elapsed;
  run.program_name = name_at;
  run.argument_string = arguments_at;
  run.program_name_length = static_cast<std::uint32_t>(name_length);
  run.argument_length = static_cast<std::uint32_t>(argument_length);
  return run;
}

/// The keys of a program name and argument string, cut as the tables keep them and taken
/// from fixed buffers: what the keys built from a line's fields must be.
inline run_keys keys_of_fields(const std::string& name, const std::string& arguments) {
  char program_name[kept_name_length + 1] = {};
  char argument_string[kept_argument_length + 1] = {};
  name.copy(program_name, kept_name_length);
  arguments.copy(argument_string, kept_argument_length);
  run_keys keys;
  keys.task = make_task_key_fixed(program_name, argument_string, task_argument_match_length);
  keys.task_hash = keys.task.hash();
  keys.program_hash = keys.program().hash();
  return keys;
}

/// The entries of a program table in order, each as "name|runs|seconds".
inline std::vector<std::string> program_lines(const program_table& programs) {
  std::vector<std::string> lines;
  for (int i = 0; i < programs.size(); ++i) {
    char line[256];
    std::snprintf(line, sizeof line, "%s|%u|%s", programs[i].program_name, programs[i].run_count,
                  format_seconds(programs[i].active_time).c_str());
    lines.push_back(line);
  }
  return lines;
}

/// Runs the call and returns the message and exit code of the fatal error it ends with;
/// {"no fatal error", 0} when it ends without one.
template <typename call>
std::pair<std::string, int> fatal_of(call&& body) {
  try {
    body();
  } catch (const fatal_error& error) {
    return {error.what(), error.exit_code()};
  }
  return {"no fatal error", 0};
}

/// File descriptors the process holds open, or -1 where the system does not list them.
inline int open_descriptors() {
#if defined(__linux__)
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
#else
  return -1;
#endif
}

/// Logs of bytes of every value, zero bytes and line feeds among them, in lines of any
/// length; each begins with a valid run record or power record.
inline std::vector<std::string> binary_logs() {
  std::vector<std::string> logs;
  std::uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string bytes =
        round % 2 == 0
            ? "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[REPORT.TXT]}"
            : "on  88 1 4 8:0:0.0 ";
    const std::size_t length = 1 + (state % 900);
    for (std::size_t i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      bytes += static_cast<char>(state >> 24);
    }
    logs.push_back(bytes);
  }
  return logs;
}

/// Checks the fatal errors of a reader whose log at the path is missing, then a directory:
/// the path and the reason, with the exit code of a log that cannot be opened.
template <typename reader>
void expect_cannot_open(const std::string& path) {
  reader log(path);
  const auto cannot_open = [&](const char* reason) {
    return std::make_pair("WEXO: Couldn't open input file \"" + path + "\"\nWEXA: " + reason + "\n",
                          wexa_exit::cannot_open);
  };
  EXPECT_EQ(fatal_of([&] { log.open(); }), cannot_open("No such file or directory"));
  std::filesystem::create_directory(path);
  EXPECT_EQ(fatal_of([&] { log.open(); }), cannot_open("not a regular file"));
}

/// Checks that a reader holds one descriptor however often it opens its log, and gives it
/// back when it is closed or goes, a fatal error on the way included. The log at the path
/// holds a valid record, then an invalid line; read_valid(log) reads one record and says
/// whether it is the valid one.
template <typename reader, typename read_call>
void expect_one_descriptor_held(const std::string& path, read_call read_valid) {
  const int before = open_descriptors();
  if (before < 0) GTEST_SKIP() << "this system does not list the open descriptors";
  {
    reader log(path);
    log.open();
    log.open();
    EXPECT_EQ(open_descriptors(), before + 1);
    log.close();
    EXPECT_EQ(open_descriptors(), before);
    log.open();
    ASSERT_TRUE(read_valid(log));
    EXPECT_EQ(fatal_of([&] { read_valid(log); }).second, wexa_exit::invalid_data);
  }
  EXPECT_EQ(open_descriptors(), before);
}

/// Checks that each of binary_logs(), written in turn as the named file, is read to its end
/// or ends in invalid data; read_all(log) opens the log and reads its records.
template <typename reader, typename read_call>
void expect_binary_logs_read(const temp_dir& directory, const std::string& name,
                             read_call read_all) {
  for (const std::string& bytes : binary_logs()) {
    reader log(directory.write(name, bytes));
    const auto [message, code] = fatal_of([&] { read_all(log); });
    if (code != 0) {
      EXPECT_EQ(code, wexa_exit::invalid_data) << message;
    }
  }
}
