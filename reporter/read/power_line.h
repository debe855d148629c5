#pragma once

#include "reporter/read/logged_reading.h"

/// What a line of the system log is, read after the record passed on before it.
enum class power_line_kind {
  on,         ///< an "on" record to pass on; the reading is read
  off,        ///< an "off" record to pass on; the reading is read
  repeated,   ///< the same kind as the record passed on before; passed over unread
  not_power,  ///< begins with neither "off" nor "on "
  bad_reading,
};

/// Reads a line of the system log (ending in a zero byte, with the scanners' room after it).
/// `last_passed` is the kind passed on before it: on, off, or repeated for none yet.
power_line_kind read_power_line(const char* line, power_line_kind last_passed,
                                logged_reading& reading);
