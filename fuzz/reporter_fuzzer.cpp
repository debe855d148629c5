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
//
// Each pair of logs also goes through the other formats and --check: the reports in CSV,
// JSON and HTML must end as the text reports do, with output in its form; --records in
// each format and --check must agree with each other and with the system report on which
// log holds an invalid line. Last, the input's final bytes, read backwards, make an
// argument vector of classic and long options, values and dates, which must end with one
// of the reporter's exit codes and its message.
//
// All of these runs are made on one thread, then once more on 4 threads with chunks of 64
// bytes (WEXA_THREADS, WEXA_TEST_CHUNK_BYTES), so that even a short log is read in many
// chunks on several threads; each run must give the same exit code, standard output and
// standard error byte for byte as on one thread.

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
#include "output_checks.h"
#include "reporter/exit_codes.h"
#include "reporter/main_flow.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/record_scanning.h"

namespace {

// Fields of each CSV line: report, date, program, arguments, runs, seconds, share, then the
// run facts' failures, user_seconds, system_seconds, max_rss_kib; and of the records: start,
// end, seconds, program, arguments, exit_status, signal, user_seconds, system_seconds,
// max_rss_kib.
constexpr std::size_t report_csv_fields = 11;
constexpr std::size_t records_csv_fields = 10;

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

const std::string banner = "Tavrin's Program Log Reporter\nVersion 1.00 of 2 January 1988\n\n";

// The usage text, as the reporter prints it for a command line that asks for nothing.
std::string usage_text;

[[noreturn]] void fail(const char* what, const std::vector<std::string>& options,
                       const std::string& detail = {}) {
  std::fprintf(stderr, "%s; options:", what);
  for (const std::string& option : options) std::fprintf(stderr, " \"%s\"", option.c_str());
  std::fprintf(stderr, "\n%s\n", detail.c_str());
  std::abort();
}

// What one run of the reporter left: its exit code and what it wrote to each stream, the
// message of a fatal error last on standard error, as the program's main writes it.
struct run_outcome {
  int exit_code = 0;
  std::string out;
  std::string err;
};

// A stream in memory that takes the place of stdout or stderr while it lives. The sanitizers
// write to the file descriptor, not to the stream, so their reports still come out.
class caught_stream {
 public:
  explicit caught_stream(std::FILE*& standard) : standard_(standard), saved_(standard) {
    caught_ = open_memstream(&text_, &size_);
    if (caught_ == nullptr) std::abort();
    standard_ = caught_;
  }
  ~caught_stream() {
    release();
    std::free(text_);
  }
  caught_stream(const caught_stream&) = delete;
  caught_stream& operator=(const caught_stream&) = delete;

  // Puts the standard stream back and gives what was written.
  std::string release() {
    if (caught_ != nullptr) {
      std::fclose(caught_);
      caught_ = nullptr;
      standard_ = saved_;
    }
    return std::string(text_ == nullptr ? "" : text_, size_);
  }

 private:
  std::FILE*& standard_;
  std::FILE* saved_;
  std::FILE* caught_ = nullptr;
  char* text_ = nullptr;
  std::size_t size_ = 0;
};

run_outcome run_caught(const std::vector<std::string>& options) {
  std::vector<std::string> command_line{"wexa"};
  command_line.insert(command_line.end(), options.begin(), options.end());
  run_outcome outcome;
  caught_stream out(stdout);
  caught_stream err(stderr);
  try {
    outcome.exit_code = run_reporter(command_line);
  } catch (const fatal_error& failure) {
    if (!expected_failure(failure)) {
      err.release();
      fail("unexpected failure", options,
           std::to_string(failure.exit_code()) + ": " + failure.what());
    }
    outcome.exit_code = failure.exit_code();
    std::fputs(failure.what(), stderr);
  }
  outcome.out = out.release();
  outcome.err = err.release();
  return outcome;
}

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The message after the banner names one of the two logs' invalid lines, and points at
// --check.
bool invalid_data_message(const std::string& message) {
  const std::string_view hint = "\nWEXA: wexa --check lists every invalid line\n";
  for (const char* log : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
    const std::string start = std::string("WEXA: invalid data in ") + log + " around line ";
    if (!starts_with(message, start) || !ends_with(message, hint)) continue;
    if (message.size() < start.size() + hint.size()) continue;
    const std::string number =
        message.substr(start.size(), message.size() - start.size() - hint.size());
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
      return true;
    }
  }
  return false;
}

