#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "support/process_runner.h"

// What befalls the log while the logger works: a disk that fills during the write, and a
// log moved away or replaced while the command runs.

namespace {

const std::string reading = R"(\d{2,3} \d\d \d\d \d\d:\d\d:\d\d\.\d\d )";
const std::string earlier_record =
    "88 01 04 09:12:00.05 88 01 04 09:18:40.05 | 400.00 {[EDIT]} {[A]}\n";

// Whether this test may make a mount namespace of its own.
bool private_mounts_allowed() {
  return run_process("/usr/bin/unshare", {"-m", "/bin/true"}).exit_code == 0;
}

// The arguments of unshare that run `script` in a mount namespace of its own, with the
// mount point and the log as $1 and $2 and after them the words that start wexo.
std::vector<std::string> in_private_mounts(const char* script, const std::string& mount_point,
                                           const std::string& log) {
  std::vector<std::string> words = {"-m", "/bin/sh", "-c", script, "sh", mount_point, log};
  const std::vector<std::string> wexo = program_words(WEXO_PATH);
  words.insert(words.end(), wexo.begin(), wexo.end());
  return words;
}

// A log of whole records that ends a few bytes before a page of the file system ends, so
// that the next record needs one more page.
std::string log_ending_near_a_page_end() {
  std::string log;
  while (log.size() + earlier_record.size() <= 8192 - 10) log += earlier_record;
  log += std::string(8192 - 10 - log.size() - 1, 'x') + "\n";
  return log;
}

// A small tmpfs, mounted in a private mount namespace, is filled up to its last byte but
// for the rest of the log's last page; the record does not fit whole. The script prints
// the logger's exit code and whether the log is byte for byte what it was.
TEST(logger_log_changes, a_record_that_the_full_disk_does_not_take_leaves_the_log_as_it_was) {
  if (!private_mounts_allowed()) {
    GTEST_SKIP() << "unshare -m is not allowed here, so no small file system can be mounted";
  }
  temp_dir work;
  const std::string mount_point = work.file("disk");
  ASSERT_EQ(mkdir(mount_point.c_str(), 0700), 0);
  const std::string log = log_ending_near_a_page_end();
  work.write("log", log);
  const char* const script =
      "set -e; disk=$1 log=$2; shift 2\n"
      "mount -t tmpfs -o size=32k,mode=0700 tmpfs \"$disk\"\n"
      "cp \"$log\" \"$disk/WEXO.UTG\"; cp \"$log\" \"$disk/SYSUSAGE.UTG\"\n"
      "dd if=/dev/zero of=\"$disk/filler\" bs=1024 2>/dev/null || true\n"
      "set +e\n"
      "WEXO=$disk \"$@\" -t true; echo \"run $?\"\n"
      "WEXO=$disk \"$@\" -off; echo \"power $?\"\n"
      "cmp -s \"$log\" \"$disk/WEXO.UTG\" && echo 'master log unchanged'\n"
      "cmp -s \"$log\" \"$disk/SYSUSAGE.UTG\" && echo 'system log unchanged'\n";
  const process_result result =
      run_process("/usr/bin/unshare", in_private_mounts(script, mount_point, work.file("log")));
  EXPECT_EQ(result.out, "run 255\npower 255\nmaster log unchanged\nsystem log unchanged\n");
  EXPECT_EQ(result.err, "WEXO: Fatal Error - Couldn't write master file.  File is \"" +
                            mount_point + "/WEXO.UTG\"\n\nWEXO: No space left on device\n" +
                            "WEXO: Fatal Error - Couldn't write system log file.  File is \"" +
                            mount_point + "/SYSUSAGE.UTG\"\n\nWEXO: No space left on device\n");
}

// Where the log cannot be locked (here another process keeps the lock for longer than the
// logger waits), a part of a record written may lie before another logger's record: the
// logger leaves the log as it is, and says so.
TEST(logger_log_changes, a_log_that_cannot_be_locked_is_left_as_it_is_on_a_full_disk) {
  if (!private_mounts_allowed()) {
    GTEST_SKIP() << "unshare -m is not allowed here, so no small file system can be mounted";
  }
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3 to hold the lock";
  temp_dir work;
  const std::string mount_point = work.file("disk");
  ASSERT_EQ(mkdir(mount_point.c_str(), 0700), 0);
  const std::string log = log_ending_near_a_page_end();
  work.write("log", log);
  const char* const script =
      "set -e; disk=$1 log=$2; shift 2\n"
      "mount -t tmpfs -o size=32k,mode=0700 tmpfs \"$disk\"\n"
      "cp \"$log\" \"$disk/WEXO.UTG\"\n"
      "dd if=/dev/zero of=\"$disk/filler\" bs=1024 2>/dev/null || true\n"
      "/usr/bin/python3 -c 'import fcntl, sys, time\n"
      "f = open(sys.argv[1], \"a\"); fcntl.lockf(f, fcntl.LOCK_EX)\n"
      "open(sys.argv[2], \"w\").close(); time.sleep(4)' \"$disk/WEXO.UTG\" \"$log.locked\" &\n"
      "while [ ! -e \"$log.locked\" ]; do sleep 0.05; done\n"
      "set +e\n"
      "WEXO=$disk \"$@\" -t true; echo \"run $?\"\n"
      "cmp -s \"$log\" \"$disk/WEXO.UTG\" || echo 'master log grown'\n"
      "kill $!\n";
  const process_result result =
      run_process("/usr/bin/unshare", in_private_mounts(script, mount_point, work.file("log")));
  EXPECT_EQ(result.out, "run 255\nmaster log grown\n");
  EXPECT_EQ(result.err, "WEXO: Fatal Error - Couldn't write master file.  File is \"" +
                            mount_point +
                            "/WEXO.UTG\"\n\nWEXO: No space left on device (the log could not be "
                            "locked, so it is left as it is)\n");
}

// Waits until the command has written the file that tells it runs.
void wait_for_start(const temp_dir& dir) {
  for (int tries = 0; tries < 2000 && !dir.read("started"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(dir.read("started")) << "the command never started";
}

// While the command runs, the log (or its directory) is moved away and maybe replaced: the
// record goes to what the path names when the run has ended.
TEST(logger_log_changes, a_log_replaced_during_the_run_gets_the_record_at_its_path) {
  const struct {
    const char* name;
    void (*change)(const std::string& logs);
    const char* new_log_start;  // what the log at the path holds before the record
  } cases[] = {
      {"moved away and replaced",
       [](const std::string& logs) {
         std::filesystem::rename(logs + "/WEXO.UTG", logs + "/WEXO.OLD");
         std::FILE* file = std::fopen((logs + "/WEXO.UTG").c_str(), "w");
         std::fputs("88 02 01 10:00:00.00 88 02 01 10:00:01.00 | 1.00 {[NEW]} {[]}\n", file);
         std::fclose(file);
       },
       "88 02 01 10:00:00.00 88 02 01 10:00:01.00 | 1.00 {[NEW]} {[]}\n"},
      {"moved away",
       [](const std::string& logs) {
         std::filesystem::rename(logs + "/WEXO.UTG", logs + "/WEXO.OLD");
       },
       ""},
      {"its directory moved away and made anew",
       [](const std::string& logs) {
         std::filesystem::rename(logs, logs + ".old");
         std::filesystem::create_directory(logs);
         std::filesystem::permissions(logs, std::filesystem::perms::owner_all);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir root, work;
    const std::string logs = root.file("logs");
    ASSERT_EQ(mkdir(logs.c_str(), 0700), 0);
    root.write("logs/WEXO.UTG", earlier_record);
    process_options options;
    options.environment["WEXO"] = logs;
    options.working_directory = work.path();
    running_process logger(WEXO_PATH, {"-t", "sh", "-c", "echo > started; sleep 1"}, options);
    wait_for_start(work);
    c.change(logs);
    const process_result result = logger.wait();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    const std::regex record(reading + reading +
                            R"(\| \d+\.\d\d \{\[sh\]\} \{\[-c echo > started; sleep 1\]\})"
                            R"( \{\[exit=0 [^\]]+\]\}\n)");
    const std::string now = root.read("logs/WEXO.UTG").value_or("");
    ASSERT_TRUE(now.starts_with(c.new_log_start)) << now;
    EXPECT_TRUE(std::regex_match(now.substr(std::string(c.new_log_start).size()), record)) << now;
    // What was moved away keeps what it held.
    const std::optional<std::string> old = root.read("logs/WEXO.OLD");
    const std::optional<std::string> old_directory = root.read("logs.old/WEXO.UTG");
    EXPECT_EQ(old ? old : old_directory, earlier_record);
  }
}

}  // namespace
