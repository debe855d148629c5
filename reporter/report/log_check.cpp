#include "reporter/report/log_check.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/host.h"
#include "common/log_format.h"
#include "reporter/exit_codes.h"
#include "reporter/output/number_text.h"
#include "reporter/read/log_errors.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/power_line.h"
#include "reporter/read/record_scanning.h"

namespace {

// What the check of one log found.
struct log_tally {
  bool opened = false;
  bool missing = false;  // not opened because nothing is there under its name
  bool read_whole = false;
  std::uint32_t lines = 0;
  std::uint32_t invalid = 0;
  std::uint32_t unended_ons = 0;  ///< "on" records that another "on" follows
};

// The message of a failure to open or read a log, written at once, as the reports would end.
void report_failure(const std::string& message) {
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
}

// Reads every line of a log and hands it to `check` with its line number, which gives the
// reason a line is invalid or null. The reports read a line longer than a piece (log_stream.h) as
// several lines; the check numbers the lines of the file, so that the number it prints is the one
// to delete, and names a long line once, by its length when one of its pieces is invalid.
// With `may_be_missing`, a log that does not exist is no failure and gets no message.
template <typename Check>
log_tally check_lines(const std::string& path, const char* log_name,
                      const reading_settings& settings, bool may_be_missing, Check check) {
  log_tally tally;
  auto stream = std::make_unique<log_stream>(settings.unfinished_line_pauses);
  if (!stream->open(path)) {
    // The stream gives the reason as text; a second look tells whether nothing is there.
    if (may_be_missing) {
      const host::read_file again = host::open_for_reading(path);
      if (again.file != nullptr) std::fclose(again.file);
      tally.missing = again.missing;
    }
    if (!tally.missing) report_failure(cannot_open_message(path, stream->open_failure()));
    return tally;
  }
  tally.opened = true;
  auto copy = std::make_unique<char[]>(line_copy_size);
  bool line_goes_on = false;     // the last piece read was cut from a longer line
  const char* reason = nullptr;  // why the line being read is invalid, so far
  // A line read in more than one piece is longer than the longest line read whole.
  char long_line[48];
  std::snprintf(long_line, sizeof long_line, "line longer than %lu characters",
                static_cast<unsigned long>(longest_line_piece - 1));
  std::uint32_t pieces = 0;
  const auto end_line = [&] {
    if (reason != nullptr) {
      ++tally.invalid;
      std::printf("%s:%lu: %s\n", log_name, static_cast<unsigned long>(tally.lines),
                  pieces > 1 ? long_line : reason);
    }
    reason = nullptr;
    pieces = 0;
  };
  while (const char* line = stream->next_line(copy.get())) {
    if (!line_goes_on) ++tally.lines;
    ++pieces;
    if (const char* fault = check(line, tally.lines); fault != nullptr && reason == nullptr) {
      reason = fault;
    }
    // The piece after a piece of a longer line is the same line of the file.
    line_goes_on = stream->last_was_piece();
    if (!line_goes_on) end_line();
  }
  end_line();
  tally.read_whole = !stream->failed();
  if (!tally.read_whole) report_failure(cannot_read_message(path));
  return tally;
}

const char* power_line_fault(power_line_kind kind) {
  switch (kind) {
    case power_line_kind::not_power: return "begins with neither \"on \" nor \"off\"";
    case power_line_kind::bad_reading: return "bad reading";
    default: return nullptr;
  }
}

void print_tally(const char* log_name, const log_tally& tally) {
  if (tally.missing) {
    std::printf("%s: not present", log_name);
    return;
  }
  if (!tally.opened) {
    std::printf("%s not opened", log_name);
    return;
  }
  std::printf("%s: %lu line%s, %lu invalid", log_name, static_cast<unsigned long>(tally.lines),
              plural_suffix(tally.lines), static_cast<unsigned long>(tally.invalid));
  // Only a log that holds such a pair says so, so a summary of clean logs reads as before.
  if (tally.unended_ons > 0) {
    std::printf(", %lu on without off", static_cast<unsigned long>(tally.unended_ons));
  }
}

// Follows the records of the system log for "on" records that another "on" follows with no
// "off" between them: the machine went down unrecorded (a crash, a power cut), and the
// reports measure its on-time from the first of them. Each is named on its own line as a
// warning, which is not an invalid line; an invalid line between two "on"s ends the pair.
class unended_on_finder {
 public:
  // Looks at a line (or a piece of a long one) of the given number, of the kind read.
  void look_at(std::uint32_t line_number, power_line_kind kind, power_line_kind last_passed) {
    if (line_number == looked_at_) return;
    looked_at_ = line_number;
    const bool on = kind == power_line_kind::on ||
                    (kind == power_line_kind::repeated && last_passed == power_line_kind::on);
    if (on && last_on_ != 0) {
      ++found_;
      std::printf("%s:%lu: on without off (a crash?)\n", system_log_name.data(),
                  static_cast<unsigned long>(last_on_));
    }
    last_on_ = on ? line_number : 0;
  }
  std::uint32_t found() const { return found_; }

