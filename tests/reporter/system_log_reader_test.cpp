/*
 * Checks the reader of power-on and power-off records by writing small logs to a temporary
 * directory and reading them one record a call. A call answers with the kind of the next line,
 * with repeated when the line before had the same kind, or with end. The reading of a change of
 * kind is kept in on_reading or off_reading. A line that breaks the rules ends the pass with a
 * fatal error that carries its number.
 */
#include "reporter/read/system_log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reporter/exit_codes.h"
#include "reporter/log_checks.h"
#include "support/temp_dir.h"

namespace {

// The events are compared as words so that a failed comparison shows which records differ. The
// switch has no default, which lets a compiler that checks for it point out an enumerator added
// later.
const char* name_of(power_event event) {
  switch (event) {
    case power_event::on: return "on";
    case power_event::off: return "off";
    case power_event::repeated: return "repeated";
    case power_event::end: return "end";
  }
  return "?";
}

class system_log_reader_test : public testing::Test {
 protected:
  std::string system_path() const { return directory_.file("SYSUSAGE.UTG"); }
  void write_system(const std::string& text) const { directory_.write("SYSUSAGE.UTG", text); }

  temp_dir directory_;
};

TEST_F(system_log_reader_test, power_records_pass_on_each_change_of_kind) {
  using enum power_event;
  struct power_case {
    std::string log;
    std::vector<power_event> events;  // of every call until the end of the log, that included
    std::string on;
    std::string off;
  };
  // Readings print without leading zeros, so 08:00:00.00 is expected as 8:0:0.0, and a side that
  // had no record stays all zeros.
  const power_case cases[] = {
      {"on  88 01 04 08:00:00.00 \noff 88 01 04 17:30:00.00 \n",
       {on, off, end},
       "88 1 4 8:0:0.0",
       "88 1 4 17:30:0.0"},
      {"on  88 01 04 08:00:00.00 \r\noff 88 01 04 17:30:00.00 \r\n",
       {on, off, end},
       "88 1 4 8:0:0.0",
       "88 1 4 17:30:0.0"},
      // A repeated kind is passed over, even when its reading is damaged.
      {"on  88 01 04 08:00:00.00 \non  88 01 04 09:00:00.00 \non  junk\n"
       "off 88 01 04 17:00:00.00 \noff 88 01 04 18:00:00.00 \n",
       {on, repeated, repeated, off, repeated, end},
       "88 1 4 8:0:0.0",
       "88 1 4 17:0:0.0"},
      {"off 88 01 04 17:00:00.00 \non  88 01 05 08:00:00.00 \noff 88 01 05 17:00:00.00 \n",
       {off, on, off, end},
       "88 1 5 8:0:0.0",
       "88 1 5 17:0:0.0"},
      // Only the first four characters are passed over, whatever they are.
      {"offx88 1 4 9:00:00.00\n", {off, end}, "0 0 0 0:0:0.0", "88 1 4 9:0:0.0"},
      {"on x88 1 4 9:00:00.00", {on, end}, "88 1 4 9:0:0.0", "0 0 0 0:0:0.0"},
      {"", {end}, "0 0 0 0:0:0.0", "0 0 0 0:0:0.0"},
  };
  for (const power_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.log));
    write_system(c.log);
    system_log_reader log(system_path());
    log.open();
    std::vector<std::string> expected;
    std::vector<std::string> events;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      expected.push_back(name_of(c.events[i]));
      events.push_back(name_of(log.read_power_record()));
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(log.read_power_record(), power_event::end) << "the end stays the end";
    // Each call before the end took one line, repeated records included; the calls that gave the
    // end took none.
    EXPECT_EQ(log.line_count(), c.events.size() - 1);
    EXPECT_EQ(text_of(log.on_reading()), c.on);
    EXPECT_EQ(text_of(log.off_reading()), c.off);
    log.close();
  }
}

TEST_F(system_log_reader_test, an_invalid_power_record_ends_with_its_line_number) {
  const std::string invalid_lines[] = {
      "ON  88 01 04 08:00:00.00 \n",
      "Off 88 01 04 08:00:00.00 \n",
      "\n",
      "of\n",
      "on\n",
      "on\t88 01 04 08:00:00.00 \n",
      "off\n",
      "off 88 01 04 08:00 \n",
      "off",
      std::string("of") + '\0' + " 88 01 04 08:00:00.00 \n",
      std::string("off ") + '\0' + "88 01 04 08:00:00.00 \n",
  };
  for (const std::string& line : invalid_lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    // The valid first record makes the off lines a change of kind, so their readings are parsed,
    // and it fixes the expected line number at 2. The on lines must fail by their first
    // characters, since the reading of a repeated kind is not looked at.
    write_system("on  88 01 04 08:00:00.00 \n" + line);
    system_log_reader log(system_path());
    log.open();
    ASSERT_EQ(log.read_power_record(), power_event::on);
    EXPECT_EQ(fatal_of([&] { log.read_power_record(); }),
              std::make_pair(std::string("WEXA: invalid data in SYSUSAGE.UTG around line 2\n"),
                             wexa_exit::invalid_data));
    EXPECT_EQ(text_of(log.on_reading()), "88 1 4 8:0:0.0");
  }
}

TEST_F(system_log_reader_test, a_log_that_cannot_be_opened_ends_with_its_path) {
  expect_cannot_open<system_log_reader>(system_path());
}

// As the master log's reader: one descriptor however often it opens, given back when the
// log is closed or the reader goes, a fatal error on the way included.
TEST_F(system_log_reader_test, the_log_is_closed_when_the_reader_goes) {
  write_system("on  88 01 04 08:00:00.00 \nbad\n");
  expect_one_descriptor_held<system_log_reader>(system_path(), [](system_log_reader& log) {
    return log.read_power_record() == power_event::on;
  });
}

TEST_F(system_log_reader_test, binary_logs_end_in_invalid_data_or_are_read) {
  const auto read_ten = [](system_log_reader& log) {
    log.open();
    // Ten calls may run past the end of a short log, which is allowed because the end is then
    // given again.
    for (int i = 0; i < 10; ++i) log.read_power_record();
  };
  expect_binary_logs_read<system_log_reader>(directory_, "SYSUSAGE.UTG", read_ten);
}

}  // namespace
