#include "common/inert_text.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Whether the two bytes at `text` are a C1 control in UTF-8.
bool is_c1_pair(const unsigned char* text, std::size_t size) {
  return size >= 2 && text[0] == 0xc2 && text[1] >= 0x80 && text[1] <= 0x9f;
}

}  // namespace

void append_inert(std::string& out, const char* text, std::size_t size) {
  const std::size_t start = out.size();
  out.append(text, size);
  make_inert(out.data() + start, size);
}

void append_inert(std::string& out, const char* text) {
  append_inert(out, text, std::strlen(text));
}

namespace {

constexpr std::uint64_t every_byte = 0x0101010101010101u;
constexpr std::uint64_t high_bits = 0x8080808080808080u;

// Whether a word holds a zero byte.
constexpr bool has_zero(std::uint64_t word) {
  return ((word - every_byte) & ~word & high_bits) != 0;
}

// Whether a word holds a byte below 0x20, the byte 0x7f, or 0xc2 (which may begin a C1
// control); the test looks at eight bytes at a time.
bool may_need_blanks(std::uint64_t word) {
  const bool below_blank = ((word - every_byte * 0x20) & ~word & high_bits) != 0;
  return below_blank || has_zero(word ^ (every_byte * 0x7f)) ||
         has_zero(word ^ (every_byte * 0xc2));
}

#if defined(__SSE2__)
// The same test for sixteen bytes.
bool may_need_blanks(const unsigned char* at16) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at16));
  const __m128i below_blank =
      _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
  const __m128i marks = _mm_or_si128(
      below_blank, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7f)),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xc2)))));
  return _mm_movemask_epi8(marks) != 0;
}
#endif

// Whether any of the bytes may need a blank; false for nearly every text of a log. A short
// text is padded with letters to a word; a longer one is looked at in blocks, the last of
// which may overlap the one before it. Nothing past the text is read.
bool may_need_blanks(const unsigned char* bytes, std::size_t size) {
  std::uint64_t word = every_byte * 'A';
  if (size < 8) {
    std::memcpy(&word, bytes, size);
    return may_need_blanks(word);
  }
#if defined(__SSE2__)
  if (size >= 16) {
    for (std::size_t i = 0; i + 16 < size; i += 16) {
      if (may_need_blanks(bytes + i)) return true;
    }
    return may_need_blanks(bytes + size - 16);
  }
#endif
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    std::memcpy(&word, bytes + i, 8);
    if (may_need_blanks(word)) return true;
  }
  std::memcpy(&word, bytes + size - 8, 8);
  return may_need_blanks(word);
}

}  // namespace

// A byte 0x80 to 0x9f is a control only after 0xc2; alone it is part of another character
// or no UTF-8 at all, and stays.
void make_inert(char* text, std::size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(text);
  if (!may_need_blanks(bytes, size)) return;
  for (std::size_t i = 0; i < size; ++i) {
    if (is_c1_pair(bytes + i, size - i)) {
      bytes[i] = ' ';
      bytes[++i] = ' ';
    } else if (is_control(bytes[i])) {
      bytes[i] = ' ';
    }
  }
}

std::string quoted_message(const char* prefix, std::string_view word) {
  std::string message = prefix;
  message += '"';
  append_inert(message, word.data(), word.size());
  return message + "\"\n";
}
