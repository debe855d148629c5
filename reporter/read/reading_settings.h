#pragma once

#include <cstddef>

/// How the logs are read: the master log on how many threads, in chunks of how many bytes,
/// and from what size of log the threads are worth starting; and how long a read waits for
/// the rest of a last line that a logger may be appending.
struct reading_settings {
  /// Threads in all, the calling one included; 1 reads on the calling thread alone.
  int threads = 1;
  /// Logs smaller than this are read on the calling thread alone, whatever `threads` says.
  std::size_t fewest_bytes_for_threads = 0;
  /// Bytes that one read of the file takes for the threads to parse.
  std::size_t chunk_size = std::size_t{1} << 17;
  /// Pauses (of 1, 2, 4, ... ms) that a read makes, at the end of a log that ends inside a
  /// line, for the rest of a record that a logger may be appending; 0 looks again only once,
  /// at once.
  int unfinished_line_pauses = 3;
};

/// Most pauses that WEXA_TEST_LINE_PAUSES may ask for (about four seconds in all).
inline constexpr int most_unfinished_line_pauses = 12;

/// Most threads that the machine's count of processors gives.
inline constexpr int most_default_threads = 8;
/// Most threads that WEXA_THREADS may ask for.
inline constexpr int most_threads = 64;

/// The settings for a machine of `processors` processors (0 when unknown): as many threads,
/// at most most_default_threads, for logs of 6 MiB and more. `threads` (WEXA_THREADS), a
/// number from 1 up, sets the count, at most most_threads, for every log however small;
/// `chunk_bytes` (WEXA_TEST_CHUNK_BYTES) makes the chunks smaller, so that the tests can
/// make a small log span many chunks; `line_pauses` (WEXA_TEST_LINE_PAUSES), a number from
/// 0 up, sets the pauses for the rest of a last line, at most most_unfinished_line_pauses,
/// so that a test that appends no record need not wait. Texts that are no such number, or
/// null, are passed over.
reading_settings reading_settings_for(unsigned processors, const char* threads,
                                      const char* chunk_bytes, const char* line_pauses);

/// The settings for this machine and its environment.
reading_settings reading_settings_from_environment();
