/*
 * Runs the logger as a child process, with a fresh log directory for each argument list, and
 * compares both output streams and the exit code exactly. Argument lists that it cannot use must
 * give the usage text on standard error and 255, while --help and --version must answer on
 * standard output with 0. None of these runs may leave a command record behind.
 */
#include <gtest/gtest.h>

#include "common/version.h"
#include "support/process_runner.h"

namespace {

const char usage_text[] =
    "Tavrin's Program Logger\nVersion 1.00 of 2 January 1988\n\n"
    "Usage\n\twexo [-t] <command line>\n\t[-t] specifies terse operation\n"
    "or\n\twexo [-on | -off]\n"
    "\t[-on] and [-off] record system turnon and turnoff time\n"
    "\tin the system record.\n\n";

TEST(logger_usage, prints_usage_and_ends_with_255) {
  // The empty list is a bare call. "--HELP" shows that long options are matched by case, and
  // {"/q", "ls"} that a bad option keeps the command after it from being logged.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-x"}, {"-"}, {"/"}, {"/q", "ls"}, {"-h"}, {"--HELP"}}) {
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    const process_result result = run_process(WEXO_PATH, arguments, options);
    // A usage text that was not asked for goes where messages go.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, usage_text) << testing::PrintToString(arguments);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_FALSE(logs.read("WEXO.UTG"));
    EXPECT_FALSE(logs.read("SYSUSAGE.UTG"));
  }
}

TEST(logger_usage, long_options_for_help_and_version) {
  // In {"--version", "true"} the second word is not taken as a command: the version is printed
  // alone and no record is written.
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"--help"},
       usage_text + std::string("Long options:\n"
                                "\t--help        Shows this text\n"
                                "\t--version     Shows the version\n"
                                "\t--alive       Writes the time into SYSUSAGE.ALV beside the "
                                "system log,\n"
                                "\t              so that -on after a crash first records an off "
                                "at it\n"
                                "\nThe manual page wexo(1) tells more.\n")},
      {{"--version"}, "wexo " + std::string(project_version) + "\n"},
      {{"--version", "true"}, "wexo " + std::string(project_version) + "\n"},
  };
  for (const auto& c : cases) {
    temp_dir logs;
    process_options options;
    options.environment["WEXO"] = logs.path();
    const process_result result = run_process(WEXO_PATH, c.arguments, options);
    EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(logs.read("WEXO.UTG"));
  }
}

}  // namespace
