#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Longest command name that a run record holds; the whole name is still run.
inline constexpr std::size_t record_name_limit = 63;

/// Longest argument string that a run record holds; the command still gets every argument.
inline constexpr std::size_t record_arguments_limit = 127;

/// A text fit for one field of a log line: at most `limit` bytes are kept, fewer where the
/// cut would split a valid UTF-8 character (it then ends before that character), and every byte
/// that a terminal would obey is a blank: the control bytes 0 to 31 and 127, and both bytes
/// of a C1 control in UTF-8 (C2 80 to C2 9F). Every other byte stays, UTF-8 text included.
std::string record_field(std::string_view text, std::size_t limit);
