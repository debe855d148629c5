/*
 * Measures the time between two clock readings by turning both into epoch seconds first.
 */
#include "reporter/read/logged_reading.h"

#include "common/epoch_seconds.h"

namespace {

double logged_epoch_seconds(const logged_reading& reading) {
  return epoch_seconds_of(1900 + std::int64_t{reading.year}, reading.month, reading.day,
                          reading.hours, reading.minutes, reading.seconds, reading.hundredths);
}

}  // namespace

double elapsed_seconds(const logged_reading& later, const logged_reading& earlier) {
  // Nothing is clamped: a later reading that precedes the earlier gives a negative result.
  return logged_epoch_seconds(later) - logged_epoch_seconds(earlier);
}
