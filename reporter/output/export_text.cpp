#include "reporter/output/export_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/inert_text.h"
#include "reporter/count/calendar.h"
#include "reporter/output/number_text.h"

namespace {

const char replacement_character[] = "\xef\xbf\xbd";  // U+FFFD in UTF-8

bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Writes the \u escape of a code point below U+0100, its hexadecimal digits in lower case.
char* put_json_escape(char* out, unsigned code) {
  const char hex_digits[] = "0123456789abcdef";
  out = put_literal(out, "\\u00");
  out[0] = hex_digits[code >> 4 & 0xf];
  out[1] = hex_digits[code & 0xf];
  return out + 2;
}

// Writes the JSON form of one ASCII character.
char* put_json_ascii(char* out, char c) {
  switch (c) {
    case '"': return put_literal(out, "\\\"");
    case '\\': return put_literal(out, "\\\\");
    case '\n': return put_literal(out, "\\n");
    case '\t': return put_literal(out, "\\t");
    case '\r': return put_literal(out, "\\r");
    case '\b': return put_literal(out, "\\b");
    case '\f': return put_literal(out, "\\f");
    default: break;
  }
  const auto code = static_cast<unsigned char>(c);
  if (code < 0x20 || code == 0x7f) return put_json_escape(out, code);
  *out = c;
  return out + 1;
}

// Whether an ASCII byte stands in a JSON string as it is.
bool plain_json_byte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

// Whether each of eight bytes is plain_json_byte. Each test sets the high bit of some byte
// when one of the eight is of its kind (the byte whose bit it sets may be another): the
// sums and differences carry across bytes only from a byte that is of that kind itself.
bool plain_json_word(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t high_bits = 0x8080808080808080ull;
  const auto has_zero_byte = [](std::uint64_t w) { return (w - ones) & ~w & high_bits; };
  if ((word & high_bits) != 0) return false;            // beyond ASCII
  const std::uint64_t special = (word - 0x20 * ones) |  // a control below the blank
                                (word + ones) |         // DEL, 0x7f
                                has_zero_byte(word ^ ('"' * ones)) |
                                has_zero_byte(word ^ ('\\' * ones));
  return (special & high_bits) == 0;
}

// Whether a CSV field that holds this byte goes between quotes.
bool csv_quoted_byte(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

// Appends what `write` puts into a room of `longest` bytes.
template <typename writer>
void append_written(std::string& out, std::size_t longest, writer write) {
  char small[512];
  if (longest <= sizeof small) {
    out.append(small, write(small));
    return;
  }
  std::string room(longest, '\0');
  out.append(room.data(), write(room.data()));
}

// Appends the value as printf's "%0Nd" does, N being `width`: zeros after the sign, if any,
// up to that width.
void append_padded(std::string& out, int value, int width) {
  char digits[16];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const char* first = digits;
  if (*first == '-') {
    out += '-';
    ++first;
    --width;
  }
  for (auto length = end - first; length < width; ++length) out += '0';
  out.append(first, end);
}

}  // namespace

// The ranges of the second byte exclude the overlong forms (E0 80..9F, F0 80..8F), the
// surrogates (ED A0..BF) and the code points above U+10FFFF (F4 90..BF, F5 and above).
std::size_t utf8_sequence_length(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (size == 0) return 0;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (in_range(lead, 0xc2, 0xdf)) {
    length = 2;
  } else if (in_range(lead, 0xe0, 0xef)) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (in_range(lead, 0xf0, 0xf4)) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (size < length || !in_range(bytes[1], low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in_range(bytes[i], 0x80, 0xbf)) return 0;
  }
  return length;
}

void append_csv_field(std::string& out, const char* text) {
  const std::size_t size = std::strlen(text);
  append_written(out, longest_csv_field(size),
                 [&](char* room) { return put_csv_field(room, text, size); });
}

char* put_csv_field(char* out, const char* text, std::size_t size) {
  std::size_t plain = 0;
  while (plain < size && !csv_quoted_byte(text[plain])) ++plain;
  if (plain == size) {
    std::memcpy(out, text, size);
    return out + size;
  }
  *out++ = '"';
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '"') *out++ = '"';
    *out++ = text[i];
  }
  *out++ = '"';
  return out;
}

void append_json_string(std::string& out, const char* text) {
  const std::size_t size = std::strlen(text);
  append_written(out, longest_json_string(size),
                 [&](char* room) { return put_json_string(room, text, size); });
}

