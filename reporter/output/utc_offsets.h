#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "reporter/read/logged_reading.h"

/// The UTC offsets that the host's time-zone rules (host::local_instant) give the local
/// readings of a log. The offset changes a few times a year at most, and a look at the
/// rules costs up to tens of microseconds (a zone without summer time makes the host search
/// for one), so it looks at the rules once a day, at midnight, and at each reading alone
/// only in an hour where the offset changes.
class utc_offsets {
 public:
  /// Seconds that the reading's local time is ahead of UTC: its fields taken as UTC minus
  /// the instant that they name. In an hour that occurs twice (summer time ends) that of the
  /// earlier instant, in an hour that is skipped (summer time begins) that of standard time.
  /// None for a reading whose fields are out of range (month, day of the month, hour,
  /// minute, second, hundredth, a year beyond 0 to 9999) or at a time the host cannot convert.
  std::optional<std::int64_t> of(const logged_reading& reading);

 private:
  /// The offset at the first second of a day or an hour, and whether it holds to the last.
  struct span_offset {
    std::int64_t key = 0;  ///< the day (days since 1970) or the hour (hours since 1970)
    bool known = false;    ///< whether this entry was filled
    bool uniform = false;  ///< whether one offset holds through the whole span
    std::optional<std::int64_t> offset;
  };
  /// The offset at the start of one day.
  struct midnight_offset {
    std::int64_t day = 0;
    bool known = false;
    std::optional<std::int64_t> offset;
  };

  std::optional<std::int64_t> at_midnight(std::int64_t day);
  const span_offset& day_of(std::int64_t day);
  const span_offset& hour_of(std::int64_t day, int hours);

  /// Midnights kept in slots by their day, so that the next day's start, which ends a day,
  /// starts the next one too, and a log whose days come back a little finds them again.
  std::array<midnight_offset, 16> midnights_;
  span_offset day_;   ///< the last day looked at
  span_offset hour_;  ///< the last hour looked at on a day where the offset changes
};
