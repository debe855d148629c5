#pragma once

#include <cstddef>
#include <cstdint>

#include "reporter/log_readers.h"

// Scanners for the parts of a log line. Each takes the position to start at in a text that
// ends with a zero byte and on success moves the position to just after what it read. The
// buffer must hold scan_room bytes after that zero byte: a scanner may look at that many
// bytes at once, though what it reads never depends on a byte after the zero.

/// Bytes a buffer holds after the zero byte that ends the text.
inline constexpr std::size_t scan_room = 19;

/// Reads a whole decimal number as strtol does: white space and a sign may stand before it,
/// and at least one digit must follow. A number too large for 16 bits is kept as its value
/// modulo 65536 taken as a 16-bit signed number, the way a 16-bit register would hold it
/// (65536 reads as 0, 40000 as -25536).
bool scan_integer(const char*& at, std::int16_t& value);

/// Reads a clock reading: year, month, day and hour, then ':' minutes, ':' seconds and
/// '.' hundredths, each separator directly after the number before it.
bool scan_reading(const char*& at, logged_reading& reading);

/// Reads a decimal floating-point number after optional white space: a sign, digits with
/// an optional point and at least one digit, and an optional exponent. Hexadecimal forms,
/// "inf" and "nan" are no numbers, and a value too large for a double is refused.
bool scan_elapsed(const char*& at, double& value);

/// Copies a name or argument field from the given position into a buffer of the given
/// capacity, cutting it to capacity - 1 characters. The field ends before the first ']',
/// before the first character that is followed by '}', or at the line feed or the end of
/// the text, whichever comes first. Returns the position at which the field ended.
const char* copy_field(const char* from, char* into, std::size_t capacity);
