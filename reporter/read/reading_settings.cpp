/*
 * Turns the processor count and three optional texts into the settings for reading logs. Defaults
 * are set first, then each text that parses replaces its own, so a bad text leaves the default
 * standing. The environment is read only in the last function, which passes its values on as plain
 * arguments.
 */
#include "reporter/read/reading_settings.h"

#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// Logs smaller than this are read faster than the threads start (bench/README.md).
constexpr std::size_t default_fewest_bytes = std::size_t{6} << 20;

// The whole decimal number that a text holds, if it holds one and nothing else.
std::optional<unsigned long long> whole_number_in(const char* text) {
  // Without the digit test strtoull would take leading blanks and a sign, and "-1" would wrap to
  // the largest value.
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  char* end = nullptr;
  // Too many digits give the largest value, which the callers' limits then handle.
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0') return std::nullopt;
  return value;
}

// The same, or 0 when the text holds none.
unsigned long long number_in(const char* text) { return whole_number_in(text).value_or(0); }

}  // namespace

reading_settings reading_settings_for(unsigned processors, const char* threads,
                                      const char* chunk_bytes, const char* line_pauses) {
  reading_settings settings;
  settings.threads = processors == 0                     ? 1
                     : processors > most_default_threads ? most_default_threads
                                                         : static_cast<int>(processors);
  settings.fewest_bytes_for_threads = default_fewest_bytes;
  const unsigned long long asked = number_in(threads);
  if (asked > 0) {
    // Compared before the cast, so a huge number cannot wrap: "100" gives 64.
    settings.threads = asked > most_threads ? most_threads : static_cast<int>(asked);
    settings.fewest_bytes_for_threads = 0;
  }
  const unsigned long long chunk = number_in(chunk_bytes);
  // A larger size is ignored, not capped: "200000" leaves 131072.
  if (chunk > 0 && chunk < settings.chunk_size) settings.chunk_size = chunk;
  // Zero counts here, unlike above, so it must stay distinct from no number.
  if (const std::optional<unsigned long long> pauses = whole_number_in(line_pauses)) {
    settings.unfinished_line_pauses = *pauses > most_unfinished_line_pauses
                                          ? most_unfinished_line_pauses
                                          : static_cast<int>(*pauses);
  }
  return settings;
}

reading_settings reading_settings_from_environment() {
  return reading_settings_for(std::thread::hardware_concurrency(), std::getenv("WEXA_THREADS"),
                              std::getenv("WEXA_TEST_CHUNK_BYTES"),
                              std::getenv("WEXA_TEST_LINE_PAUSES"));
}