// A refusal of a word of the command line: WEXA: bad date "..." or bad format "...".
bool refusal_message(const std::string& message) {
  return (starts_with(message, "WEXA: bad date \"") ||
          starts_with(message, "WEXA: bad format \"")) &&
         ends_with(message, "\"\n") && message.find('\n') == message.size() - 1;
}

// The end of a run that passed over invalid lines: WEXA: N invalid line(s) skipped; ...
bool skipped_message(const std::string& message) {
  const std::string_view start = "WEXA: ";
  if (!starts_with(message, start)) return false;
  const std::size_t digits = message.find_first_not_of("0123456789", start.size());
  if (digits == start.size() || digits == std::string::npos || message[start.size()] == '0') {
    return false;
  }
  const std::string rest = message.substr(digits);
  const bool one = message.substr(start.size(), digits - start.size()) == "1";
  return rest == (one ? " invalid line skipped; wexa --check lists them\n"
                      : " invalid lines skipped; wexa --check lists them\n");
}

// A misused long option named before the usage text: one line of its own.
bool misuse_message(const std::string& message) {
  return starts_with(message, "WEXA: ") && ends_with(message, "\n") &&
         message.find('\n') == message.size() - 1;
}

// Every exit code with the messages that may go with it, and nothing else. The logs are
// there, so no open failure is expected.
void check_outcome(const run_outcome& outcome, const std::vector<std::string>& options) {
  const std::string message =
      starts_with(outcome.err, banner) ? outcome.err.substr(banner.size()) : std::string();
  const bool banner_first = starts_with(outcome.err, banner);
  bool known = false;
  switch (outcome.exit_code) {
    case wexa_exit::ok:
      known = (banner_first && (message.empty() || skipped_message(message))) ||
              (outcome.err.empty() && (starts_with(outcome.out, usage_text + "\nLong options") ||
                                       starts_with(outcome.out, "wexa ")));
      break;
    case wexa_exit::usage:
      known = banner_first &&
              (((message.empty() || misuse_message(message)) && outcome.out == usage_text) ||
               (refusal_message(message) && outcome.out.empty()));
      break;
    case wexa_exit::out_of_memory:
      known = banner_first && message == "WEXA: Out of Memory\n";
      break;
    case wexa_exit::invalid_data:
      // --check names the lines on standard output instead.
      known = banner_first && (invalid_data_message(message) || message.empty());
      break;
    default: break;
  }
  if (!known) {
    fail("unexpected outcome", options,
         "exit " + std::to_string(outcome.exit_code) + ", standard error:\n" + outcome.err);
  }
}

// One run of the reporter and what it left.
struct recorded_run {
  std::vector<std::string> options;
  run_outcome outcome;
};

// Every run made for one input, in order, so that the same runs on threads can be held to
// them.
using run_list = std::vector<recorded_run>;

run_outcome run_once(const std::vector<std::string>& options, run_list& runs) {
  run_outcome outcome = run_caught(options);
  check_outcome(outcome, options);
  runs.push_back({options, outcome});
  return outcome;
}

// The reports in each other format end as the text reports did, and write their form.
void run_in_every_format(const std::vector<std::string>& reports, const run_outcome& text,
                         run_list& runs) {
  for (const char* format : {"--format=csv", "--format=json", "--format=html"}) {
    std::vector<std::string> options = reports;
    options.push_back(format);
    const run_outcome outcome = run_once(options, runs);
    if (outcome.exit_code != text.exit_code || outcome.err != text.err) {
      fail("a format ends otherwise than the text", options, outcome.err + "\n--\n" + text.err);
    }
    const std::string_view name(format);
    bool shaped = true;
    if (name.ends_with("csv")) {
      const auto counts = csv_field_counts(outcome.out);
      shaped = counts && !counts->empty();
      for (std::size_t i = 0; shaped && i < counts->size(); ++i) {
        shaped = (*counts)[i] == report_csv_fields;
      }
    } else if (name.ends_with("json")) {
      shaped = json_lines_shape(outcome.out);
    } else {
      // The page is written whole at the end, or not at all.
      shaped = outcome.exit_code == wexa_exit::ok ? whole_page(outcome.out) : outcome.out.empty();
    }
    if (!shaped) fail("output not in its form", options, outcome.out);
  }
}

