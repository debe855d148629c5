#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Positions of a table's entries by the hash of their key, so that a run finds its entry
/// without a scan. The caller computes the hashes and says which position holds the key it
/// looks for; the index holds no keys. It keeps twice as many slots as positions or more,
/// and no more than four times as many, so that it stays small, and so in the processor's
/// caches, while a table is small. Its room for the most positions is taken when it is made:
/// storing and forgetting positions never allocates.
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
  std::size_t size() const { return entries_.size(); }

 private:
  struct stored {
    std::uint32_t hash = 0;
    std::int16_t position = -1;  ///< -1 marks a free slot
  };

  void place(const stored& entry);
  void use_slots(std::size_t count);

  std::size_t mask_ = 0;
  std::vector<stored> slots_;
  std::vector<stored> entries_;  ///< what was stored, in order, to store it again when growing
};
