#pragma once

#include <cstdint>
#include <vector>

/// A small seeded generator (splitmix64) whose stream is the same on every machine, unlike
/// the distributions of <random>.
class random_source {
 public:
  explicit random_source(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  /// A value in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  /// A value in [0, bound).
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

  /// A value in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
  }

  /// True with the given probability.
  bool chance(double probability) { return unit() < probability; }

 private:
  std::uint64_t state_;
};

/// Ranks 0 to size - 1 drawn with weight 1 / (rank + 1)^exponent: a few ranks are common,
/// most are rare.
class zipf_table {
 public:
  zipf_table(std::size_t size, double exponent);

  std::size_t draw(random_source& random) const;

 private:
  std::vector<double> cumulative_;
};