// --records in each format, --check, and the system report agree on which log holds an
// invalid line: the records read the whole master log and no table, the system report the
// whole system log and no table.
void check_logs_agree(const run_outcome& system_report, run_list& runs) {
  const run_outcome check = run_once({"--check"}, runs);
  const check_listing listing = read_check_output(check.out);
  if (!listing.well_formed || check.err != banner ||
      check.exit_code != (listing.master_lines + listing.system_lines > 0 ? wexa_exit::invalid_data
                                                                          : wexa_exit::ok)) {
    fail("--check output out of form", {"--check"}, check.out);
  }
  const bool system_invalid = system_report.exit_code == wexa_exit::invalid_data;
  if (system_invalid != (listing.system_lines > 0)) {
    fail("--check and /SY disagree", {"--check"}, check.out + "--\n" + system_report.err);
  }
  // Every report passes over the lines that --check names, and counts them as it does.
  const std::vector<std::string> skipping = {"/OT", "/DT", "/OP", "/DP", "/SY", "--skip-invalid"};
  const run_outcome skipped = run_once(skipping, runs);
  const std::size_t named = listing.master_lines + listing.system_lines;
  const std::string told = named == 0 ? std::string()
                                      : "WEXA: " + std::to_string(named) + " invalid line" +
                                            (named == 1 ? "" : "s") +
                                            " skipped; wexa --check lists them\n";
  if (skipped.exit_code == wexa_exit::ok ? skipped.err != banner + told
                                         : skipped.exit_code != wexa_exit::out_of_memory) {
    fail("--skip-invalid and --check disagree", skipping, check.out + "--\n" + skipped.err);
  }
  for (const char* format : {"--format=text", "--format=json", "--format=html"}) {
    const std::vector<std::string> options = {"--records", format};
    const run_outcome records = run_once(options, runs);
    const bool invalid = records.exit_code == wexa_exit::invalid_data;
    if ((records.exit_code != wexa_exit::ok && !invalid) ||
        (invalid && !starts_with(records.err, banner + "WEXA: invalid data in WEXO.UTG")) ||
        invalid != (listing.master_lines > 0)) {
      fail("--records and --check disagree", options, check.out + "--\n" + records.err);
    }
    const std::string_view name(format);
    bool shaped = true;
    if (name.ends_with("text")) {
      const auto counts = csv_field_counts(records.out);
      shaped = counts && !counts->empty();
      for (std::size_t i = 0; shaped && i < counts->size(); ++i) {
        shaped = (*counts)[i] == records_csv_fields;
      }
    } else if (name.ends_with("json")) {
      shaped = json_lines_shape(records.out);
    } else {
      shaped = invalid || whole_page(records.out);
    }
    if (!shaped) fail("records not in their form", options, records.out);
  }
}

void run_every_report(std::string_view master_log, std::string_view system_log, run_list& runs) {
  write_file(log_directory + "/WEXO.UTG", master_log);
  write_file(log_directory + "/SYSUSAGE.UTG", system_log);
  const std::vector<std::string> all = {"/OT", "/DT", "/OP", "/DP", "/SY"};
  run_in_every_format(all, run_once(all, runs), runs);
  run_outcome system_report;
  for (const char* option : {"/OT", "/DT", "/OP", "/DP", "/SY"}) {
    system_report = run_once({option}, runs);
  }
  check_logs_agree(system_report, runs);
}

// The pieces of an argument vector.
const char* const classic_options[] = {"/OT", "/DT",  "/OP", "/DP", "/SY",
                                       "-ot", "/dPx", "/XY", "/",   "-"};
const char* const long_words[] = {"--records",   "--check", "--help",        "--version",
                                  "--records=1", "--",      "--bogus",       "--format",
                                  "--since",     "--until", "--skip-invalid"};
const char* const format_words[] = {"text", "csv", "json", "html", "CSV", ""};
const char* const date_words[] = {"today",      "yesterday",  "0d",         "1d",
                                  "7d",         "99999d",     "100000d",    "2026-12-24",
                                  "1988-01-04", "2028-02-29", "2026-02-29", "2026-13-01",
                                  "",           "tomorrow",   "-1d",        "7D"};

template <typename T, std::size_t count>
const char* pick(const T (&words)[count], unsigned char choice) {
  return words[choice % count];
}

