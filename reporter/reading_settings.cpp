/*
 * Derives the reading settings from the processor count, then lets two environment variables
 * override them; unset or malformed values change nothing.
 */
#include "reporter/reading_settings.h"

#include <cstdlib>
#include <thread>

namespace {

// Logs smaller than this are read faster than the threads start.
constexpr std::size_t default_fewest_bytes = std::size_t{4} << 20;

// The whole decimal number that a variable holds, or 0 when it holds none.
unsigned long long number_in(const char* name) {
  const char* const text = std::getenv(name);
  // strtoull would accept leading space or a sign and turn "-1" into a huge value, so a digit must
  // come first.
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' ? value : 0;
}

}  // namespace

reading_settings reading_settings_from_environment() {
  reading_settings settings;
  const unsigned processors = std::thread::hardware_concurrency();
  settings.threads = processors == 0                     ? 1
                     : processors > most_default_threads ? most_default_threads
                                                         : static_cast<int>(processors);
  settings.fewest_bytes_for_threads = default_fewest_bytes;
  const unsigned long long threads = number_in("WEXA_THREADS");
  if (threads > 0) {
    // Compared before the cast, so a number too large for int, even strtoull's overflow result,
    // gives 64.
    settings.threads = threads > most_threads ? most_threads : static_cast<int>(threads);
    settings.fewest_bytes_for_threads = 0;
  }
  const unsigned long long chunk = number_in("WEXA_TEST_CHUNK_BYTES");
  // The variable can only shrink chunks: 262144 or more leaves the default.
  if (chunk > 0 && chunk < settings.chunk_size) settings.chunk_size = chunk;
  return settings;
}
