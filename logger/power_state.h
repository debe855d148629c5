#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock_reading.h"

/// The state file beside the system log in which `wexo --alive` keeps its latest reading.
inline constexpr std::string_view alive_state_name = "SYSUSAGE.ALV";

/// The longest state file that is read; a longer one is damaged.
inline constexpr std::size_t alive_state_limit = 64;

/// How much of the system log's end is read to find its last record.
inline constexpr std::size_t system_log_tail_size = 512;

/// The state file's path: the directory prefix and "SYSUSAGE.ALV".
std::string alive_state_path(const std::optional<std::string>& directory);

/// What the state file holds for a reading: the reading as the logs show it, a line end.
std::string alive_state_text(const clock_reading& reading);

/// A reading in the form the logs show it, "yy mm dd hh:mm:ss.hh" (the year minus 1900),
/// with blanks before and after; none when the text is anything else or the fields name no
/// date and time.
std::optional<clock_reading> parse_clock_reading(std::string_view text);

/// The reading of the last line of a system log's end when that line is a whole "on" record
/// (it ends in a line end); none when it is anything else.
std::optional<clock_reading> last_on_reading(std::string_view log_tail);

/// Whether the first reading names a later instant than the second by the host's time-zone
/// rules; false when either names none.
bool is_later(const clock_reading& later, const clock_reading& earlier);

/// The reading at which `wexo -on` writes an "off" before its own "on" at `now`: the state
/// file's, when the system log (its end given) ends in an "on" and the state file holds a
/// later reading, which is not later than now. None in every other case: no state file, a
/// damaged one, an earlier reading, or one from a clock that has since gone back.
std::optional<clock_reading> crash_off_reading(std::string_view log_tail,
                                               const std::optional<std::string>& state_text,
                                               const clock_reading& now);
