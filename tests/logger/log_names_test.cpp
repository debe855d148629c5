/*
 * Checks how the logger's names are made: the upper-case base name of the program, the paths of
 * the master and system logs, and the trimming of the environment variable that holds a directory.
 */
#include "logger/log_names.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(log_names, own_base_name) {
  EXPECT_EQ(own_base_name("/usr/local/bin/wexo"), "WEXO");
  EXPECT_EQ(own_base_name("wexo"), "WEXO");
  EXPECT_EQ(own_base_name("./build/log.exe"), "LOG");
  // The cut is at the first dot after the last '/', so the dot in "dir.d" does not count and
  // ".x.y" goes as a whole.
  EXPECT_EQ(own_base_name("dir.d/Mixed_Name-2.x.y"), "MIXED_NAME-2");
  EXPECT_EQ(own_base_name("a-rather-long-program-file-name"), "A-RATHER-LONG-PROGRAM-FILE-NAME");
  EXPECT_EQ(own_base_name(""), "");
}

TEST(log_names, log_paths) {
  EXPECT_EQ(master_log_path(std::nullopt, "WEXO"), "WEXO.UTG");
  EXPECT_EQ(master_log_path(std::string(""), "WEXO"), "WEXO.UTG");
  EXPECT_EQ(master_log_path(std::string("/var/log"), "WEXO"), "/var/log/WEXO.UTG");
  EXPECT_EQ(master_log_path(std::string("/var/log/"), "LOG"), "/var/log/LOG.UTG");
  EXPECT_EQ(master_log_path(std::string("C:"), "WEXO"), "C:/WEXO.UTG");
  EXPECT_EQ(system_log_path(std::string("/var/log")), "/var/log/SYSUSAGE.UTG");
  // Path building keeps trailing blanks; removing them is the work of trim_log_directory.
  EXPECT_EQ(system_log_path(std::string("logs \t")), "logs \t/SYSUSAGE.UTG");
}

TEST(log_names, trim_log_directory_changes_the_environment) {
  const struct {
    const char* value;
    const char* trimmed;
  } cases[] = {{"/logs \t ", "/logs"}, {"/logs", "/logs"}, {" /a b\t", " /a b"}, {" \t", ""}};
  for (const auto& c : cases) {
    setenv("WEXO_TRIM_TEST", c.value, 1);
    trim_log_directory("WEXO_TRIM_TEST");
    EXPECT_STREQ(std::getenv("WEXO_TRIM_TEST"), c.trimmed);
  }
  unsetenv("WEXO_TRIM_TEST");
  // An unset variable must stay unset, not become an empty one.
  trim_log_directory("WEXO_TRIM_TEST");
  EXPECT_EQ(std::getenv("WEXO_TRIM_TEST"), nullptr);
}

}  // namespace
