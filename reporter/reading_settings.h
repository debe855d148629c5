#pragma once

#include <cstddef>

/// How the master log is read: on how many threads, in chunks of how many bytes, and from
/// what size of log the threads are worth starting.
struct reading_settings {
  /// Threads in all, the calling one included; 1 reads on the calling thread alone.
  int threads = 1;
  /// Logs smaller than this are read on the calling thread alone, whatever `threads` says.
  std::size_t fewest_bytes_for_threads = 0;
  /// Bytes that one read of the file takes for the threads to parse.
  std::size_t chunk_size = std::size_t{1} << 18;
};

/// Most threads that the machine's count of processors gives.
inline constexpr int most_default_threads = 8;
/// Most threads that WEXA_THREADS may ask for.
inline constexpr int most_threads = 64;

/// The settings for this machine: as many threads as it has processors, at most
/// most_default_threads, for logs of a few megabytes and more. WEXA_THREADS, a number from 1
/// to most_threads, sets the count for every log, however small; WEXA_TEST_CHUNK_BYTES sets
/// the chunk size, so that the tests can make a small log span many chunks.
reading_settings reading_settings_from_environment();
