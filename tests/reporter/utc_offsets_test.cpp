/*
 * Checks the offsets from UTC, in seconds, that utc_offsets gives for logged local times, in two
 * ways. The first test compares single readings with offsets written out by hand, including
 * readings around clock changes and fields out of range. The second sends thousands of readings
 * through one object and compares each answer with reference_offset, which asks the host anew
 * every time. Both depend on the process-wide TZ variable, so a time_zone_setting has to be alive
 * before an offset is asked for and until the last comparison is done.
 */
#include "reporter/output/utc_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "common/clock_reading.h"
#include "common/epoch_seconds.h"
#include "common/host.h"
#include "reporter/log_checks.h"
#include "reporter/time_zone_setting.h"

// Zone names are read from the system's zone files, which POSIX hosts have.
#ifndef _WIN32

namespace {

constexpr std::int64_t hour = 3600;

// The offset of one reading straight from the host's rules, without utc_offsets' memory.
std::optional<std::int64_t> reference_offset(const logged_reading& r) {
  // The casts narrow without a check, so this is only for readings whose fields are in range:
  // hours of -1 would turn into 255. Hundredths are left out, as they do not change an offset.
  clock_reading local;
  local.year = static_cast<std::uint16_t>(1900 + r.year);
  local.month = static_cast<std::uint8_t>(r.month);
  local.day = static_cast<std::uint8_t>(r.day);
  local.hours = static_cast<std::uint8_t>(r.hours);
  local.minutes = static_cast<std::uint8_t>(r.minutes);
  local.seconds = static_cast<std::uint8_t>(r.seconds);
  const std::optional<std::int64_t> instant = host::local_instant(local);
  if (!instant) return std::nullopt;
  // Counts the local fields as if they were UTC and takes the true instant away. In Berlin, 12:00
  // on 1 July 2026 is 10:00 UTC, which leaves 7200.
  return days_from_civil(1900 + r.year, r.month, r.day) * 86400 + r.hours * hour + r.minutes * 60 +
         r.seconds - *instant;
}

struct offset_case {
  const char* zone;
  logged_reading reading;
  // Local time minus UTC in seconds, so negative west of Greenwich; std::nullopt where the reading
  // must be refused.
  std::optional<std::int64_t> offset;
};

TEST(utc_offsets, each_reading_gets_the_offset_of_its_local_time) {
  const std::int64_t half = hour / 2;
  const offset_case cases[] = {
      {"UTC", logged_at(2026, 3, 29, 2, 30, 0, 0), 0},
      {"UTC", logged_at(1988, 1, 1, 0, 0, 0, 0), 0},
      {"Europe/Berlin", logged_at(2026, 1, 15, 12, 0, 0, 0), hour},
      {"Europe/Berlin", logged_at(2026, 7, 1, 12, 0, 0, 0), 2 * hour},
      // Summer time begins on 29 March 2026 at 02:00: 02:00 to 03:00 is skipped and read
      // as standard time.
      {"Europe/Berlin", logged_at(2026, 3, 29, 1, 59, 59, 99), hour},
      {"Europe/Berlin", logged_at(2026, 3, 29, 2, 0, 0, 0), hour},
      {"Europe/Berlin", logged_at(2026, 3, 29, 2, 59, 59, 99), hour},
      {"Europe/Berlin", logged_at(2026, 3, 29, 3, 0, 0, 0), 2 * hour},
      // It ends on 25 October 2026 at 03:00: 02:00 to 03:00 comes twice, the first time
      // in summer time.
      {"Europe/Berlin", logged_at(2026, 10, 25, 1, 59, 59, 99), 2 * hour},
      {"Europe/Berlin", logged_at(2026, 10, 25, 2, 0, 0, 0), 2 * hour},
      {"Europe/Berlin", logged_at(2026, 10, 25, 2, 59, 59, 99), 2 * hour},
      {"Europe/Berlin", logged_at(2026, 10, 25, 3, 0, 0, 0), hour},
      {"America/New_York", logged_at(2026, 3, 8, 2, 30, 0, 0), -5 * hour},
      {"America/New_York", logged_at(2026, 11, 1, 1, 30, 0, 0), -4 * hour},
      {"America/New_York", logged_at(2026, 11, 1, 2, 0, 0, 0), -5 * hour},
      // Half an hour of summer time, changed at 02:00 local time both ways.
      {"Australia/Lord_Howe", logged_at(2026, 4, 5, 1, 45, 0, 0), 11 * hour},
      {"Australia/Lord_Howe", logged_at(2026, 4, 5, 2, 0, 0, 0), 10 * hour + half},
      {"Australia/Lord_Howe", logged_at(2026, 10, 4, 2, 15, 0, 0), 10 * hour + half},
      {"Australia/Lord_Howe", logged_at(2026, 10, 4, 2, 30, 0, 0), 11 * hour},
      {"Asia/Kathmandu", logged_at(2026, 6, 1, 8, 0, 0, 0), 5 * hour + 45 * 60},
      // A leap day, and fields that no clock shows.
      {"Europe/Berlin", logged_at(2028, 2, 29, 12, 0, 0, 0), hour},
      {"Europe/Berlin", logged_at(2026, 2, 29, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 13, 1, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 0, 1, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 31, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 0, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 1, 24, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 1, -1, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 1, 12, 60, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 1, 12, 0, 60, 0), std::nullopt},
      {"Europe/Berlin", logged_at(2026, 4, 1, 12, 0, 0, 100), std::nullopt},
      {"Europe/Berlin", logged_at(10000, 4, 1, 12, 0, 0, 0), std::nullopt},
      {"Europe/Berlin", logged_at(-1, 4, 1, 12, 0, 0, 0), std::nullopt},
  };
  for (const offset_case& c : cases) {
    const time_zone_setting zone(c.zone);
    // A new object for each case, so that no answer can come from what an earlier case, perhaps in
    // another zone, left in memory.
    utc_offsets offsets;
    const logged_reading& r = c.reading;
    EXPECT_EQ(offsets.of(r), c.offset)
        << c.zone << " " << 1900 + r.year << "-" << r.month << "-" << r.day << " " << r.hours << ":"
        << r.minutes << ":" << r.seconds << "." << r.hundredths;
  }
}

// Every minute of the days around the changes of a year, in log order and shuffled (days
// that come back, runs that end on the next day), gets the offset that the host's rules
// give that reading alone.
TEST(utc_offsets, what_it_remembers_agrees_with_the_rules_minute_by_minute) {
  struct zone_days {
    const char* zone;
    std::vector<logged_reading> days;
  };
  // Only the dates count here, as the loop below fills in the time. Havana and Santiago change
  // their clocks at midnight, which puts the skipped or repeated hour at the edge of a day. The
  // Berlin list ends with jumps back to 1945 and 1893, so even the unshuffled order does not only
  // move forward.
  const zone_days zones[] = {
      {"Europe/Berlin",
       {logged_at(2026, 3, 28, 0, 0, 0, 0), logged_at(2026, 3, 29, 0, 0, 0, 0),
        logged_at(2026, 3, 30, 0, 0, 0, 0), logged_at(2026, 10, 24, 0, 0, 0, 0),
        logged_at(2026, 10, 25, 0, 0, 0, 0), logged_at(2026, 10, 26, 0, 0, 0, 0),
        logged_at(1945, 5, 24, 0, 0, 0, 0), logged_at(1893, 4, 1, 0, 0, 0, 0)}},
      {"America/Havana", {logged_at(2026, 3, 8, 0, 0, 0, 0), logged_at(2026, 11, 1, 0, 0, 0, 0)}},
      {"America/Santiago",
       {logged_at(2026, 4, 4, 0, 0, 0, 0), logged_at(2026, 4, 5, 0, 0, 0, 0),
        logged_at(2026, 9, 5, 0, 0, 0, 0), logged_at(2026, 9, 6, 0, 0, 0, 0)}},
      {"Australia/Lord_Howe",
       {logged_at(2026, 4, 5, 0, 0, 0, 0), logged_at(2026, 10, 4, 0, 0, 0, 0)}},
      {"UTC", {logged_at(2026, 3, 29, 0, 0, 0, 0)}},
  };
  for (const zone_days& z : zones) {
    const time_zone_setting zone(z.zone);
    std::vector<logged_reading> readings;
    for (const logged_reading& day : z.days) {
      for (int minute = 0; minute < 24 * 60; ++minute) {
        logged_reading r = day;
        r.hours = static_cast<std::int16_t>(minute / 60);
        r.minutes = static_cast<std::int16_t>(minute % 60);
        // Mixes first and last seconds of minutes. Minute 119 is 17 * 7 and becomes 01:59:59, the
        // last second before a change at 02:00, while minute 120 becomes 02:00:00.
        r.seconds = static_cast<std::int16_t>(minute % 7 == 0 ? 59 : 0);
        readings.push_back(r);
      }
    }
    std::vector<logged_reading> shuffled = readings;
    // The fixed seed gives the same order on each run with the same library, so a failure can be
    // repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(23));
    for (const std::vector<logged_reading>* order : {&readings, &shuffled}) {
      // One object serves a whole order, so what it remembers from one day is still there when the
      // next day comes; the second order starts with nothing remembered.
      utc_offsets offsets;
      for (const logged_reading& r : *order) {
        ASSERT_EQ(offsets.of(r), reference_offset(r))
            << z.zone << " " << 1900 + r.year << "-" << r.month << "-" << r.day << " " << r.hours
            << ":" << r.minutes << ":" << r.seconds;
      }
    }
  }
}

}  // namespace

#endif
