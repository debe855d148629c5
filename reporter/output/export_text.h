#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/epoch_seconds.h"
#include "reporter/read/logged_reading.h"

// The pieces of text that the CSV, JSON and HTML outputs write: fields escaped for each
// form, numbers, dates and times.

/// Length of the valid UTF-8 sequence that begins at `text`, of which `size` bytes are
/// left (1 for an ASCII byte); 0 when the byte there begins none: a stray continuation
/// byte, an overlong form, a surrogate, a code point above U+10FFFF or a cut sequence.
std::size_t utf8_sequence_length(const char* text, std::size_t size);

// The put_ writers below write at `out`, which has room for the longest text they can
// write, and return the position after what they wrote; the rows of the CSV and JSON
// outputs are written with them straight into the output's buffer.

/// Writes the characters of a string literal, without its terminating null.
template <std::size_t size>
char* put_literal(char* out, const char (&text)[size]) {
  std::memcpy(out, text, size - 1);
  return out + size - 1;
}

/// Appends a CSV field as RFC 4180 has it: as it is, or between double quotes with each
/// quote doubled when it holds a comma, a quote, a CR or an LF.
void append_csv_field(std::string& out, const char* text);
/// Longest CSV field of a text of `size` bytes: each a quote, doubled, between quotes.
constexpr std::size_t longest_csv_field(std::size_t size) { return 2 + 2 * size; }
/// Writes append_csv_field of the `size` bytes at `text`.
char* put_csv_field(char* out, const char* text, std::size_t size);

/// Appends a JSON string, quotes included. Each byte that is not part of valid UTF-8
/// becomes U+FFFD; quote, backslash and the controls (U+0000 to U+001F, U+007F to U+009F)
/// are escaped, so that the string holds the text's characters and no raw control.
void append_json_string(std::string& out, const char* text);
/// Longest JSON string of a text of `size` bytes: each byte a six-byte \u escape, in quotes.
constexpr std::size_t longest_json_string(std::size_t size) { return 2 + 6 * size; }
/// Writes append_json_string of the `size` bytes at `text`.
char* put_json_string(char* out, const char* text, std::size_t size);

/// Appends "%.Nf" of the value, N being `decimals`.
void append_fixed(std::string& out, double value, int decimals);
/// Appends the value as a JSON number with `decimals` decimals; null when it is no finite
/// number, which JSON cannot write.
void append_json_number(std::string& out, double value, int decimals);

/// Appends a count of hundredths of a second with two decimals, as "%.2f" of the seconds
/// would give them, without a binary fraction on the way.
void append_hundredths(std::string& out, std::int64_t hundredths);
/// Longest text put_hundredths writes.
inline constexpr std::size_t longest_hundredths = 24;
/// Writes append_hundredths of the count.
char* put_hundredths(char* out, std::int64_t hundredths);

/// A date as YYYY-MM-DD.
std::string iso_date(const civil_date& date);
/// A day number's date as YYYY-MM-DD.
std::string iso_date(std::uint32_t day);
/// Appends a reading as YYYY-MM-DDTHH:MM:SS.hh, each field as the log holds it, followed by
/// its UTC offset as +HH:MM or -HH:MM when one is given and it is whole minutes (ISO 8601
/// has no seconds in an offset).
void append_iso_time(std::string& out, const logged_reading& reading,
                     std::optional<std::int64_t> utc_offset);
/// append_iso_time of an empty text.
std::string iso_time(const logged_reading& reading, std::optional<std::int64_t> utc_offset);

/// A text as a page shows it: control bytes as blanks (inert_text.h), each byte that is not
/// part of valid UTF-8 and the non-characters U+FFFE and U+FFFF, which XML forbids, as
/// U+FFFD. Not yet escaped.
std::string page_text(const char* text);
/// Appends a text with &, <, >, " and ' written as character references.
void append_escaped_markup(std::string& out, std::string_view text);
/// Appends page_text of a text, escaped: safe in HTML and XML text and attribute values.
void append_markup(std::string& out, const char* text);
