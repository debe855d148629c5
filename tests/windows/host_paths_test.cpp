/*
 * Checks the logger's and reporter's path, quoting and environment helpers directly, without
 * starting a program. Most tests are tables of an input and the exact string expected. The last
 * one changes the environment of the test process itself, under a variable name of its own, and
 * reads it back in two ways.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "common/host.h"
#include "logger/log_names.h"

namespace {

TEST(windows_host, log_directory_prefix_adds_a_backslash_unless_a_drive_or_one_ends_it) {
  // Unset and empty both give no prefix, which means the current directory. Nothing is trimmed at
  // this stage: "logs " keeps its blank and gets the backslash after it. A final slash is not
  // covered here.
  const struct {
    std::optional<std::string> value;
    const char* prefix;
  } cases[] = {
      {std::nullopt, ""},         {std::string(""), ""}, {"C:\\LOG", "C:\\LOG\\"},
      {"C:\\LOG\\", "C:\\LOG\\"}, {"C:", "C:"},          {"\\", "\\"},
      {"C:/LOG", "C:/LOG\\"},     {"logs ", "logs \\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::log_directory_prefix(c.value), c.prefix) << c.value.value_or("(unset)");
  }
  // Without a backslash the path is relative to the current directory of drive C.
  EXPECT_EQ(master_log_path(std::string("C:"), "WEXO"), "C:WEXO.UTG");
  EXPECT_EQ(system_log_path(std::string("C:\\LOG")), "C:\\LOG\\SYSUSAGE.UTG");
}

TEST(windows_host, reporter_paths_always_get_a_backslash_before_the_name) {
  // Unlike the logger's prefix, a bare drive gets a backslash here and so means its root. Just an
  // existing final backslash prevents a second one; a final slash does not.
  const struct {
    const char* directory;
    const char* path;
  } cases[] = {
      {"C:\\USAGE", "C:\\USAGE\\WEXO.UTG"},
      {"C:\\USAGE\\", "C:\\USAGE\\WEXO.UTG"},
      {"A:", "A:\\WEXO.UTG"},
      {"", "\\WEXO.UTG"},
      {"D:/LOGS/", "D:/LOGS/\\WEXO.UTG"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::reporter_log_path(c.directory, "WEXO.UTG"), c.path) << c.directory;
  }
}

TEST(windows_host, own_base_name_follows_the_last_backslash_or_slash) {
  EXPECT_EQ(own_base_name("C:\\UTIL\\WEXO.EXE"), "WEXO");
  EXPECT_EQ(own_base_name("Z:\\build\\logger/log.exe"), "LOG");
  EXPECT_EQ(own_base_name("C:/tools\\Long-Program-Name.com"), "LONG-PROGRAM-NAME");
  EXPECT_EQ(own_base_name("wexo"), "WEXO");
}

TEST(windows_host, arguments_are_quoted_so_the_child_splits_them_back) {
  // Backslashes are doubled just where a double quote follows, be it an inner one or the closing
  // one. So a\"b becomes "a\\\"b": two backslashes for the one, then \" for the quote. C:\dir\file
  // needs no quotes and stays as it is.
  const struct {
    std::vector<std::string> arguments;
    const char* joined;
  } cases[] = {
      {{}, ""},
      {{"a.txt", "b.txt"}, "a.txt b.txt"},
      {{"x y"}, "\"x y\""},
      {{"tab\there"}, "\"tab\there\""},
      {{""}, "\"\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"C:\\dir\\file"}, "C:\\dir\\file"},
      {{"C:\\with blank\\"}, "\"C:\\with blank\\\\\""},
      {{"a\\\"b"}, "\"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::join_arguments(c.arguments), c.joined);
  }
}

TEST(windows_host, trim_reaches_the_process_environment_and_an_empty_value_is_unset) {
  host::set_environment("WEXO_TRIM_TEST", "C:\\LOG \t ");
  trim_log_directory("WEXO_TRIM_TEST");
  EXPECT_EQ(host::find_environment("WEXO_TRIM_TEST"), "C:\\LOG");
  char value[64] = "";
  // The Windows call reads the process environment, which a child inherits, rather than the C
  // runtime's copy. It returns the length without the terminating null, 6 for C:\LOG.
  EXPECT_EQ(GetEnvironmentVariableA("WEXO_TRIM_TEST", value, sizeof value), 6u);
  EXPECT_STREQ(value, "C:\\LOG");

  host::set_environment("WEXO_TRIM_TEST", " \t");
  trim_log_directory("WEXO_TRIM_TEST");
  EXPECT_EQ(host::find_environment("WEXO_TRIM_TEST"), std::nullopt);
  EXPECT_EQ(GetEnvironmentVariableA("WEXO_TRIM_TEST", value, sizeof value), 0u);
}

}  // namespace