 private:
  std::uint32_t looked_at_ = 0;  // the line looked at last
  std::uint32_t last_on_ = 0;    // the line of the "on" just before, or 0
  std::uint32_t found_ = 0;
};

// The steps of the run record's form, each tried in turn on a line the scanner refused.
const char* run_record_fault(const char* line) {
  const char* at = line;
  logged_reading reading;
  if (!scan_reading(at, reading)) return "bad start reading";
  if (!scan_reading(at, reading)) return "bad end reading";
  const char* const bar = std::strchr(at, '|');
  if (bar == nullptr) return "no '|' after the readings";
  const char* number = bar + 1;
  if (*number != '\0') ++number;
  char* number_end = nullptr;
  const double seconds = std::strtod(number, &number_end);
  if (number_end == number) return "no elapsed seconds after the '|'";
  if (!std::isfinite(seconds) || std::fabs(seconds) > max_elapsed_seconds) {
    return "elapsed seconds out of range";
  }
  const char* const opening = std::strstr(number_end, "{[");
  if (opening == nullptr) return "no program field \"{[\" after the elapsed seconds";
  if (opening[2] == ']' || opening[2] == '\0' || opening[3] == '}') return "empty program name";
  return "not a run record";
}

}  // namespace

int check_logs(const std::string& master_log_path, const std::string& system_log_path,
               const reading_settings& settings) {
  // Both names are literals, so each ends in a zero byte.
  const char* const master_name = reporter_master_log_name.data();
  const char* const system_name = system_log_name.data();
  const log_tally master = check_lines(
      master_log_path, master_name, settings, false, [](const char* line, std::uint32_t) {
        run_record_parts parts;
        return scan_run_record(line, parts) ? nullptr : run_record_fault(line);
      });
  power_line_kind last_passed = power_line_kind::repeated;
  unended_on_finder unended_ons;
  // A machine that has recorded no power event yet has no system log.
  log_tally system =
      check_lines(system_log_path, system_name, settings, true,
                  [&last_passed, &unended_ons](const char* line, std::uint32_t line_number) {
                    logged_reading reading;
                    const power_line_kind kind = read_power_line(line, last_passed, reading);
                    unended_ons.look_at(line_number, kind, last_passed);
                    if (kind == power_line_kind::on || kind == power_line_kind::off)
                      last_passed = kind;
                    return power_line_fault(kind);
                  });
  system.unended_ons = unended_ons.found();
  print_tally(master_name, master);
  std::fputs("; ", stdout);
  print_tally(system_name, system);
  std::fputs("\n", stdout);
  const bool system_fault = !system.missing && (!system.opened || !system.read_whole);
  if (!master.opened || !master.read_whole || system_fault) return wexa_exit::cannot_open;
  return master.invalid + system.invalid == 0 ? wexa_exit::ok : wexa_exit::invalid_data;
}
