/*
 * Splits one line of CSV or JSON into its fields in a single pass from left to right, with a
 * shared helper that finds where a quoted string ends. The fields are views into the line passed
 * in, so they hold only as long as its bytes do. A line outside the accepted shape yields nothing,
 * not the fields read so far.
 */
#include "export_fields.h"

namespace {

// The end of the string that begins with the quote at `at` (after its closing quote), or
// npos when it is left open. `doubled` reads a doubled quote as one quote in the string (CSV);
// otherwise a backslash escapes the next byte (JSON).
std::size_t quoted_end(std::string_view line, std::size_t at, bool doubled) {
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    if (!doubled && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      // In CSV a quote closes the string only when no second one follows: in "a""b", the pair at 2
      // and 3 is skipped and the end is 6.
      if (!doubled || i + 1 >= line.size() || line[i + 1] != '"') return i + 1;
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string_view>> split_csv_line(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = 0;
    if (at < line.size() && line[at] == '"') {
      end = quoted_end(line, at, true);
      if (end == std::string_view::npos || (end < line.size() && line[end] != ',')) {
        return std::nullopt;
      }
    } else {
      end = line.find(',', at);
      if (end == std::string_view::npos) end = line.size();
    }
    fields.push_back(line.substr(at, end - at));
    // Tested after the push, so an empty line gives one empty field and a line of "a," gives two,
    // the second empty.
    if (end == line.size()) return fields;
    at = end + 1;
  }
}

std::optional<std::vector<named_field>> split_json_object(std::string_view line) {
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') return std::nullopt;
  std::vector<named_field> members;
  if (line == "{}") return members;
  std::size_t at = 1;
  for (;;) {
    if (line[at] != '"') return std::nullopt;
    const std::size_t key_end = quoted_end(line, at, false);
    if (key_end == std::string_view::npos || key_end >= line.size() || line[key_end] != ':') {
      return std::nullopt;
    }
    const std::size_t value_start = key_end + 1;
    std::size_t value_end = 0;
    if (value_start < line.size() && line[value_start] == '"') {
      value_end = quoted_end(line, value_start, false);
      if (value_end == std::string_view::npos) return std::nullopt;
    } else {
      value_end = line.find_first_of(",}", value_start);
      if (value_end == std::string_view::npos) return std::nullopt;
    }
    const std::string_view value = line.substr(value_start, value_end - value_start);
    if (value.empty() || value[0] == '{' || value[0] == '[') return std::nullopt;
    // The key loses its quotes and the value keeps them: in {"a":1} `at` is 1 and key_end is 4,
    // which leaves one character.
    members.push_back({line.substr(at + 1, key_end - at - 2), value});
    if (value_end == line.size() - 1 && line[value_end] == '}') return members;
    if (line[value_end] != ',') return std::nullopt;
    // The line ends in '}', so the comma is not its last byte and `at` stays inside the line.
    at = value_end + 1;
  }
}
