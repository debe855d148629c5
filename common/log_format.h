#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/clock_reading.h"

/// Extension of the master log, whose base name is that of the logger's program file.
inline constexpr std::string_view master_log_extension = ".UTG";
/// Base name of the logger's program file as the reporter knows it, and its variable.
inline constexpr std::string_view reporter_base_name = "WEXO";
/// Master log that the reporter reads.
inline constexpr std::string_view reporter_master_log_name = "WEXO.UTG";
/// System log, the same for every logger.
inline constexpr std::string_view system_log_name = "SYSUSAGE.UTG";

/// Longest line, its line end included, that a reader of the classic line rules takes
/// whole; a run record with its run facts stays within it.
inline constexpr std::size_t longest_log_line = 383;

/// Which power record to write.
enum class power_kind { on, off };

/// A reading as both logs and the run report show it: "yy mm dd hh:mm:ss.hh ", ending in a blank.
/// The year minus 1900 is at least two characters wide, three from 2000 on.
std::string format_clock_reading(const clock_reading& reading);

/// One run record without its line end: both readings, then "| %.2f {[%s]} {[%s]}".
std::string format_run_record(const clock_reading& start, const clock_reading& end, double elapsed,
                              std::string_view program_name, std::string_view argument_string);

/// One power record without its line end: "on  " or "off ", then the reading.
std::string format_power_record(power_kind kind, const clock_reading& reading);
