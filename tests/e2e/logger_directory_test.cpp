#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "support/process_runner.h"

// Log directories that others control: refused before anything runs, unless sticky; and
// root in a user's own directory, which writes there as that user would.

namespace {

const std::string prefix = "WEXO: Fatal Error - ";
const std::string reading = R"(\d{2,3} \d\d \d\d \d\d:\d\d:\d\d\.\d\d )";
const std::string run_record =
    reading + reading + R"(\| \d+\.\d\d \{\[true\]\} \{\[\]\} \{\[exit=0 [^\]]+\]\}\n)";

// Users that the tests give files to when they run as root; neither needs to exist.
constexpr uid_t directory_owner = 65534;
constexpr uid_t stranger = 65533;

mode_t mode_of(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

uid_t owner_of(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_uid;
}

// Runs the logger, as the user `as` when it is not the test's own (root's) uid.
process_result run_wexo(const std::vector<std::string>& arguments, const std::string& directory,
                        uid_t as = geteuid()) {
  process_options options;
  options.environment["WEXO"] = directory;
  if (as == geteuid()) return run_process(WEXO_PATH, arguments, options);
  std::vector<std::string> words{"--reuid=" + std::to_string(as), "--regid=" + std::to_string(as),
                                 "--clear-groups"};
  const std::vector<std::string> wexo = command_words(WEXO_PATH, arguments);
  words.insert(words.end(), wexo.begin(), wexo.end());
  return run_process("/usr/bin/setpriv", words, options);
}

// Both logs are refused for the reason, and nothing is run.
void expect_refused(const std::string& directory, const std::string& reason, uid_t as = geteuid()) {
  const process_result run = run_wexo({"echo", "ran"}, directory, as);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, prefix + "Couldn't open master file.  File is \"" + directory +
                         "/WEXO.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(run.exit_code, 255);
  const process_result power = run_wexo({"-on"}, directory, as);
  EXPECT_EQ(power.err, prefix + "Couldn't open system log file.  File is \"" + directory +
                           "/SYSUSAGE.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(power.exit_code, 255);
}

TEST(logger_directory, a_directory_that_others_may_write_to_must_be_sticky) {
  for (const mode_t mode : {0777, 0775, 0757, 0770}) {
    SCOPED_TRACE(mode);
    temp_dir root;
    const std::string logs = root.file("logs");
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    ASSERT_EQ(chmod(logs.c_str(), mode), 0);
    expect_refused(logs, "directory writable by others");
    EXPECT_FALSE(root.read("logs/WEXO.UTG"));
    EXPECT_FALSE(root.read("logs/SYSUSAGE.UTG"));
    // With the sticky bit, the logs are written.
    ASSERT_EQ(chmod(logs.c_str(), mode | S_ISVTX), 0);
    EXPECT_EQ(run_wexo({"-t", "true"}, logs).exit_code, 0);
    EXPECT_TRUE(std::regex_match(root.read("logs/WEXO.UTG").value_or(""), std::regex(run_record)));
  }
}

TEST(logger_directory, a_directory_of_another_user_is_refused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a directory to another user needs root";
  temp_dir root;
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  if (run_wexo({"--version"}, root.path(), directory_owner).exit_code != 0) {
    GTEST_SKIP() << "wexo cannot be run as uid " << directory_owner << " with setpriv";
  }
  const std::string logs = root.file("logs");
  ASSERT_EQ(mkdir(logs.c_str(), 0755), 0);
  ASSERT_EQ(chown(logs.c_str(), stranger, stranger), 0);
  // The user could not write there anyway; the owner is what the message names.
  expect_refused(logs, "directory owned by another user", directory_owner);
  // A directory of root is trusted, as /var/log is.
  ASSERT_EQ(chown(logs.c_str(), 0, 0), 0);
  expect_refused(logs, "Permission denied", directory_owner);
}

// In a directory that others may write to, a hard link may lead to any file of the user's
// (protected_hardlinks off lets another user make one): such a log is refused.
TEST(logger_directory, a_log_with_more_than_one_link_is_refused_in_a_shared_directory) {
  temp_dir root;
  const std::string shared = root.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
    root.write(std::string("precious-") + name, "precious\n");
    ASSERT_EQ(
        link(root.file(std::string("precious-") + name).c_str(), (shared + "/" + name).c_str()), 0);
  }
  expect_refused(shared, "more than one link");
  EXPECT_EQ(root.read("precious-WEXO.UTG"), "precious\n");
  EXPECT_EQ(root.read("precious-SYSUSAGE.UTG"), "precious\n");

  // In the user's own directory a second link is the user's business.
  temp_dir own;
  own.write("WEXO.UTG", "");
  ASSERT_EQ(link(own.file("WEXO.UTG").c_str(), own.file("copy").c_str()), 0);
  EXPECT_EQ(run_wexo({"-t", "true"}, own.path()).exit_code, 0);
  EXPECT_TRUE(std::regex_match(own.read("copy").value_or(""), std::regex(run_record)));
}

// Root running the logger for a user (sudo -E keeping WEXO) in the user's own directory.
TEST(logger_directory, root_in_a_directory_of_another_user_writes_as_that_user_would) {
  if (geteuid() != 0) GTEST_SKIP() << "a directory of another user needs root";
  const mode_t saved_mask = umask(022);
  const struct {
    const char* name;
    void (*prepare)(const temp_dir& root, const std::string& logs);
    const char* reason;  // nullptr: written
  } cases[] = {
      {"a link is not followed",
       [](const temp_dir& root, const std::string& logs) {
         for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
           root.write(std::string("root-") + name, "precious\n");
           const std::string log = logs + "/" + name;
           ASSERT_EQ(symlink(root.file(std::string("root-") + name).c_str(), log.c_str()), 0);
           ASSERT_EQ(lchown(log.c_str(), directory_owner, directory_owner), 0);
         }
       },
       "Too many levels of symbolic links"},
      {"a log of a third user is not opened",
       [](const temp_dir&, const std::string& logs) {
         for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
           const std::string log = logs + "/" + name;
           ASSERT_EQ(close(creat(log.c_str(), 0666)), 0);
           ASSERT_EQ(chown(log.c_str(), stranger, stranger), 0);
         }
       },
       "owned by another user"},
      {"a log with a second link is not opened",
       [](const temp_dir& root, const std::string& logs) {
         for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
           root.write(std::string("root-") + name, "precious\n");
           ASSERT_EQ(
               link(root.file(std::string("root-") + name).c_str(), (logs + "/" + name).c_str()),
               0);
         }
       },
       "more than one link"},
      {"a log of the user is written",
       [](const temp_dir&, const std::string& logs) {
         for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
           const std::string log = logs + "/" + name;
           ASSERT_EQ(close(creat(log.c_str(), 0640)), 0);
           ASSERT_EQ(chown(log.c_str(), directory_owner, directory_owner), 0);
         }
       },
       nullptr},
      {"a new log is the user's", [](const temp_dir&, const std::string&) {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir root;
    const std::string logs = root.file("logs");
    ASSERT_EQ(mkdir(logs.c_str(), 0755), 0);
    ASSERT_EQ(chown(logs.c_str(), directory_owner, directory_owner), 0);
    c.prepare(root, logs);
    if (c.reason != nullptr) {
      expect_refused(logs, c.reason);
      for (const char* name : {"root-WEXO.UTG", "root-SYSUSAGE.UTG"}) {
        if (root.read(name)) {
          EXPECT_EQ(root.read(name), "precious\n");
        }
      }
      continue;
    }
    EXPECT_EQ(run_wexo({"-t", "true"}, logs).exit_code, 0);
    EXPECT_EQ(run_wexo({"-on"}, logs).exit_code, 0);
    EXPECT_TRUE(std::regex_match(root.read("logs/WEXO.UTG").value_or(""), std::regex(run_record)));
    EXPECT_TRUE(std::regex_match(root.read("logs/SYSUSAGE.UTG").value_or(""),
                                 std::regex("on  " + reading + "\n")));
    for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      EXPECT_EQ(owner_of(logs + "/" + name), directory_owner) << name;
    }
    if (std::string(c.name) == "a new log is the user's") {
      EXPECT_EQ(mode_of(logs + "/WEXO.UTG"), 0600u);
      EXPECT_EQ(mode_of(logs + "/SYSUSAGE.UTG"), 0644u);
    }
  }
  umask(saved_mask);
}

}  // namespace
