#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/reporter_support.h"

// The reporter against input that would hang it or speak to the terminal: an answer to its
// question that never ends or is far too long, devices in the place of a log, control bytes
// in the records and in the paths that its messages name.

namespace {

const std::string one_run =
    run_record("126 12 24 09:00:00.00", "126 12 24 09:30:00.00", "60.00", "cc", "main.c");
const std::string one_on_off = "on  126 12 24 08:00:00.00\noff 126 12 24 10:00:00.00\n";

TEST(hostile_input, a_device_in_the_place_of_a_log_is_refused_by_reports_and_check) {
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    for (const char* log : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      SCOPED_TRACE(std::string(device) + " as " + log);
      const bool master = std::string(log) == "WEXO.UTG";
      temp_dir logs;
      logs.write(master ? "SYSUSAGE.UTG" : "WEXO.UTG", master ? one_on_off : one_run);
      ASSERT_EQ(symlink(device, logs.file(log).c_str()), 0);
      const std::string refused = wexa_banner + "WEXO: Couldn't open input file \"" +
                                  logs.file(log) + "\"\nWEXA: not a regular file\n";
      const std::vector<std::vector<std::string>> reports = {
          {master ? "/OP" : "/SY"}, {"/OT", "/DP", "/SY"}, {"--records"}};
      for (const std::vector<std::string>& arguments : reports) {
        if (!master && arguments[0] == "--records") continue;  // reads the master log alone
        SCOPED_TRACE(testing::PrintToString(arguments));
        std::vector<std::string> bounded = {"20", WEXA_PATH};
        bounded.insert(bounded.end(), arguments.begin(), arguments.end());
        process_options options;
        options.environment["WEXO"] = logs.path();
        const process_result result = run_process("/usr/bin/timeout", bounded, options);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, refused);
        EXPECT_EQ(result.exit_code, 2);
      }
      process_options options;
      options.environment["WEXO"] = logs.path();
      const process_result check =
          run_process("/usr/bin/timeout", {"20", WEXA_PATH, "--check"}, options);
      EXPECT_EQ(check.out, master ? "WEXO.UTG not opened; SYSUSAGE.UTG: 2 lines, 0 invalid\n"
                                  : "WEXO.UTG: 1 line, 0 invalid; SYSUSAGE.UTG not opened\n");
      EXPECT_EQ(check.err, refused);
      EXPECT_EQ(check.exit_code, 2);
    }
  }
}

}  // namespace