// An argument vector made from the input's bytes, read from its end: a count, then for each
// argument a kind and a choice. A free word is a piece of the input, up to a zero byte,
// which no argument can hold.
std::vector<std::string> arguments_from(std::string_view input) {
  std::size_t taken = 0;
  const auto next = [&]() -> unsigned char {
    return taken < input.size() ? static_cast<unsigned char>(input[input.size() - 1 - taken++]) : 0;
  };
  std::vector<std::string> arguments;
  for (int count = next() % 7; count > 0; --count) {
    const unsigned char kind = next();
    const unsigned char choice = next();
    switch (kind % 8) {
      case 0:
      case 1: arguments.emplace_back(pick(classic_options, choice)); break;
      case 2: arguments.emplace_back(pick(long_words, choice)); break;
      case 3: arguments.push_back(std::string("--format=") + pick(format_words, choice)); break;
      case 4: arguments.push_back(std::string("--since=") + pick(date_words, choice)); break;
      case 5: arguments.push_back(std::string("--until=") + pick(date_words, choice)); break;
      case 6:
        arguments.emplace_back(choice & 1 ? pick(date_words, choice >> 1)
                                          : pick(format_words, choice >> 1));
        break;
      default: {
        const std::size_t start = input.empty() ? 0 : choice * 7u % input.size();
        std::string_view word = input.substr(start, next() % 16);
        arguments.emplace_back(word.substr(0, word.find('\0')));
      }
    }
  }
  return arguments;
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

void run_across_blocks(std::string_view input, run_list& runs) {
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
  run_once({"/OP", "/SY"}, runs);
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

// A scan for counting found the start date, the elapsed seconds and the fields as the whole
// scan did, the argument string's length only where it was asked for.
bool same_counted_parts(const run_record_parts& counted, const run_record_parts& whole,
                        bool argument_length) {
  return counted.start_reading.year == whole.start_reading.year &&
         counted.start_reading.month == whole.start_reading.month &&
         counted.start_reading.day == whole.start_reading.day &&
         std::bit_cast<std::uint64_t>(counted.elapsed) ==
             std::bit_cast<std::uint64_t>(whole.elapsed) &&
         counted.program_name == whole.program_name &&
         counted.program_name_length == whole.program_name_length &&
         counted.argument_string == whole.argument_string &&
         (!argument_length || counted.argument_string_length == whole.argument_string_length);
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
  // A scan for counting takes the same of what it is sure to take.
  for (const bool argument_length : {false, true}) {
    run_record_parts counted;
    const bool counted_record = scan_run_record_to_count(text, counted, argument_length);
    if (counted_record != fast_record ||
        (fast_record && !same_counted_parts(counted, fast_parts, argument_length))) {
      scan_paths_differ("run record scanned for counting", line);
    }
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

// Every run for an input, as the reading settings of the environment make them: every report
// over the logs the input makes, an argument vector from its end, and for an input that asks
// for it a log that straddles a block of the reader.
run_list every_run(std::string_view input) {
  run_list runs;
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos) {
    run_every_report(input, {}, runs);
  } else {
    run_every_report(input.substr(0, split), input.substr(split + 1), runs);
  }
  run_every_report(input, input, runs);
  run_once(arguments_from(input), runs);
  if (!input.empty() && static_cast<unsigned char>(input[0]) == 0xff) {
    run_across_blocks(input, runs);
  }
  return runs;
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
  setenv("WEXA_TEST_LINE_PAUSES", "0", 1);
  // Reports and the banner cost nothing on /dev/null; libFuzzer keeps its own stderr
  // when started with -close_fd_mask=2.
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) std::abort();
  close(null_fd);
  usage_text = run_caught({"/XY"}).out;
  if (!starts_with(usage_text, "Usage:\n")) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  compare_scan_paths_on_lines(input);
  setenv("WEXA_THREADS", "1", 1);
  unsetenv("WEXA_TEST_CHUNK_BYTES");
  const run_list one_thread = every_run(input);
  setenv("WEXA_THREADS", "4", 1);
  setenv("WEXA_TEST_CHUNK_BYTES", "64", 1);
  const run_list threads = every_run(input);
  if (threads.size() != one_thread.size()) std::abort();
  for (std::size_t i = 0; i < one_thread.size(); ++i) {
    const run_outcome& alone = one_thread[i].outcome;
    const run_outcome& shared = threads[i].outcome;
    if (shared.exit_code != alone.exit_code || shared.out != alone.out || shared.err != alone.err) {
      fail("4 threads with chunks of 64 bytes end otherwise than one thread", one_thread[i].options,
           "exit " + std::to_string(alone.exit_code) + " against " +
               std::to_string(shared.exit_code) + "; standard error:\n" + alone.err + "--\n" +
               shared.err);
    }
  }
  return 0;
}
