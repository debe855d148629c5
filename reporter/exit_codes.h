#pragma once

/// The reporter's exit codes.
namespace wexa_exit {
inline constexpr int ok = 0;
inline constexpr int usage = 1;
inline constexpr int cannot_open = 2;
inline constexpr int out_of_memory = 2;
inline constexpr int output_failure = 2;
inline constexpr int answer_too_long = 2;
inline constexpr int invalid_data = 3;
}  // namespace wexa_exit
