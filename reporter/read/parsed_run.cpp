/*
 * Works out a day number only when start_days::of meets a new date.
 */
#include "reporter/read/parsed_run.h"

#include "reporter/count/calendar.h"

void start_days::remember(const logged_reading& start) {
  last_ = start;
  last_day_ = day_number(start.month, start.day, start.year);
  known_ = true;
}
