#include "reporter/read/period.h"

#include <cstdint>

#include "common/inert_text.h"
#include "reporter/output/export_text.h"
#include "reporter/read/folded_compare.h"

namespace {

// Largest N of an Nd word: 273 years, more than any log holds.
constexpr std::int64_t most_days_back = 99999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The word, in any letter case, is the word given in small letters: as long, and the same
// bytes but for the case of letters.
bool same_word(std::string_view word, std::string_view small_letters) {
  return word.size() == small_letters.size() &&
         folded_compare(word.data(), small_letters.data(), word.size()) == 0;
}

// The value of a run of digits; none when a character is no digit or the run is empty.
std::optional<std::int64_t> digits_value(std::string_view digits, std::int64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

std::int64_t days_of(const civil_date& date) {
  return days_from_civil(date.year, date.month, date.day);
}

civil_date days_before(const civil_date& today, std::int64_t count) {
  return civil_from_days(days_of(today) - count);
}

// YYYY-MM-DD of a date that exists: months 1 to 12, days within the month.
std::optional<civil_date> parse_iso_date(std::string_view word) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return std::nullopt;
  const auto year = digits_value(word.substr(0, 4), 9999);
  const auto month = digits_value(word.substr(5, 2), 99);
  const auto day = digits_value(word.substr(8, 2), 99);
  if (!year || !month || !day) return std::nullopt;
  const civil_date date{*year, static_cast<int>(*month), static_cast<int>(*day)};
  // The date exists when counting its days and back gives the same fields.
  const civil_date back = civil_from_days(days_of(date));
  if (*month < 1 || *month > 12 || back.month != date.month || back.day != date.day) {
    return std::nullopt;
  }
  return date;
}

std::string bad_date(std::string_view text) { return quoted_message("WEXA: bad date ", text); }

}  // namespace

std::optional<civil_date> parse_date(std::string_view word, const civil_date& today) {
  if (same_word(word, "today")) return today;
  if (same_word(word, "yesterday")) return days_before(today, 1);
  if (!word.empty() && fold_byte(static_cast<unsigned char>(word.back())) == 'd') {
    const auto count = digits_value(word.substr(0, word.size() - 1), most_days_back);
    if (!count) return std::nullopt;
    return days_before(today, *count);
  }
  return parse_iso_date(word);
}

period_result read_period(const char* since_word, const char* until_word, const civil_date& today) {
  period_result result;
  if (since_word != nullptr) {
    result.period.since = parse_date(since_word, today);
    if (!result.period.since) {
      result.error = bad_date(since_word);
      return result;
    }
  }
  if (until_word != nullptr) {
    result.period.until = parse_date(until_word, today);
    if (!result.period.until) {
      result.error = bad_date(until_word);
      return result;
    }
  }
  if (result.period.since && result.period.until &&
      days_of(*result.period.since) > days_of(*result.period.until)) {
    result.error = bad_date(std::string(since_word) + ".." + until_word);
  }
  return result;
}

bool period_contains(const report_period& period, const logged_reading& reading) {
  const std::int64_t days =
      days_from_civil(1900 + std::int64_t{reading.year}, reading.month, reading.day);
  if (period.since && days < days_of(*period.since)) return false;
  if (period.until && days > days_of(*period.until)) return false;
  return true;
}

std::string describe_period(const report_period& period) {
  if (period.since && period.until) {
    return iso_date(*period.since) + " to " + iso_date(*period.until);
  }
  if (period.since) return "from " + iso_date(*period.since);
  if (period.until) return "up to " + iso_date(*period.until);
  return "all dates";
}
