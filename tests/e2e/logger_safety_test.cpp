/*
 * Runs the program at WEXO_PATH with the environment variable WEXO naming a scratch directory,
 * then inspects the two logs it opens there. The runs `-t true` and `-on` go in pairs, because the
 * first writes WEXO.UTG and the second SYSUSAGE.UTG. Refused logs show in the exact error text and
 * exit code 255; accepted ones are checked by their permission bits or by patterns that must match
 * the whole file.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <regex>

#include "support/process_runner.h"

namespace {

const std::string prefix = "WEXO: Fatal Error - ";

// A whole run record of `-t true`, and a whole power record of `-on`.
const std::string reading = R"(\d{2,3} \d\d \d\d \d\d:\d\d:\d\d\.\d\d )";
// std::regex_match has to consume the entire text, so this admits exactly one record. Text that
// was in the log before must be put in front of the pattern.
const std::string run_record =
    reading + reading + R"(\| \d+\.\d\d \{\[true\]\} \{\[\]\} \{\[exit=0 [^\]]+\]\}\n)";
// The reading pattern brings its own trailing space, so the line ends in a space and a newline.
const std::string on_record = "on  " + reading + "\n";

process_options in_directory(const std::string& directory) {
  process_options options;
  options.environment["WEXO"] = directory;
  return options;
}

// Both logs are refused before anything runs: only the message and its reason are printed.
void expect_both_refused(const std::string& directory, const std::string& reason) {
  const process_result run = run_process(WEXO_PATH, {"echo", "ran"}, in_directory(directory));
  EXPECT_EQ(run.out, "");
  // The whole of standard error is compared, so an extra warning or line fails the test too.
  EXPECT_EQ(run.err, prefix + "Couldn't open master file.  File is \"" + directory +
                         "/WEXO.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(run.exit_code, 255);
  const process_result power = run_process(WEXO_PATH, {"-on"}, in_directory(directory));
  EXPECT_EQ(power.err, prefix + "Couldn't open system log file.  File is \"" + directory +
                           "/SYSUSAGE.UTG\"\n\nWEXO: " + reason + "\n");
  EXPECT_EQ(power.exit_code, 255);
}

// Makes a socket file at the path.
void make_socket(const std::string& path) {
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zero-filled, so the path copied in below without a terminator still ends in a null byte.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for that null byte. ASSERT_LT returns from this function on
  // failure, so an overlong path never reaches the copy.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing the descriptor leaves the socket file in place; only unlinking would remove it.
  close(server);
}

TEST(logger_safety, a_fifo_a_socket_or_a_directory_is_no_log) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    mode_t kind;
  } cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }, S_IFIFO},
      {"socket", make_socket, S_IFSOCK},
      {"directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
       S_IFDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir logs;
    c.make(logs.file("WEXO.UTG"));
    c.make(logs.file("SYSUSAGE.UTG"));
    // A FIFO without a reader would keep a logger that waits for one from ending.
    expect_both_refused(logs.path(), "not a regular file");
    for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      struct stat info;
      // lstat looks at the entry itself, and the type must be unchanged after the runs: the logger
      // may not have replaced it with a regular file.
      ASSERT_EQ(lstat(logs.file(name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
    }
  }
}

// Sets the umask for as long as it lives.
class umask_set {
 public:
  // umask returns the mask it replaces, so one call both sets and saves. The mask belongs to the
  // whole process and is inherited by its children, which is how it reaches the logger.
  explicit umask_set(mode_t mask) : saved_(umask(mask)) {}
  ~umask_set() { umask(saved_); }
  umask_set(const umask_set&) = delete;
  umask_set& operator=(const umask_set&) = delete;

 private:
  mode_t saved_;
};

// A missing file gives mode 0, as info starts zeroed, and so matches none of the modes expected
// below.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(logger_safety, a_new_master_log_is_private_and_an_existing_log_keeps_its_mode) {
  // Under 022 a file requested with 0666 comes out as 0644, as expected of the system log. The
  // mask alone would leave group and others their read bits, so 0600 on the master log must come
  // from the logger.
  const umask_set usual(022);
  temp_dir fresh;
  EXPECT_EQ(run_process(WEXO_PATH, {"-t", "true"}, in_directory(fresh.path())).exit_code, 0);
  EXPECT_EQ(run_process(WEXO_PATH, {"-on"}, in_directory(fresh.path())).exit_code, 0);
  EXPECT_EQ(mode_of(fresh.file("WEXO.UTG")), 0600u);
  EXPECT_EQ(mode_of(fresh.file("SYSUSAGE.UTG")), 0644u);

  temp_dir kept;
  kept.write("WEXO.UTG", "");
  kept.write("SYSUSAGE.UTG", "");
  // Both modes differ from those of new logs, 0600 and 0644, so a logger that reset them would be
  // noticed.
  chmod(kept.file("WEXO.UTG").c_str(), 0640);
  chmod(kept.file("SYSUSAGE.UTG").c_str(), 0600);
  EXPECT_EQ(run_process(WEXO_PATH, {"-t", "true"}, in_directory(kept.path())).exit_code, 0);
  EXPECT_EQ(run_process(WEXO_PATH, {"-on"}, in_directory(kept.path())).exit_code, 0);
  EXPECT_EQ(mode_of(kept.file("WEXO.UTG")), 0640u);
  EXPECT_EQ(mode_of(kept.file("SYSUSAGE.UTG")), 0600u);
  EXPECT_TRUE(std::regex_match(kept.read("WEXO.UTG").value_or(""), std::regex(run_record)));
}

TEST(logger_safety, in_a_shared_sticky_directory_only_what_the_user_can_trust_is_used) {
  if (geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
  const passwd* other = getpwnam("nobody");
  if (other == nullptr) GTEST_SKIP() << "no user nobody";
  const uid_t user = geteuid(), stranger = other->pw_uid;
  // A log is used when its owner is the user or the owner of the directory. In the first row the
  // stranger is neither, so it is refused; in the third the stranger owns the directory, so the
  // link is followed.
  const struct {
    const char* name;
    uid_t directory_owner;
    bool link;  // a symbolic link to a file elsewhere; otherwise the file itself
    uid_t owner;
    bool used;
  } cases[] = {
      {"a link of another user", user, true, stranger, false},
      {"a file of another user", user, false, stranger, false},
      {"a link of the directory's owner", stranger, true, stranger, true},
      {"a file of the directory's owner", stranger, false, stranger, true},
      {"a link of the user", stranger, true, user, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir root;
    const std::string shared = root.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // The mode given to mkdir is cut by the umask, so chmod sets the sticky, world-writable mode
    // exactly.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), c.directory_owner, 0), 0);
    for (const char* name : {"WEXO.UTG", "SYSUSAGE.UTG"}) {
      const std::string log = shared + "/" + name;
      const std::string file = c.link ? root.file(std::string("target-") + name) : log;
      // write takes a path relative to root, so the root and its slash are cut off: with root
      // "/tmp/a", "/tmp/a/shared/WEXO.UTG" becomes "shared/WEXO.UTG".
      root.write(file.substr(root.path().size() + 1), "precious\n");
      if (c.link) {
        ASSERT_EQ(symlink(file.c_str(), log.c_str()), 0);
      }
      // lchown changes the link and not its target, so in the link rows the verdict turns on who
      // owns the link.
      ASSERT_EQ(lchown(log.c_str(), c.owner, 0), 0);
    }
    const std::string master = c.link ? root.file("target-WEXO.UTG") : shared + "/WEXO.UTG";
    const std::string system = c.link ? root.file("target-SYSUSAGE.UTG") : shared + "/SYSUSAGE.UTG";
    if (c.used) {
      EXPECT_EQ(run_process(WEXO_PATH, {"-t", "true"}, in_directory(shared)).exit_code, 0);
      EXPECT_EQ(run_process(WEXO_PATH, {"-on"}, in_directory(shared)).exit_code, 0);
      EXPECT_TRUE(std::regex_match(root.read(master.substr(root.path().size() + 1)).value_or(""),
                                   std::regex("precious\n" + run_record)));
      EXPECT_TRUE(std::regex_match(root.read(system.substr(root.path().size() + 1)).value_or(""),
                                   std::regex("precious\n" + on_record)));
    } else {
      expect_both_refused(shared, "owned by another user");
      // Reading the target shows that nothing was written through a refused link.
      EXPECT_EQ(root.read(master.substr(root.path().size() + 1)), "precious\n");
      EXPECT_EQ(root.read(system.substr(root.path().size() + 1)), "precious\n");
    }
  }
}

}  // namespace
