#pragma once

#include <optional>

#include "common/host.h"
#include "reporter/read/logged_reading.h"

/// Where time-zone rules come from: the host's (host::local_zone_at), or a test's own.
using zone_rules = std::optional<host::zone_state> (*)(long long instant);

/// The UTC offsets that time-zone rules give the local readings of a log. It keeps the local
/// day it looked at last, through which one offset mostly holds, so that the readings of a
/// day cost one look at the rules.
class utc_offsets {
 public:
  explicit utc_offsets(zone_rules rules = host::local_zone_at) : rules_(rules) {}

  /// Seconds that the local time of the reading is ahead of UTC. In an hour that occurs
  /// twice (summer time ends) the earlier instant's offset, in an hour that is skipped
  /// (summer time begins) standard time's. None for a reading whose fields are out of range
  /// or at a time the rules do not cover.
  std::optional<long long> of(const logged_reading& reading);

 private:
  std::optional<host::zone_state> zone_at(long long instant) const { return rules_(instant); }
  std::optional<long long> exact_offset(long long local) const;

  zone_rules rules_;
  long long quiet_day_ = 0;  // a local day through which one offset holds, as days since 1970
  long long quiet_offset_ = 0;
  bool quiet_known_ = false;
};
