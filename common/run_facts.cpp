#include "common/run_facts.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view field_open = " {[";
constexpr std::string_view field_close = "]}";

// Hundredths written as "%.2f" writes the number they make.
void append_seconds(std::string& into, std::int64_t hundredths) {
  char text[32];
  const char* sign = hundredths < 0 ? "-" : "";
  const std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                                 : static_cast<std::uint64_t>(hundredths);
  std::snprintf(text, sizeof text, "%s%llu.%02llu", sign,
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  into += text;
}

template <typename number>
std::optional<number> whole_number(std::string_view text) {
  number value{};
  if (text.empty() || text.size() > 20 || text[0] == '+' || text[0] == '-') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Seconds as the logger writes them: whole seconds, a point and two digits.
std::optional<std::int64_t> hundredths_of(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point != 3) return std::nullopt;
  const auto whole = whole_number<std::uint32_t>(text.substr(0, point));
  const auto fraction = whole_number<std::uint32_t>(text.substr(point + 1));
  if (!whole || !fraction || text[point + 1] == '+') return std::nullopt;
  return static_cast<std::int64_t>(*whole) * 100 + *fraction;
}

template <typename value>
bool set_once(std::optional<value>& fact, std::optional<value> read) {
  if (fact || !read) return false;
  fact = read;
  return true;
}

// Reads one word key=value into the facts; false when the word damages the field.
bool read_word(std::string_view word, run_facts& facts) {
  const std::size_t equals = word.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  const std::string_view key = word.substr(0, equals);
  const std::string_view value = word.substr(equals + 1);
  if (value.empty()) return false;
  if (key == "exit")
    return !facts.signal && set_once(facts.exit_status, whole_number<std::uint32_t>(value));
  if (key == "signal")
    return !facts.exit_status && set_once(facts.signal, whole_number<std::uint32_t>(value));
  if (key == "user") return set_once(facts.user_hundredths, hundredths_of(value));
  if (key == "sys") return set_once(facts.system_hundredths, hundredths_of(value));
  if (key == "rss") return set_once(facts.max_rss_kib, whole_number<std::uint64_t>(value));
  for (const char c : key) {
    if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string format_run_facts_field(const run_facts& facts) {
  std::string field(field_open);
  const auto word = [&field](const char* key) {
    if (field.size() > field_open.size()) field += ' ';
    field += key;
    field += '=';
  };
  if (facts.signal) {
    word("signal");
    field += std::to_string(*facts.signal);
  } else if (facts.exit_status) {
    word("exit");
    field += std::to_string(*facts.exit_status);
  }
  if (facts.user_hundredths) {
    word("user");
    append_seconds(field, *facts.user_hundredths);
  }
  if (facts.system_hundredths) {
    word("sys");
    append_seconds(field, *facts.system_hundredths);
  }
  if (facts.max_rss_kib) {
    word("rss");
    field += std::to_string(*facts.max_rss_kib);
  }
  field += field_close;
  return field;
}

std::optional<found_run_facts> find_run_facts(std::string_view record, std::size_t not_before) {
  if (record.size() < field_open.size() + field_close.size() ||
      record.substr(record.size() - field_close.size()) != field_close) {
    return std::nullopt;
  }
  const std::size_t open =
      record.rfind(field_open, record.size() - field_close.size() - field_open.size());
  if (open == std::string_view::npos || open < not_before) return std::nullopt;
  std::string_view words = record.substr(
      open + field_open.size(), record.size() - field_close.size() - open - field_open.size());
  if (words.empty()) return std::nullopt;
  found_run_facts found;
  found.field_begin = open;
  while (true) {
    const std::size_t blank = words.find(' ');
    if (!read_word(words.substr(0, blank), found.facts)) return std::nullopt;
    if (blank == std::string_view::npos) break;
    words.remove_prefix(blank + 1);
  }
  return found;
}
