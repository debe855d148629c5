#pragma once

#include "reporter/count/hundredths.h"

// Shares are computed on the exact sums: each sum of hundredths becomes the double nearest
// to it (the sum itself below 2^53 hundredths, some 2,800 years), and the two are then
// divided and multiplied in the order each report has always used.

/// An entry's percentage of a total as the overall reports compute it, divided first and then
/// multiplied; 0.0 when the total is exactly zero, so that no share prints as "nan".
inline double overall_share(hundredths part, hundredths total) {
  if (total.count == 0) return 0.0;
  return static_cast<double>(part.count) / static_cast<double>(total.count) * 100.0;
}

/// An entry's percentage of a day's total as the daily reports compute it, multiplied first
/// and then divided; 0.0 when the total is exactly zero.
inline double daily_share(hundredths part, hundredths total) {
  if (total.count == 0) return 0.0;
  return static_cast<double>(part.count) * 100.0 / static_cast<double>(total.count);
}
