#include <ctime>

#include "common/host.h"

namespace host {

// mktime is the host's own reading of its time-zone rules, on every platform.
std::optional<std::int64_t> local_instant(const clock_reading& reading) {
  std::optional<std::int64_t> found;
  std::optional<std::int64_t> as_standard;
  for (const bool summer : {true, false}) {
    tm fields{};
    fields.tm_year = reading.year - 1900;
    fields.tm_mon = reading.month - 1;
    fields.tm_mday = reading.day;
    fields.tm_hour = reading.hours;
    fields.tm_min = reading.minutes;
    fields.tm_sec = reading.seconds;
    fields.tm_isdst = summer ? 1 : 0;
    const time_t instant = mktime(&fields);
    if (instant == static_cast<time_t>(-1)) continue;
    if (!summer) as_standard = instant;
    // mktime moves a time that the flag does not fit to one it does: then it names another.
    const bool named = (fields.tm_isdst > 0) == summer && fields.tm_mday == reading.day &&
                       fields.tm_hour == reading.hours && fields.tm_min == reading.minutes;
    if (named && (!found || instant < *found)) found = instant;
  }
  return found ? found : as_standard;
}

}  // namespace host
