#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Positions of a table's entries by the hash of their folded key, so that a run finds its
/// entry without a scan and without building a key. The caller computes the hashes and says
/// which position holds the key it looks for; the index holds no text. Its room is fixed when
/// it is made, so it takes no memory while it is used, and emptying it costs only the slots
/// in use.
class entry_index {
 public:
  /// An index for at most `entries` positions.
  explicit entry_index(std::size_t entries);

  /// The position whose entry `matches` accepts among those stored under `hash`, or -1.
  template <typename Matches>
  int find(std::uint32_t hash, Matches matches) const {
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const stored& s = slots_[slot];
      if (s.position < 0) return -1;
      if (s.hash == hash && matches(s.position)) return s.position;
    }
  }

  /// Stores a position under its hash; the key must not be in the index yet.
  void insert(std::uint32_t hash, std::int16_t position);

  /// Forgets every position.
  void clear();

  /// Number of positions stored.
  std::size_t size() const { return used_.size(); }

 private:
  struct stored {
    std::uint32_t hash = 0;
    std::int16_t position = -1;  ///< -1 marks a free slot
  };

  std::size_t mask_;
  std::vector<stored> slots_;
  std::vector<std::uint32_t> used_;  ///< slots in use, to empty them again
};
