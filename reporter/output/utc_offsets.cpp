#include "reporter/output/utc_offsets.h"

#include "common/epoch_seconds.h"

namespace {

constexpr long long day_seconds = 86400;
// More than the widest UTC offset (+14:00) and less than the time between two changes of one.
constexpr long long margin = 15 * 3600;

bool is_leap_year(long long year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(long long year, int month) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// Whether the reading names a time of a real date: the dates of the Gregorian calendar,
// leap days included, and no leap second.
bool names_a_time(const logged_reading& r) {
  const long long year = 1900LL + r.year;
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= month_length(year, r.month) &&
         r.hours >= 0 && r.hours <= 23 && r.minutes >= 0 && r.minutes <= 59 && r.seconds >= 0 &&
         r.seconds <= 59 && r.hundredths >= 0 && r.hundredths <= 99;
}

// A local time as seconds since 1970, as if local time were UTC.
long long local_seconds(const logged_reading& r) {
  return days_from_civil(1900LL + r.year, r.month, r.day) * day_seconds + r.hours * 3600LL +
         r.minutes * 60LL + r.seconds;
}

long long floor_days(long long seconds) {
  return seconds / day_seconds - (seconds % day_seconds < 0 ? 1 : 0);
}

}  // namespace

// The offsets in force a margin before and after the local time are the only ones it can
// have; each that names it is one of its instants. Of two the larger offset names the
// earlier instant; with none the time was skipped and standard time's offset is taken.
std::optional<long long> utc_offsets::exact_offset(long long local) const {
  const std::optional<host::zone_state> before = zone_at(local - margin);
  const std::optional<host::zone_state> after = zone_at(local + margin);
  if (!before || !after) return std::nullopt;
  if (before->utc_offset == after->utc_offset) return before->utc_offset;
  std::optional<long long> found;
  for (const host::zone_state& probe : {*before, *after}) {
    const std::optional<host::zone_state> at = zone_at(local - probe.utc_offset);
    if (!at || at->utc_offset != probe.utc_offset) continue;
    if (!found || probe.utc_offset > *found) found = probe.utc_offset;
  }
  if (found) return found;
  if (before->summer_time != after->summer_time) {
    return before->summer_time ? after->utc_offset : before->utc_offset;
  }
  return before->utc_offset < after->utc_offset ? before->utc_offset : after->utc_offset;
}

// A day through which the same offset holds from a margin before it to a margin after it
// has no change of offset: every reading on it has that offset.
std::optional<long long> utc_offsets::of(const logged_reading& reading) {
  if (!names_a_time(reading)) return std::nullopt;
  const long long local = local_seconds(reading);
  const long long day = floor_days(local);
  if (quiet_known_ && day == quiet_day_) return quiet_offset_;
  const std::optional<host::zone_state> before = zone_at(day * day_seconds - margin);
  const std::optional<host::zone_state> after = zone_at((day + 1) * day_seconds + margin);
  if (before && after && before->utc_offset == after->utc_offset) {
    quiet_known_ = true;
    quiet_day_ = day;
    quiet_offset_ = before->utc_offset;
    return quiet_offset_;
  }
  return exact_offset(local);
}
