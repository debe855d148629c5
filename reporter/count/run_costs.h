#pragma once

#include <cstdint>
#include <limits>

#include "common/run_facts.h"

/// What the runs of a table row that carry run facts add up to: how many failed, their user
/// and system CPU time in hundredths, and the largest peak memory. Each figure is known once
/// a run gives the fact it comes from; a row of classic records knows none.
struct run_costs {
  std::uint32_t failures = 0;
  std::int64_t user_hundredths = 0;
  std::int64_t system_hundredths = 0;
  std::uint64_t max_rss_kib = 0;
  bool failures_known = false;  ///< a run gave its exit status or its signal
  bool user_known = false;
  bool system_known = false;
  bool rss_known = false;

  /// Counts one run's facts; null (no facts) counts nothing.
  void add(const run_facts* facts) {
    if (facts != nullptr) add_facts(*facts);
  }
  /// Adds the costs of other runs, as those of one row.
  void add(const run_costs& other);
  bool operator==(const run_costs&) const = default;

 private:
  void add_facts(const run_facts& facts);
};

namespace run_cost_sums {

// Sums stay at the largest value rather than wrap, whatever a damaged log holds.
inline std::int64_t saturated_sum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::min()
                 : std::numeric_limits<std::int64_t>::max();
  }
  return sum;
}

inline std::uint32_t saturated_sum(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint32_t>::max() : sum;
}

}  // namespace run_cost_sums

inline void run_costs::add_facts(const run_facts& facts) {
  if (facts.exit_status || facts.signal) {
    failures_known = true;
    if (facts.failed()) failures = run_cost_sums::saturated_sum(failures, 1u);
  }
  if (facts.user_hundredths) {
    user_known = true;
    user_hundredths = run_cost_sums::saturated_sum(user_hundredths, *facts.user_hundredths);
  }
  if (facts.system_hundredths) {
    system_known = true;
    system_hundredths = run_cost_sums::saturated_sum(system_hundredths, *facts.system_hundredths);
  }
  if (facts.max_rss_kib) {
    rss_known = true;
    if (*facts.max_rss_kib > max_rss_kib) max_rss_kib = *facts.max_rss_kib;
  }
}

inline void run_costs::add(const run_costs& other) {
  failures_known = failures_known || other.failures_known;
  failures = run_cost_sums::saturated_sum(failures, other.failures);
  user_known = user_known || other.user_known;
  user_hundredths = run_cost_sums::saturated_sum(user_hundredths, other.user_hundredths);
  system_known = system_known || other.system_known;
  system_hundredths = run_cost_sums::saturated_sum(system_hundredths, other.system_hundredths);
  rss_known = rss_known || other.rss_known;
  if (other.max_rss_kib > max_rss_kib) max_rss_kib = other.max_rss_kib;
}
