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

// Appends a \u escape of a code point below U+0100.
void append_json_escape(std::string& out, unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

// Appends the JSON form of one ASCII character.
void append_json_ascii(std::string& out, char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
  }
  const auto code = static_cast<unsigned char>(c);
  if (code < 0x20 || code == 0x7f) {
    append_json_escape(out, code);
  } else {
    out += c;
  }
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
  if (std::strpbrk(text, ",\"\r\n") == nullptr) {
    out += text;
    return;
  }
  out += '"';
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"') out += '"';
    out += *c;
  }
  out += '"';
}

// Whether an ASCII byte stands in a JSON string as it is.
bool plain_json_byte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

void append_json_string(std::string& out, const char* text) {
  const std::size_t size = std::strlen(text);
  out += '"';
  for (std::size_t i = 0; i < size;) {
    // Names and arguments are mostly plain ASCII: such a stretch goes in at once.
    std::size_t plain = i;
    while (plain < size && plain_json_byte(static_cast<unsigned char>(text[plain]))) ++plain;
    if (plain > i) {
      out.append(text + i, plain - i);
      i = plain;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text + i, size - i);
    const auto second = static_cast<unsigned char>(length == 2 ? text[i + 1] : 0);
    if (length == 0) {
      out += replacement_character;
      i += 1;
      continue;
    }
    if (length == 1) {
      append_json_ascii(out, text[i]);
    } else if (text[i] == '\xc2' && second <= 0x9f) {  // a C1 control, U+0080 to U+009F
      append_json_escape(out, second);
    } else {
      out.append(text + i, length);
    }
    i += length;
  }
  out += '"';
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

// Written digit by digit: a report of many rows writes several of these on each.
void append_hundredths(std::string& out, std::int64_t hundredths) {
  std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  char digits[24];
  std::size_t start = sizeof digits;
  for (int place = 0; place < 3 || magnitude != 0; ++place) {
    if (place == 2) digits[--start] = '.';
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (hundredths < 0) out += '-';
  out.append(digits + start, sizeof digits - start);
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
