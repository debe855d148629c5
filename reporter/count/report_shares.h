#pragma once

/// An entry's percentage of a total as the overall reports compute it, divided first and then
/// multiplied; 0.0 when the total is exactly 0.0, so that no share prints as "nan".
inline double overall_share(double seconds, double total) {
  return total == 0.0 ? 0.0 : seconds / total * 100.0;
}

/// An entry's percentage of a day's total as the daily reports compute it, multiplied first
/// and then divided; 0.0 when the total is exactly 0.0.
inline double daily_share(double seconds, double total) {
  return total == 0.0 ? 0.0 : seconds * 100.0 / total;
}
