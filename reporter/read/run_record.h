#pragma once

#include <cstdint>

#include "reporter/read/logged_reading.h"

/// The contents of a run record as read from the master log.
struct run_record {
  logged_reading start_reading;
  logged_reading end_reading;
  std::int64_t elapsed = 0;        ///< in hundredths of a second
  char program_name[16] = {};      ///< at most 15 characters; never empty once read
  char argument_string[128] = {};  ///< at most 127 characters; may be empty
};
