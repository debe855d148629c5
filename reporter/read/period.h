#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/epoch_seconds.h"
#include "reporter/read/logged_reading.h"

/// The dates whose runs and intervals a report counts, both ends included; an end that is
/// not set leaves that side open.
struct report_period {
  std::optional<civil_date> since;
  std::optional<civil_date> until;
};

/// The date a DATE word names: YYYY-MM-DD (a real date), "today", "yesterday", or Nd for N
/// days before today (0 to 99999; "0d" is today). The words and the d take either case.
/// None for any other word.
std::optional<civil_date> parse_date(std::string_view word, const civil_date& today);

/// A period read from the words of --since and --until, or the message that rejects them.
struct period_result {
  report_period period;
  std::string error;  ///< empty when the words were good; otherwise ends with a newline
};

/// The period of the two words, each null when its option was not given. A bad word gives
/// WEXA: bad date "WORD"; a since after the until gives WEXA: bad date "SINCE..UNTIL".
/// Control bytes of the words are shown as blanks in the message.
period_result read_period(const char* since_word, const char* until_word, const civil_date& today);

/// Whether a reading's date lies in the period. A reading whose month or day lies outside
/// its range counts as the date it rolls over to, as day_number (calendar.h) counts it.
bool period_contains(const report_period& period, const logged_reading& reading);

/// The period for a heading: "2026-03-01 to 2026-03-07", "from 2026-03-01", "up to
/// 2026-03-07", or "all dates".
std::string describe_period(const report_period& period);
