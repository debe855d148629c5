/*
 * Checks how the logger uses the state file SYSUSAGE.ALV together with the power log SYSUSAGE.UTG.
 * --alive replaces the state file with the current reading and leaves the power log alone. A later
 * -on reads both files and may first write the "off" that a crash prevented. The tests write the
 * two files as an earlier session would have left them, run the logger once and compare what is
 * there afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "windows/wexo_runs.h"

namespace {

const std::string reading = "\\d{2,3} \\d\\d \\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d ";

class windows_power_state : public testing::Test {
 protected:
  void SetUp() override {
    // Must exist before the logger runs: a missing directory is an error, not something the logger
    // creates.
    root.make_directory("logs");
    options.environment["WEXO"] = root.file("logs");
  }

  windows_temp_dir root;
  windows_options options;
};

TEST_F(windows_power_state, alive_replaces_the_state_file_with_the_current_reading) {
  root.write("logs\\SYSUSAGE.ALV", "126 12 01 09:30:00.00 \n");
  const windows_result result = run_wexo("--alive", options);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
  const std::string state = root.read("logs\\SYSUSAGE.ALV").value_or("");
  // Matching the whole file shows that the old reading was replaced and not added to. The state
  // file ends its line in LF alone, unlike the logs.
  EXPECT_TRUE(std::regex_match(state, std::regex(reading + "\n"))) << state;
  // The old content fits the pattern too, so only this comparison shows that the file was written.
  EXPECT_NE(state, "126 12 01 09:30:00.00 \n");
  EXPECT_FALSE(root.read("logs\\SYSUSAGE.UTG"));
}

TEST_F(windows_power_state, alive_in_a_missing_directory_is_an_open_failure) {
  const std::string missing = root.file("missing");
  options.environment["WEXO"] = missing;
  const windows_result result = run_wexo("--alive", options);
  const std::string message = "WEXO: Fatal Error - Couldn't open state file.  File is \"" +
                              missing + "\\SYSUSAGE.ALV\"\r\n\r\n";
  EXPECT_EQ(result.err.substr(0, message.size()), message);
  EXPECT_TRUE(std::regex_match(result.err.substr(message.size()), std::regex("WEXO: [^\r\n]+\r\n")))
      << result.err;
  EXPECT_EQ(result.exit_code, 255);
}

// An "on" that no "off" followed is ended at the state file's reading before the new "on",
// when that reading is later than the "on"; otherwise the "on" is appended alone.
TEST_F(windows_power_state, on_after_a_crash_first_ends_the_last_on_at_the_state_files_reading) {
  // The readings in the table are set around this 08:00:00.00: 09:30:00.00 is later and gives an
  // "off", while 07:59:59.99 is a hundredth too early and gives none.
  const std::string crashed = "on  126 12 01 08:00:00.00 \r\n";
  const struct {
    const char* name;
    std::string log;
    std::optional<std::string> state;
    std::string appended;  // a pattern of what -on appends
  } cases[] = {
      {"a later state file", crashed, "126 12 01 09:30:00.00 \n",
       "off 126 12 01 09:30:00\\.00 \r\non  " + reading + "\r\n"},
      {"a state file older than the on", crashed, "126 12 01 07:59:59.99 \n",
       "on  " + reading + "\r\n"},
      {"a damaged state file", crashed, "126 12 01 09:3", "on  " + reading + "\r\n"},
      {"no state file", crashed, std::nullopt, "on  " + reading + "\r\n"},
      {"a log that ends in an off", "off 126 12 01 08:00:00.00 \r\n", "126 12 01 09:30:00.00 \n",
       "on  " + reading + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case keeps the state file of one from reaching the next, above all the
    // case that has none.
    const windows_temp_dir logs;
    options.environment["WEXO"] = logs.path();
    logs.write("SYSUSAGE.UTG", c.log);
    if (c.state) logs.write("SYSUSAGE.ALV", *c.state);
    const windows_result result = run_wexo("-on", options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    const std::string log = logs.read("SYSUSAGE.UTG").value_or("");
    // Stops the test when the old log is not intact at the front; the substr below would throw on
    // a log shorter than that.
    ASSERT_EQ(log.substr(0, c.log.size()), c.log);
    EXPECT_TRUE(std::regex_match(log.substr(c.log.size()), std::regex(c.appended))) << log;
  }
}

}  // namespace
