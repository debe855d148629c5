/*
 * Judges output by its form alone, walking the bytes and handing back a verdict or counts without
 * keeping any state between calls. The encoding, CSV, JSON and page checks stop at the first byte
 * or line that breaks a rule. The listing reader instead consumes each line from the front with
 * small helpers that shorten a view as they match, tallies what it saw, and then holds the last
 * line's totals against those tallies.
 */
#include "output_checks.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The lines of a text that ends with a line end; none when it does not.
std::optional<std::vector<std::string_view>> lines_of(std::string_view text) {
  if (text.empty()) return std::vector<std::string_view>{};
  if (text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines;
  // The final line feed was checked above, so find succeeds in each round. "a\n\nb\n" gives "a",
  // "" and "b", with no empty piece after the last line end.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool has_control_byte(std::string_view text, bool line_feed_allowed) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !(line_feed_allowed && c == '\n')) || byte == 0x7f) return true;
  }
  return false;
}

// A count of lines, and its word: "1 line", "7 lines".
bool read_count(std::string_view& text, std::size_t& count) {
  // Takes the digits off the front of the text, so "12 lines" leaves " lines" and a count of 12.
  // Without a digit the text stays as it was and the result is false.
  std::size_t digits = 0;
  count = 0;
  while (digits < text.size() && is_digit(text[digits])) {
    count = count * 10 + static_cast<std::size_t>(text[digits] - '0');
    ++digits;
  }
  text.remove_prefix(digits);
  return digits > 0;
}

// A mismatch leaves the text untouched, so a caller can try another word at the same place.
bool read_word(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// "NAME: N line(s), M invalid" or "NAME not opened", the listed count given.
bool read_tally(std::string_view& text, std::string_view name, std::size_t listed) {
  if (!read_word(text, name)) return false;
  // A log that was not opened can have no lines listed for it.
  if (read_word(text, " not opened")) return listed == 0;
  std::size_t lines = 0;
  std::size_t invalid = 0;
  // The order matters: each read starts where the one before stopped, and the word's singular or
  // plural depends on the count just read.
  return read_word(text, ": ") && read_count(text, lines) &&
         read_word(text, lines == 1 ? " line, " : " lines, ") && read_count(text, invalid) &&
         read_word(text, " invalid") && invalid == listed && invalid <= lines;
}

}  // namespace

bool valid_utf8(std::string_view text) {
  // Smallest code point that needs each length, indexed by that length. The bytes C0 80 decode to
  // 0, below the 0x80 for length 2, so this overlong form is refused.
  static constexpr unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned code;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
      code = lead & 0x1fu;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      code = lead & 0x0fu;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = code << 6 | (next & 0x3fu);
    }
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::optional<std::vector<std::size_t>> csv_field_counts(std::string_view text) {
  std::vector<std::size_t> counts;
  if (text.empty()) return counts;
  if (text.back() != '\n') return std::nullopt;
  // A record has one field more than it has commas: "a,b\n" counts 2, and a blank line counts 1.
  std::size_t fields = 1;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      // A quoted field: up to the quote that no second quote follows.
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] != '"') continue;
        // A doubled quote is content: in "a""b" the middle pair is stepped over and the field goes
        // on.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          ++i;
          continue;
        }
        ++i;
        break;
      }
      if (i >= text.size() || (text[i] != ',' && text[i] != '\n')) return std::nullopt;
    } else {
      // Needs no bounds check, since the text is known to end in a line feed.
      while (text[i] != ',' && text[i] != '\n') {
        if (text[i] == '"' || text[i] == '\r') return std::nullopt;
        ++i;
      }
    }
    if (text[i] == ',') {
      ++fields;
    } else {
      counts.push_back(fields);
      fields = 1;
    }
    ++i;
  }
  return counts;
}

bool json_lines_shape(std::string_view text) {
  const auto lines = lines_of(text);
  if (!lines) return false;
  for (const std::string_view line : *lines) {
    // The size test comes first because front and back must not be called on an empty line.
    if (line.size() < 2 || line.front() != '{' || line.back() != '}' ||
        has_control_byte(line, false) || !valid_utf8(line)) {
      return false;
    }
  }
  return true;
}

// The UTF-8 forms of the C1 controls, U+0080 to U+009F.
bool has_c1_control(std::string_view text) {
  // These controls are encoded as C2 80 to C2 9F, so only the byte after each C2 needs a look.
  for (std::size_t at = text.find('\xc2'); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('\xc2', at + 1)) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9f) return true;
  }
  return false;
}

// The UTF-8 check accepts U+FFFE and U+FFFF, so their encodings, EF BF BE and EF BF BF, are
// searched for separately.
bool whole_page(std::string_view text) {
  constexpr std::string_view start = "<!DOCTYPE html>\n";
  constexpr std::string_view end = "</html>\n";
  return text.substr(0, start.size()) == start && text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end && !has_control_byte(text, true) &&
         !has_c1_control(text) && valid_utf8(text) &&
         text.find("\xef\xbf\xbe") == std::string_view::npos &&
         text.find("\xef\xbf\xbf") == std::string_view::npos;
}

check_listing read_check_output(std::string_view text) {
  check_listing listing;
  const auto lines = lines_of(text);
  if (!lines || lines->empty()) return listing;
  // The lines of the master log first, then those of the system log, each log's in order.
  unsigned long last_number = 0;
  bool in_system_log = false;
  std::size_t unended_ons = 0;  // warnings, which are no invalid lines
  // Stops before the last line, which is the summary. An early return leaves well_formed false,
  // with the counts reached so far.
  for (std::size_t i = 0; i + 1 < lines->size(); ++i) {
    std::string_view line = (*lines)[i];
    bool system = read_word(line, "SYSUSAGE.UTG:");
    if (!system && !read_word(line, "WEXO.UTG:")) return listing;
    // Numbering starts afresh at the first system line; a master line after that is refused.
    if (system && !in_system_log) last_number = 0;
    if (in_system_log && !system) return listing;
    in_system_log = system;
    std::size_t number = 0;
    // Numbers must rise strictly. As last_number starts at 0, a line number of 0 is refused too.
    if (!read_count(line, number) || number <= last_number || !read_word(line, ": ") ||
        line.empty()) {
      return listing;
    }
    last_number = number;
    if (system && line == "on without off (a crash?)") {
      ++unended_ons;
      continue;
    }
    ++(system ? listing.system_lines : listing.master_lines);
  }
  std::string_view summary = lines->back();
  std::size_t told_ons = 0;
  // Reads the summary from left to right, for example "WEXO.UTG: 7 lines, 2 invalid; SYSUSAGE.UTG
  // not opened". The closing part about warnings may be absent; told_ons then stays 0, which
  // agrees only if no warning was listed.
  listing.well_formed =
      read_tally(summary, "WEXO.UTG", listing.master_lines) && read_word(summary, "; ") &&
      read_tally(summary, "SYSUSAGE.UTG", listing.system_lines) &&
      (summary.empty() || (read_word(summary, ", ") && read_count(summary, told_ons) &&
                           read_word(summary, " on without off") && summary.empty())) &&
      told_ons == unended_ons;
  return listing;
}
