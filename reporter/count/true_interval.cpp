#include "reporter/count/true_interval.h"

#include <ctime>
#include <optional>

#include "common/epoch_seconds.h"

namespace {

bool fields_in_range(const logged_reading& r) {
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 && r.hours >= 0 &&
         r.hours <= 23 && r.minutes >= 0 && r.minutes <= 59 && r.seconds >= 0 && r.seconds <= 59;
}

// A local time as seconds since the epoch, as if local time were UTC.
long long local_seconds(long long year, int month, int day, int hours, int minutes, int seconds) {
  return days_from_civil(year, month, day) * 86400 + hours * 3600LL + minutes * 60LL + seconds;
}

long long local_seconds(const logged_reading& r) {
  return local_seconds(1900 + std::int64_t{r.year}, r.month, r.day, r.hours, r.minutes, r.seconds);
}

// A reading in hundredths of a second since the epoch, as if local time were UTC, each field
// taken as it is, out of range or not: what elapsed_seconds computes, in integers.
std::int64_t local_hundredths(const logged_reading& r) {
  return local_seconds(r) * 100 + r.hundredths;
}

// The host's UTC offset at an instant, and whether summer time is in force then.
struct zone_state {
  long long offset = 0;
  bool summer = false;
};

std::optional<zone_state> zone_at(long long instant) {
  const auto time = static_cast<std::time_t>(instant);
  std::tm fields{};
#if defined(_WIN32)
  if (localtime_s(&fields, &time) != 0) return std::nullopt;
#else
  if (localtime_r(&time, &fields) == nullptr) return std::nullopt;
#endif
  const long long local = local_seconds(1900LL + fields.tm_year, fields.tm_mon + 1, fields.tm_mday,
                                        fields.tm_hour, fields.tm_min, fields.tm_sec);
  return zone_state{local - instant, fields.tm_isdst > 0};
}

// The offset of the instant that a local reading names. The offsets in force half a day
// before and after are the only ones it can have; each that names the reading is one of its
// instants. Of two (an hour that occurs twice) the earlier is taken; with none (an hour that
// is skipped) the reading is read as standard time.
std::optional<long long> exact_utc_offset(long long local) {
  const std::optional<zone_state> before = zone_at(local - 43200);
  const std::optional<zone_state> after = zone_at(local + 43200);
  if (!before || !after) return std::nullopt;
  if (before->offset == after->offset) return before->offset;
  std::optional<long long> found;
  for (const zone_state& probe : {*before, *after}) {
    const std::optional<zone_state> at = zone_at(local - probe.offset);
    if (!at || at->offset != probe.offset) continue;
    // The larger offset names the earlier instant.
    if (!found || probe.offset > *found) found = probe.offset;
  }
  if (found) return found;
  if (before->summer != after->summer) return before->summer ? after->offset : before->offset;
  return before->offset < after->offset ? before->offset : after->offset;
}

}  // namespace

// A day through which the same offset holds from half a day before it to half a day after
// it has no change of offset: every reading on it has that offset.
std::optional<long long> local_time_zone::utc_offset(const logged_reading& r) {
  if (!fields_in_range(r)) return std::nullopt;
  const long long local = local_seconds(r);
  const long long day = (local - (((local % 86400) + 86400) % 86400)) / 86400;
  if (quiet_known_ && day == quiet_day_) return quiet_offset_;
  const std::optional<zone_state> before = zone_at(day * 86400 - 43200);
  const std::optional<zone_state> after = zone_at(day * 86400 + 86400 + 43200);
  if (before && after && before->offset == after->offset) {
    quiet_known_ = true;
    quiet_day_ = day;
    quiet_offset_ = before->offset;
    return quiet_offset_;
  }
  return exact_utc_offset(local);
}

hundredths local_time_zone::true_interval(const logged_reading& later,
                                          const logged_reading& earlier) {
  const hundredths calendar{local_hundredths(later) - local_hundredths(earlier)};
  const std::optional<long long> later_offset = utc_offset(later);
  const std::optional<long long> earlier_offset = utc_offset(earlier);
  if (!later_offset || !earlier_offset || *later_offset == *earlier_offset) return calendar;
  return calendar + hundredths{(*earlier_offset - *later_offset) * 100};
}
