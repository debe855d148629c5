#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Longest command name that a run record holds; the whole name is still run.
inline constexpr std::size_t record_name_limit = 63;

/// Longest argument string that can be run.
inline constexpr std::size_t argument_string_limit = 124;

/// A text fit for one field of a log line: every control character becomes a blank, and
/// at most `limit` characters are kept.
std::string record_field(std::string_view text, std::size_t limit = std::string_view::npos);