char* put_json_string(char* out, const char* text, std::size_t size) {
  *out++ = '"';
  std::size_t i = 0;
  for (;;) {
    // Names and arguments are mostly plain ASCII: such a stretch goes in eight bytes at a
    // time, its last few one by one (all five reports as JSON of 10^6 runs, one thread:
    // 0.304 s, against 0.313 s byte by byte).
    std::uint64_t word;
    while (size - i >= sizeof word &&
           (std::memcpy(&word, text + i, sizeof word), plain_json_word(word))) {
      std::memcpy(out, &word, sizeof word);
      out += sizeof word;
      i += sizeof word;
    }
    while (i < size && plain_json_byte(static_cast<unsigned char>(text[i]))) *out++ = text[i++];
    if (i == size) break;
    const std::size_t length = utf8_sequence_length(text + i, size - i);
    const auto second = static_cast<unsigned char>(length == 2 ? text[i + 1] : 0);
    if (length == 0) {
      out = put_literal(out, replacement_character);
      i += 1;
      continue;
    }
    if (length == 1) {
      out = put_json_ascii(out, text[i]);
    } else if (text[i] == '\xc2' && second <= 0x9f) {  // a C1 control, U+0080 to U+009F
      out = put_json_escape(out, second);
    } else {
      std::memcpy(out, text + i, length);
      out += length;
    }
    i += length;
  }
  *out++ = '"';
  return out;
}

void append_fixed(std::string& out, double value, int decimals) {
  if (decimals == 3) {
    // The shares of every row: the text reports' own "%.3f", which gives the same digits.
    char digits[longest_fixed3];
    out.append(digits, put_fixed3(digits, value));
    return;
  }
  char text[400];  // "%.3f" of the largest double takes 313 bytes
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  out.append(text, static_cast<std::size_t>(length));
}

void append_hundredths(std::string& out, std::int64_t hundredths) {
  char digits[longest_hundredths];
  out.append(digits, put_hundredths(digits, hundredths));
}

// Written digit by digit: a report of many rows writes several of these on each.
char* put_hundredths(char* out, std::int64_t hundredths) {
  std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  char digits[longest_hundredths];
  std::size_t start = sizeof digits;
  for (int place = 0; place < 3 || magnitude != 0; ++place) {
    if (place == 2) digits[--start] = '.';
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (hundredths < 0) *out++ = '-';
  std::memcpy(out, digits + start, sizeof digits - start);
  return out + (sizeof digits - start);
}

void append_json_number(std::string& out, double value, int decimals) {
  if (std::isfinite(value)) {
    append_fixed(out, value, decimals);
  } else {
    out += "null";
  }
}

std::string iso_date(std::uint32_t day) { return iso_date(date_of_day(day)); }

std::string iso_date(const civil_date& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                date.month, date.day);
  return text;
}

// The fields as printf's "%04d-%02d-%02dT%02d:%02d:%02d.%02d" writes them, without its cost.
void append_iso_time(std::string& out, const logged_reading& reading,
                     std::optional<std::int64_t> utc_offset) {
  append_padded(out, 1900 + reading.year, 4);
  out += '-';
  append_padded(out, reading.month, 2);
  out += '-';
  append_padded(out, reading.day, 2);
  out += 'T';
  append_padded(out, reading.hours, 2);
  out += ':';
  append_padded(out, reading.minutes, 2);
  out += ':';
  append_padded(out, reading.seconds, 2);
  out += '.';
  append_padded(out, reading.hundredths, 2);
  if (!utc_offset || *utc_offset % 60 != 0) return;
  const std::int64_t minutes = (*utc_offset < 0 ? -*utc_offset : *utc_offset) / 60;
  out += *utc_offset < 0 ? '-' : '+';
  append_padded(out, static_cast<int>(minutes / 60), 2);
  out += ':';
  append_padded(out, static_cast<int>(minutes % 60), 2);
}

std::string iso_time(const logged_reading& reading, std::optional<std::int64_t> utc_offset) {
  std::string text;
  append_iso_time(text, reading, utc_offset);
  return text;
}

std::string page_text(const char* text) {
  std::string inert;
  append_inert(inert, text);
  std::string out;
  out.reserve(inert.size());
  for (std::size_t i = 0; i < inert.size();) {
    const std::size_t length = utf8_sequence_length(inert.data() + i, inert.size() - i);
    const bool non_character = length == 3 && inert.compare(i, 2, "\xef\xbf") == 0 &&
                               static_cast<unsigned char>(inert[i + 2]) >= 0xbe;
    if (length == 0 || non_character) {
      out += replacement_character;
      i += length == 0 ? 1 : length;
    } else {
      out.append(inert, i, length);
      i += length;
    }
  }
  return out;
}

void append_escaped_markup(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

void append_markup(std::string& out, const char* text) {
  append_escaped_markup(out, page_text(text));
}
