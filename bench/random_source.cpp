/*
 * Stores running sums of the rank weights, scaled so that the last is 1, and turns one uniform
 * draw into a rank by binary search.
 */
#include "bench/random_source.h"

#include <algorithm>
#include <cmath>

zipf_table::zipf_table(std::size_t size, double exponent) : cumulative_(size) {
  double sum = 0.0;
  for (std::size_t rank = 0; rank < size; ++rank) {
    sum += 1.0 / std::pow(static_cast<double>(rank + 1), exponent);
    cumulative_[rank] = sum;
  }
  for (double& value : cumulative_) value /= sum;
}

std::size_t zipf_table::draw(random_source& random) const {
  const double u = random.unit();
  // With 3 ranks and exponent 1 the sums are about 0.545, 0.818 and 1, so u = 0.6 gives rank 1.
  const auto found = std::upper_bound(cumulative_.begin(), cumulative_.end(), u);
  return std::min<std::size_t>(found - cumulative_.begin(), cumulative_.size() - 1);
}
