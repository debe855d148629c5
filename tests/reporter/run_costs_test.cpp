/*
 * Checks how the costs of runs are summed: a null pointer adds nothing, each figure turns known
 * with the first run that gives it, and sums stop at their largest value. Single runs and whole
 * sums both go through add, so a row can be built from either.
 */
#include "reporter/count/run_costs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

TEST(run_costs, each_figure_is_known_once_a_run_gives_its_fact) {
  run_costs costs;
  costs.add(nullptr);
  EXPECT_EQ(costs, run_costs{});

  const run_facts cpu_only{std::nullopt, std::nullopt, 50, 25, std::nullopt};
  costs.add(&cpu_only);
  EXPECT_FALSE(costs.failures_known);
  EXPECT_FALSE(costs.rss_known);
  EXPECT_TRUE(costs.user_known && costs.system_known);

  const run_facts succeeded{0u, std::nullopt, 100, 10, 4096u};
  const run_facts failed{2u, std::nullopt, std::nullopt, std::nullopt, 1024u};
  // A run ended by a signal counts as a failure just as a nonzero status does, so failures comes
  // to 2 below.
  const run_facts signalled{std::nullopt, 15u, 1, 0, 8192u};
  for (const run_facts* facts : {&succeeded, &failed, &signalled}) costs.add(facts);
  EXPECT_TRUE(costs.failures_known);
  EXPECT_EQ(costs.failures, 2u);
  EXPECT_EQ(costs.user_hundredths, 151);
  EXPECT_EQ(costs.system_hundredths, 35);
  EXPECT_EQ(costs.max_rss_kib, 8192u);

  // Another row's costs, as the row for the rest of --top sums them.
  run_costs rest;
  rest.add(&failed);
  rest.add(costs);
  EXPECT_EQ(rest.failures, 3u);
  EXPECT_EQ(rest.user_hundredths, 151);
  EXPECT_EQ(rest.max_rss_kib, 8192u);
  EXPECT_TRUE(rest.user_known);
}

TEST(run_costs, sums_stop_at_the_largest_value_instead_of_wrapping) {
  // Half the maximum plus one is 2^62, so the second add would already reach 2^63, one past the
  // largest value; the third must leave the sum where it stopped.
  const run_facts huge{1u, std::nullopt, std::numeric_limits<std::int64_t>::max() / 2 + 1,
                       std::numeric_limits<std::int64_t>::max(), std::nullopt};
  run_costs costs;
  for (int i = 0; i < 3; ++i) costs.add(&huge);
  EXPECT_EQ(costs.user_hundredths, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(costs.system_hundredths, std::numeric_limits<std::int64_t>::max());
  run_costs many;
  many.failures = std::numeric_limits<std::uint32_t>::max();
  many.add(costs);
  EXPECT_EQ(many.failures, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
