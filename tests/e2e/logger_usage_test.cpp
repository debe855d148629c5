#include <gtest/gtest.h>

#include "support/process_runner.h"

namespace {

const char usage_text[] =
    "Tavrin's Program Logger\nVersion 1.00 of 2 January 1988\n\n"
    "Usage\n\twexo [-t] <command line>\n\t[-t] specifies terse operation\n"
    "or\n\twexo [-on | -off]\n"
    "\t[-on] and [-off] record system turnon and turnoff time\n"
    "\tin the system record.\n\n";

TEST(logger_usage, prints_usage_and_ends_with_255) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{},
        {"-x"},
        {"-"},
        {"/"},
        {"/q", "ls"},
        // A path that begins with '/' is read as a switch; such commands follow -t.
        {"/usr/bin/true"}}) {
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    const process_result result = run_process(WEXO_PATH, arguments, options);
    EXPECT_EQ(result.out, usage_text) << testing::PrintToString(arguments);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_FALSE(logs.read("WEXO.UTG"));
    EXPECT_FALSE(logs.read("SYSUSAGE.UTG"));
  }
}

}  // namespace
