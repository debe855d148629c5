#pragma once

#include <cstdint>
#include <string>

/// A clock reading as the reporter reads it back from a log; the year is the year minus 1900.
struct logged_reading {
  std::int16_t hundredths = 0;
  std::int16_t seconds = 0;
  std::int16_t minutes = 0;
  std::int16_t hours = 0;
  std::int16_t day = 0;
  std::int16_t day_of_week = 0;  // never set
  std::int16_t year = 0;
  std::int16_t month = 0;
};

/// The contents of the run record last read from the master log.
struct run_record {
  logged_reading start_reading;
  logged_reading end_reading;
  double elapsed = 0.0;
  char program_name[16] = {};      ///< at most 15 characters; never empty once read
  char argument_string[128] = {};  ///< at most 127 characters; may be empty
};

/// The run record last read.
extern run_record current_run;

/// Smallest and largest day number of all run records read so far.
extern std::uint32_t first_day;
extern std::uint32_t last_day;

/// Readings of the latest "on" and the latest "off" record passed on.
extern logged_reading on_reading;
extern logged_reading off_reading;

/// Lines read from each log since it was last opened; the first line is line 1.
extern std::uint32_t master_line_count;
extern std::uint32_t system_line_count;

/// Paths of the two logs; set once by the main flow before any report runs.
extern std::string master_log_path;
extern std::string system_log_path;

/// Opens the master log from its start; throws fatal_error (exit code 2) when it cannot.
void open_master_log();
/// Reads the next run record into current_run; false at the end of the master log.
/// A line that is not a valid run record throws fatal_error (exit code 3).
bool read_run_record();
void close_master_log();

/// Opens the system log from its start; throws fatal_error (exit code 2) when it cannot.
void open_system_log();
/// Reads the next line of the system log: 1 for an "on" passed on, 2 for an "off" passed
/// on, 0 for a repeated kind or the end of the log. Invalid data throws fatal_error (3).
int read_power_record();
/// True when the last read_power_record found the end of the system log, so that a 0 for
/// the end can be told from a 0 for a repeated kind.
bool system_log_at_end();
void close_system_log();

/// Closes the master log and throws the out-of-memory fatal_error (exit code 2).
[[noreturn]] void out_of_memory_exit();

/// Seconds from the earlier reading to the later one.
double elapsed_seconds(const logged_reading& later, const logged_reading& earlier);

/// Puts every reader state back to its starting value and closes both logs; for tests.
void reset_log_readers();
