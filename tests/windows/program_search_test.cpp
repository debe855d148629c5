/*
 * Checks which file the logger runs for a typed name, by the rules for extensions, the current
 * directory and PATH. Each case lays out its files under a fresh root, fills that root into PATH
 * and the command, and runs the logger from the root's work directory. The programs laid out are
 * copies of the child probe, which prints the path it was loaded from, so the output tells which
 * copy was chosen. When nothing may run, the message, the exit code and the absence of a record
 * are checked instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/wexo_runs.h"

namespace {

// A file of a search fixture: where it lies under the root and what it is.
struct fixture_file {
  const char* name;
  // com and exe choose between the two builds of the probe; text stands for a file that has a
  // program's name but not its content.
  enum { com, exe, text } kind;
};

struct search_case {
  const char* title;
  std::vector<fixture_file> files;
  std::optional<std::string> path;  // PATH, with {root}; none: not set
  const char* command;              // as typed, with {root}
  const char* runs;                 // the file under the root that runs, or nullptr
  const char* message;              // when nothing runs: what follows the prefix
};

// Each of the eight missing directories adds 38 characters even before {root} is filled in, so the
// one real directory comes after more than 304. A search that read only the first 127 characters
// would not reach it.
std::string long_path_list() {
  std::string list;
  for (int i = 0; i < 8; ++i)
    list += "{root}\\no-such-directory-with-a-long-name-" + std::to_string(i) + ";";
  return list + "{root}\\b";
}

TEST(windows_program_search, classic_rules) {
  const char* not_found = "Bad command or file name\r\n\r\n";
  // Where a case has two files, the wrong one is there to be picked if a rule is broken. With
  // work\tool.exe and a\tool.com, for instance, the .exe must run: both extensions are tried in
  // one directory before the next is looked at. The names that must not be searched have a program
  // waiting in a PATH directory, so a search would show as a run.
  const search_case cases[] = {
      {"in one directory .com comes before .exe",
       {{"work\\tool.com", fixture_file::com}, {"work\\tool.exe", fixture_file::exe}},
       std::nullopt,
       "tool",
       "work\\tool.com",
       nullptr},
      {".exe when there is no .com",
       {{"work\\tool.exe", fixture_file::exe}},
       std::nullopt,
       "tool",
       "work\\tool.exe",
       nullptr},
      {"a name with an extension is used as it is",
       {{"work\\tool.com", fixture_file::com}, {"work\\tool.exe", fixture_file::exe}},
       std::nullopt,
       "tool.exe",
       "work\\tool.exe",
       nullptr},
      {"the current directory, with both extensions, before PATH",
       {{"work\\tool.exe", fixture_file::exe}, {"a\\tool.com", fixture_file::com}},
       "{root}\\a",
       "tool",
       "work\\tool.exe",
       nullptr},
      {"the directory given before PATH",
       {{"work\\sub\\tool.exe", fixture_file::exe}, {"a\\sub\\tool.com", fixture_file::com}},
       "{root}\\a",
       "sub\\tool",
       "work\\sub\\tool.exe",
       nullptr},
      {"a relative directory part is searched along PATH",
       {{"a\\sub\\tool.exe", fixture_file::exe}},
       "{root}\\a",
       "sub\\tool",
       "a\\sub\\tool.exe",
       nullptr},
      {"PATH entries in their order",
       {{"a\\tool.exe", fixture_file::exe}, {"b\\tool.com", fixture_file::com}},
       "{root}\\a;{root}\\b",
       "tool",
       "a\\tool.exe",
       nullptr},
      {"entries ending in a separator, and empty entries",
       {{"b\\tool.com", fixture_file::com}},
       ";{root}\\a\\;;{root}\\b/;",
       "tool",
       "b\\tool.com",
       nullptr},
      {"the whole of a PATH far longer than 127 characters",
       {{"b\\tool.exe", fixture_file::exe}},
       long_path_list(),
       "tool",
       "b\\tool.exe",
       nullptr},
      {"a full path runs from where it points",
       {{"a\\tool.com", fixture_file::com}},
       std::nullopt,
       "{root}\\a\\tool",
       "a\\tool.com",
       nullptr},
      {"a name with a drive is never searched",
       {{"a\\tool.exe", fixture_file::exe}},
       "{root}\\a",
       "C:tool",
       nullptr,
       not_found},
      {"a name from the root is never searched",
       {{"a\\tool.exe", fixture_file::exe}},
       "{root}\\a",
       "\\tool",
       nullptr,
       not_found},
      {"nor one beginning with a slash",
       {{"a\\tool.exe", fixture_file::exe}},
       "{root}\\a",
       "/tool",
       nullptr,
       not_found},
      {"without PATH nothing is searched",
       {{"a\\tool.exe", fixture_file::exe}},
       std::nullopt,
       "tool",
       nullptr,
       not_found},
      {"the search ends at a file that is not a program",
       {{"a\\tool.exe", fixture_file::text}, {"b\\tool.exe", fixture_file::exe}},
       "{root}\\a;{root}\\b",
       "tool",
       nullptr,
       "Not an executable file\r\n\r\n"},
  };
  for (const search_case& c : cases) {
    SCOPED_TRACE(c.title);
    // Made anew for each case, so that no program or log of an earlier case can be found.
    const windows_temp_dir root;
    root.make_directory("work");
    for (const fixture_file& file : c.files) {
      if (file.kind == fixture_file::text) {
        root.write(file.name, "not a program\r\n");
      } else {
        root.copy_in(file.kind == fixture_file::com ? probe_com() : probe_exe(), file.name);
      }
    }
    windows_options options;
    options.working_directory = root.file("work");
    // Both branches need the optional type, as a string and nullopt have no common one. An empty
    // optional removes PATH, so the case does not depend on the PATH of the machine.
    options.environment["PATH"] =
        c.path ? std::optional<std::string>(with_root(*c.path, root.path())) : std::nullopt;
    // The log goes to the root itself, outside the directories that hold the programs.
    options.environment["WEXO"] = root.path();

    const windows_result result = run_wexo("-t " + with_root(c.command, root.path()), options);
    if (c.runs != nullptr) {
      // Compared in lower case, since the extension the logger adds may differ in case from the
      // name the file was given.
      EXPECT_EQ(lower(read_probe_report(result.out).module), lower(root.file(c.runs)))
          << result.out;
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_TRUE(root.read("WEXO.UTG"));
    } else {
      const std::string message = std::string("WEXO: Fatal Error - ") + c.message;
      EXPECT_EQ(result.err.substr(0, message.size()), message);
      // Then the name as typed and why.
      EXPECT_EQ(
          result.err.find("WEXO: " + with_root(c.command, root.path()) + ": ", message.size()),
          message.size())
          << result.err;
      EXPECT_EQ(result.exit_code, 255);
      // A command that was not started must leave no record.
      EXPECT_FALSE(root.read("WEXO.UTG"));
    }
  }
}

}  // namespace
