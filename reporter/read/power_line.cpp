#include "reporter/read/power_line.h"

#include "reporter/read/record_scanning.h"

power_line_kind read_power_line(const char* line, power_line_kind last_passed,
                                logged_reading& reading) {
  // Each test stops at the zero byte that ends the text.
  power_line_kind kind;
  if (line[0] == 'o' && line[1] == 'f' && line[2] == 'f') {
    kind = power_line_kind::off;
  } else if (line[0] == 'o' && line[1] == 'n' && line[2] == ' ') {
    kind = power_line_kind::on;
  } else {
    return power_line_kind::not_power;
  }
  // A repeated kind is passed over unread, so one power-on period is never passed on twice.
  if (kind == last_passed) return power_line_kind::repeated;

  // The reading begins after the first four characters, or at the end of a shorter line.
  const char* at = line;
  while (at < line + 4 && *at != '\0') ++at;
  if (!scan_reading(at, reading)) return power_line_kind::bad_reading;
  return kind;
}
