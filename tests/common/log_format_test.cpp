/*
 * Checks, character for character, the text written for clock readings, run records and power
 * records. Years are written as years since 1900, so 1999 is 99, 2000 is 100 and the field grows
 * by a digit from then on.
 */
#include "common/log_format.h"

#include <gtest/gtest.h>

#include "common/readings.h"

namespace {

TEST(log_format, clock_readings_from_1980_to_2099) {
  EXPECT_EQ(format_clock_reading(at(1980, 1, 1, 0, 0, 0, 0)), "80 01 01 00:00:00.00 ");
  EXPECT_EQ(format_clock_reading(at(1988, 3, 14, 9, 15, 2, 31)), "88 03 14 09:15:02.31 ");
  EXPECT_EQ(format_clock_reading(at(1999, 12, 31, 23, 59, 59, 99)), "99 12 31 23:59:59.99 ");
  EXPECT_EQ(format_clock_reading(at(2000, 1, 1, 0, 0, 0, 5)), "100 01 01 00:00:00.05 ");
  EXPECT_EQ(format_clock_reading(at(2099, 7, 4, 12, 30, 45, 0)), "199 07 04 12:30:45.00 ");
}

TEST(log_format, run_and_power_records) {
  const clock_reading start = at(1988, 3, 14, 9, 15, 2, 31);
  const clock_reading end = at(1988, 3, 14, 9, 22, 40, 6);
  EXPECT_EQ(format_run_record(start, end, 457.75, "edit", "report.txt"),
            "88 03 14 09:15:02.31 88 03 14 09:22:40.06 | 457.75 {[edit]} {[report.txt]}");
  EXPECT_EQ(format_run_record(start, start, 0.0, "C:\\BIN\\EDIT.EXE", ""),
            "88 03 14 09:15:02.31 88 03 14 09:15:02.31 | 0.00 {[C:\\BIN\\EDIT.EXE]} {[]}");
  // An end before the start keeps its negative seconds; they are not cut to zero.
  EXPECT_EQ(format_run_record(end, start, -457.75, "edit", "a b"),
            "88 03 14 09:22:40.06 88 03 14 09:15:02.31 | -457.75 {[edit]} {[a b]}");
  // "on" is padded to the width of "off", so the readings of both kinds start in the same column.
  EXPECT_EQ(format_power_record(power_kind::on, at(1988, 3, 14, 8, 58, 11, 4)),
            "on  88 03 14 08:58:11.04 ");
  EXPECT_EQ(format_power_record(power_kind::off, at(2026, 3, 14, 17, 32, 45, 93)),
            "off 126 03 14 17:32:45.93 ");
}

}  // namespace
