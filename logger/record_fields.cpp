#include "logger/record_fields.h"

#include "common/inert_text.h"

namespace {

// The length of the valid UTF-8 sequence that begins at `at`, or 0 when none begins there
// (a byte of ASCII, a stray continuation byte, an overlong form, a surrogate, a sequence
// cut short by the end of the text).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char second_low = 0x80, second_high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) second_low = 0xa0;
    if (lead == 0xed) second_high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) second_low = 0x90;
    if (lead == 0xf4) second_high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < second_low || byte(at + 1) > second_high) return 0;
  for (std::size_t i = at + 2; i < at + length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

// Where a cut of the text at `limit` bytes falls: at `limit`, or before the first byte of a
// valid UTF-8 sequence that the cut would split.
std::size_t cut_point(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // A sequence is at most four bytes long, so its first byte lies at most three before.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const std::size_t start = limit - back;
    const std::size_t length = utf8_sequence_length(text, start);
    if (length != 0) return start + length > limit ? start : limit;
    if ((static_cast<unsigned char>(text[start]) & 0xc0) != 0x80) break;
  }
  return limit;
}

}  // namespace

std::string record_field(std::string_view text, std::size_t limit) {
  std::string field(text.substr(0, cut_point(text, limit)));
  make_inert(field.data(), field.size());
  return field;
}
