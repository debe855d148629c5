#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reporter/read/logged_reading.h"

// Scanners for the log lines. Each takes a text that ends with a zero byte and is followed
// by scan_room more bytes of its buffer: a scanner may look at several bytes at once, but
// what it reads never depends on a byte after the zero.

/// Largest magnitude of elapsed seconds that a run record may hold (about 317 years), so
/// that the sums of any log stay finite.
inline constexpr double max_elapsed_seconds = 1e10;

/// Bytes a buffer holds after the zero byte that ends the text.
inline constexpr std::size_t scan_room = 24;

/// Reads a clock reading at the position and moves the position past it: year, month, day
/// and hour, then ':' minutes, ':' seconds and '.' hundredths, each separator directly
/// after the number before it. Each number is read as strtol does: white space and a sign
/// may stand before it, and at least one digit must follow. A number too large for 16 bits
/// is kept as its value modulo 65536 taken as a 16-bit signed number, the way a 16-bit
/// register would hold it (65536 reads as 0, 40000 as -25536). On failure the reading may
/// hold some of the numbers.
bool scan_reading(const char*& at, logged_reading& reading);

/// Where the parts of a run record lie in its line.
struct run_record_parts {
  logged_reading start_reading;
  logged_reading end_reading;
  std::int64_t elapsed = 0;            ///< in hundredths of a second (scan_run_record)
  const char* program_name = nullptr;  ///< never empty
  std::size_t program_name_length = 0;
  const char* argument_string = nullptr;
  std::size_t argument_string_length = 0;
};

/// Takes a run record apart; false when the line is not one.
///
/// After the two readings comes the first '|' of the line; the number after it, a blank
/// and white space passed over, is a decimal floating-point number (a sign, digits with an
/// optional point, an optional exponent; zero included, but no hexadecimal form, "inf",
/// "nan" or magnitude above max_elapsed_seconds). Its value is kept in whole hundredths,
/// rounded to the nearest as the decimal text stands (a half away from zero: 0.125 gives 13
/// hundredths, -0.125 gives -13), so that no binary fraction comes between the log's figure
/// and the sums. The program name begins after the first "{[" that
/// follows the blank after the bar, the argument string five characters after the place
/// where the name ends. Each field ends before the first ']', before the first character
/// that is followed by '}', or at the end of the line, whichever comes first.
bool scan_run_record(const char* line, run_record_parts& parts);

/// The program name and argument string of a run record as its line holds them, where the
/// reports cut them at the first ']' or at a character followed by '}'.
struct whole_record_fields {
  std::string_view program_name;
  std::string_view argument_string;
};

/// The whole fields of a line that scan_run_record took apart into `parts`: the name from
/// where the scan found it up to the first "]} {[" after it, the argument string from there
/// up to the run-facts field (common/run_facts.h) or the end of the line, each without the
/// "]}" that closes it. A line with no "]} {[" after the name holds the name alone.
whole_record_fields find_whole_fields(const char* line, const run_record_parts& parts);

/// The same scans by the plain path alone, which reads every field a byte at a time; the
/// fast path above gives the same results, and the tests and the fuzz target hold it to that.
/// scan_run_record for a pass that counts runs in the tables: the same lines are valid, and
/// the elapsed seconds, the program name and where the argument string begins are the same,
/// but of the readings only the year, month and day of start_reading are sure to be read,
/// and the argument string's length only when `argument_length` says so; whatever is left
/// out stays as it was or holds what the scan met on its way.
bool scan_run_record_to_count(const char* line, run_record_parts& parts, bool argument_length);

namespace plain_scan {
bool scan_reading(const char*& at, logged_reading& reading);
bool scan_run_record(const char* line, run_record_parts& parts);
}  // namespace plain_scan
