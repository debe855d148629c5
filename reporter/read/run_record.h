#pragma once

#include "reporter/read/logged_reading.h"

/// The contents of a run record as read from the master log.
struct run_record {
  logged_reading start_reading;
  logged_reading end_reading;
  double elapsed = 0.0;
  char program_name[16] = {};      ///< at most 15 characters; never empty once read
  char argument_string[128] = {};  ///< at most 127 characters; may be empty
};
