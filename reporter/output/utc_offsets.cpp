#include "reporter/output/utc_offsets.h"

#include "common/clock_reading.h"
#include "common/epoch_seconds.h"
#include "common/host.h"

namespace {

constexpr std::int64_t day_seconds = 86400;

bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int month_length(int year, int month) {
  static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

int full_year(const logged_reading& r) { return 1900 + r.year; }

// Whether the reading names a time of a real date that ISO 8601 writes with four digits:
// the Gregorian calendar's dates, leap days included, and no leap second.
bool in_range(const logged_reading& r) {
  const int year = full_year(r);
  return year >= 0 && year <= 9999 && r.month >= 1 && r.month <= 12 && r.day >= 1 &&
         r.day <= month_length(year, r.month) && r.hours >= 0 && r.hours <= 23 && r.minutes >= 0 &&
         r.minutes <= 59 && r.seconds >= 0 && r.seconds <= 59 && r.hundredths >= 0 &&
         r.hundredths <= 99;
}

// The offset at a local time of a day: the time taken as UTC minus the instant that the
// host's rules find for it.
std::optional<std::int64_t> offset_at(std::int64_t day, int hours, int minutes, int seconds) {
  const civil_date date = civil_from_days(day);
  if (date.year < 0 || date.year > 9999) return std::nullopt;
  clock_reading local;
  local.year = static_cast<std::uint16_t>(date.year);
  local.month = static_cast<std::uint8_t>(date.month);
  local.day = static_cast<std::uint8_t>(date.day);
  local.hours = static_cast<std::uint8_t>(hours);
  local.minutes = static_cast<std::uint8_t>(minutes);
  local.seconds = static_cast<std::uint8_t>(seconds);
  const std::optional<std::int64_t> instant = host::local_instant(local);
  if (!instant) return std::nullopt;
  return day * day_seconds + hours * 3600 + minutes * 60 + seconds - *instant;
}

}  // namespace

// The offset changes at an instant, so a day or an hour with the same offset at its start
// and at its end (the next one's start, or its last second) has that offset throughout: no
// zone changes and changes back within a day.
std::optional<std::int64_t> utc_offsets::of(const logged_reading& reading) {
  if (!in_range(reading)) return std::nullopt;
  const std::int64_t day = days_from_civil(full_year(reading), reading.month, reading.day);
  const span_offset& whole_day = day_of(day);
  if (whole_day.uniform) return whole_day.offset;
  const span_offset& hour = hour_of(day, reading.hours);
  if (hour.uniform) return hour.offset;
  return offset_at(day, reading.hours, reading.minutes, reading.seconds);
}

std::optional<std::int64_t> utc_offsets::at_midnight(std::int64_t day) {
  midnight_offset& slot = midnights_[static_cast<std::uint64_t>(day) % midnights_.size()];
  if (!slot.known || slot.day != day) slot = midnight_offset{day, true, offset_at(day, 0, 0, 0)};
  return slot.offset;
}

const utc_offsets::span_offset& utc_offsets::day_of(std::int64_t day) {
  if (day_.known && day_.key == day) return day_;
  const std::optional<std::int64_t> start = at_midnight(day);
  const std::optional<std::int64_t> end = at_midnight(day + 1);
  day_ = span_offset{day, true, start == end, start};
  return day_;
}

const utc_offsets::span_offset& utc_offsets::hour_of(std::int64_t day, int hours) {
  const std::int64_t hour = day * 24 + hours;
  if (hour_.known && hour_.key == hour) return hour_;
  const std::optional<std::int64_t> start = offset_at(day, hours, 0, 0);
  const std::optional<std::int64_t> end = offset_at(day, hours, 59, 59);
  hour_ = span_offset{hour, true, start == end, start};
  return hour_;
}
