#pragma once

#include <optional>

#include "reporter/count/hundredths.h"
#include "reporter/read/logged_reading.h"

/// The host's time-zone rules as the system report applies them to its readings. It keeps the
/// day it looked at last, since both readings of an interval mostly lie on one day.
class local_time_zone {
 public:
  /// The time from the earlier local reading to the later one as real time passes, exact to
  /// the hundredth: the calendar difference of the two readings, corrected by the change of
  /// the host's UTC
  /// offset between the instants they name, so that a summer-time change neither adds nor
  /// removes an hour. A reading in an hour that occurs twice names the earlier instant; one
  /// in an hour that is skipped is taken as standard time. A reading whose fields are out of
  /// range (a damaged log) gets no correction.
  hundredths true_interval(const logged_reading& later, const logged_reading& earlier);

 private:
  // The UTC offset of the instant a reading names, if the reading names one.
  std::optional<long long> utc_offset(const logged_reading& reading);

  long long quiet_day_ = 0;  // a local day through which one offset holds, as days since 1970
  long long quiet_offset_ = 0;
  bool quiet_known_ = false;
};
