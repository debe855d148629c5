#pragma once

#include <span>

#include "reporter/read/parsed_run.h"

/// Work of a pass's own that the reader does on each chunk's runs right after their parse,
/// on the thread that parsed them, while the runs are still in that thread's cache. What it
/// makes goes out with the chunk's batch. The reader knows nothing of what it is.
class chunk_work {
 public:
  /// What the work made of a chunk, of the pass's own type; the pass owns it.
  class result {
   protected:
    ~result() = default;
  };

  /// Called on any thread, for several chunks at once, with the runs of one chunk in log
  /// order; null when it made nothing. It must not throw.
  virtual result* work(std::span<const parsed_run> runs) noexcept = 0;

 protected:
  ~chunk_work() = default;
};
