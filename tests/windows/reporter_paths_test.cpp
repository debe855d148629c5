/*
 * Runs the reporter with a log directory it cannot use, taken from WEXO or typed as an answer, and
 * checks the path in its error message. Since the open fails each time, the message shows how
 * directory and file name were joined.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "windows/wexo_runs.h"

namespace {

// The reporter names the log it cannot open; /SY opens only the system log.
TEST(windows_reporter_paths, a_backslash_goes_before_the_log_name_unless_one_ends_the_directory) {
  const windows_temp_dir root;
  const std::string missing = root.file("missing");
  // A bare drive such as Q: ends in a colon, and the log is still expected at Q:\SYSUSAGE.UTG.
  const std::string drive = free_drive();
  const struct {
    std::optional<std::string> value;   // none: WEXO is not set
    std::optional<std::string> answer;  // typed at the question
    std::string path;
  } cases[] = {
      {missing, std::nullopt, missing + "\\SYSUSAGE.UTG"},
      {missing + "\\", std::nullopt, missing + "\\SYSUSAGE.UTG"},
      {drive, std::nullopt, drive + "\\SYSUSAGE.UTG"},
      {std::nullopt, missing + "\r\n", missing + "\\SYSUSAGE.UTG"},
      {std::nullopt, drive + "\r\n", drive + "\\SYSUSAGE.UTG"},
      {std::nullopt, std::nullopt, "\\SYSUSAGE.UTG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)") + " " + c.answer.value_or("(no answer)"));
    windows_options options;
    options.environment["WEXO"] = c.value;
    // Without an answer the child reads end of input at once, and the last row expects the path
    // \SYSUSAGE.UTG.
    options.input = c.answer;
    const windows_result result = run_command_line(wexa_exe(), "wexa /SY", options);
    const std::string message = "WEXO: Couldn't open input file \"" + c.path + "\"\r\n";
    EXPECT_NE(result.err.find(message + "WEXA: "), std::string::npos) << result.err;
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
