#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/host.h"

namespace host {

namespace {

// Every open of a log: for appending, kept from the commands, never the controlling
// terminal, and not waiting for a reader when it is a FIFO (which is then refused).
constexpr int log_open_flags = O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The logger's own reasons for refusing a log or its directory.
constexpr char owned_by_another_user[] = "owned by another user";
constexpr char directory_of_another_user[] = "directory owned by another user";
constexpr char directory_writable_by_others[] = "directory writable by others";
constexpr char more_than_one_link[] = "more than one link";

// How far what lies in a log directory is trusted.
enum class directory_trust {
  own,            ///< the user's or root's, written to by no one else: as it is
  shared_sticky,  ///< others may write to it, and it is sticky, like /tmp
  foreign,        ///< root in another user's directory: as that user would be
};

// The directory and how far it is trusted, or a reason to refuse it.
struct directory_check {
  struct stat info {};
  directory_trust trust = directory_trust::own;
  const char* refusal = nullptr;
};

// A directory that others than its owner may write to must be sticky; one that is not
// (or that only its owner may write to) must belong to the user or to root, unless root
// itself runs the logger (sudo -E keeping a user's WEXO).
directory_check check_directory(int directory) {
  directory_check check;
  if (fstat(directory, &check.info) != 0) return check;
  const bool others_write = (check.info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  const bool sticky = (check.info.st_mode & S_ISVTX) != 0;
  const uid_t user = geteuid();
  if (others_write && sticky) {
    check.trust = directory_trust::shared_sticky;
  } else if (others_write) {
    check.refusal = directory_writable_by_others;
  } else if (check.info.st_uid != user && check.info.st_uid != 0) {
    if (user == 0) {
      check.trust = directory_trust::foreign;
    } else {
      check.refusal = directory_of_another_user;
    }
  }
  return check;
}

// The rule of the kernel's protected_symlinks and protected_regular, checked here because
// many systems turn them off: in a shared sticky directory only what belongs to the user or
// to the directory's owner is followed or opened. In another user's directory only what
// belongs to that user or to root is opened.
bool trusted_owner(const directory_check& directory, uid_t owner) {
  switch (directory.trust) {
    case directory_trust::own: return true;
    case directory_trust::shared_sticky:
      return owner == geteuid() || owner == directory.info.st_uid;
    case directory_trust::foreign: return owner == directory.info.st_uid || owner == 0;
  }
  return false;
}

// Moves a descriptor above the standard streams. When the logger was started with one of
// them closed, a file opened in its place would take what is written there: the run report
// would land in the log.
int above_standard_streams(int descriptor) {
  if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(descriptor);
  errno = error;
  return moved;
}

// Opens the directory that holds the file of a path, for the *at calls, and sets `name` to
// the file's name in it; -1 with errno set when it cannot be opened.
int open_directory_of(const std::string& path, std::string& name) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
#ifdef O_PATH
  const int descriptor = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
  return above_standard_streams(descriptor);
}

// Opens the directory of a path as open_directory_of does and checks it; -1 with `failure`
// set to the system's reason or the refusal when it cannot be opened or is not trusted.
int open_trusted_directory(const std::string& path, std::string& name, std::string& failure) {
  const int directory = open_directory_of(path, name);
  if (directory < 0) {
    failure = std::strerror(errno);
    return -1;
  }
  if (const char* refusal = check_directory(directory).refusal) {
    failure = refusal;
    close(directory);
    return -1;
  }
  return directory;
}

// Opens for reading and appending (reading tells whether the file ends in a line end), or
// for appending alone when the file may not be read.
int open_for_append(int directory, const char* name, int flags, mode_t mode) {
  const int descriptor = openat(directory, name, O_RDWR | log_open_flags | flags, mode);
  if (descriptor >= 0 || errno != EACCES) return descriptor;
  return openat(directory, name, O_WRONLY | log_open_flags | flags, mode);
}

// Why what was opened may not take the log, or nullptr when it may: a regular file, in a
// directory that others may write to (or control) only one of a trusted owner unless the
// logger made it or a trusted link led to it, and there only with one link, since a hard
// link may lead to any file of the user; or a character device such as /dev/null.
const char* refusal_of(int descriptor, const directory_check& directory, bool vouched_for,
                       bool through_link) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return nullptr;
  if (S_ISCHR(info.st_mode)) return nullptr;
  if (!S_ISREG(info.st_mode)) return not_a_regular_file;
  if (vouched_for) return nullptr;
  if (!trusted_owner(directory, info.st_uid)) return owned_by_another_user;
  if (!through_link && directory.trust != directory_trust::own && info.st_nlink > 1) {
    return more_than_one_link;
  }
  return nullptr;
}

// The reason for an open that failed: a FIFO without a reader, a socket or a directory is
// "not a regular file"; anything else the system's own reason.
std::string open_failure_reason(int directory, const char* name, int error) {
  struct stat info;
  if ((error == ENXIO || error == EISDIR || error == EOPNOTSUPP) &&
      fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
    return not_a_regular_file;
  }
  return std::strerror(error);
}

// Opens the log `name` in the directory: an existing one, or with `create` a new one of the
// given mode, in another user's directory given to that user. The checks are made on what
// was opened: the name is first opened without following a link; a link is followed only
// when its owner is trusted, and never in another user's directory. -1 with `reason` set
// when it cannot be opened or is refused, and `error` the system's error, 0 for a refusal.
int open_log_in(int directory, const directory_check& check, const std::string& name, bool create,
                mode_t mode, std::string& reason, int& error) {
  error = 0;
  // A few rounds, for a name that another process makes or changes in between.
  for (int round = 0; round < 4; ++round) {
    bool vouched_for = false, through_link = false;
    int descriptor = open_for_append(directory, name.c_str(), O_NOFOLLOW, 0);
    if (descriptor < 0 && errno == ELOOP && check.trust != directory_trust::foreign) {
      struct stat link;
      if (fstatat(directory, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISLNK(link.st_mode)) continue;
      if (!trusted_owner(check, link.st_uid)) {
        reason = owned_by_another_user;
        return -1;
      }
      descriptor = open_for_append(directory, name.c_str(), create ? O_CREAT : 0, mode);
      vouched_for = true;
      through_link = true;
    } else if (descriptor < 0 && errno == ENOENT && create) {
      descriptor = open_for_append(directory, name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW, mode);
      if (descriptor < 0 && errno == EEXIST) continue;
      vouched_for = true;
      if (descriptor >= 0 && check.trust == directory_trust::foreign &&
          fchown(descriptor, check.info.st_uid, check.info.st_gid) != 0) {
        reason = std::strerror(errno);
        close(descriptor);
        unlinkat(directory, name.c_str(), 0);
        return -1;
      }
    }
    if (descriptor < 0) {
      error = errno;
      reason = open_failure_reason(directory, name.c_str(), error);
      return -1;
    }
    if (const char* refusal = refusal_of(descriptor, check, vouched_for, through_link)) {
      close(descriptor);
      reason = refusal;
      return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    descriptor = above_standard_streams(descriptor);
    if (descriptor < 0) {
      error = errno;
      reason = std::strerror(error);
    }
    return descriptor;
  }
  error = ELOOP;
  reason = std::strerror(error);
  return -1;
}

// Whether a line appended now would need a line end in front: the file is a regular one
// whose last byte is not a line end. A file that cannot be read is taken as whole. Another
// logger's record may be half in the file for a moment (a write across a page grows the
// file twice), so a last byte that is not a line end counts only once the size holds still.
bool ends_torn(int descriptor, struct stat& info) {
  for (int look = 0; look < 5; ++look) {
    if (!S_ISREG(info.st_mode) || info.st_size == 0) return false;
    char last = '\n';
    if (pread(descriptor, &last, 1, info.st_size - 1) != 1 || last == '\n') return false;
    const off_t seen = info.st_size;
    const timespec moment{0, 2'000'000};
    nanosleep(&moment, nullptr);
    if (fstat(descriptor, &info) != 0) return false;
    if (info.st_size == seen) return true;
  }
  return true;
}

// Takes a write lock on the whole log for the look at how it ends, the append after it and
// the cut back of a line not written whole, so that two loggers that meet one torn last
// line do not both put a line end after it (an empty line, which no report reads), and no
// cut takes away another logger's record. Readers take no lock and are not held up. The
// wait is bounded (about a second) so that a writer that keeps the lock, stuck or on
// purpose, delays the record but never stops it; where the file cannot be locked (a device,
// a file system without locks) the logger does without. Closing the file gives the lock
// back. Whether the lock is held.
bool lock_for_append(int descriptor) {
  struct flock whole_file {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (fcntl(descriptor, F_SETLK, &whole_file) == 0) return true;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return false;
    const timespec moment{0, 1'000'000};
    nanosleep(&moment, nullptr);
  }
  return false;
}

// Whether `size` more bytes stay within the file size limit; a write across it would store
// a part of the line.
bool within_size_limit(const struct stat& info, std::size_t size) {
  if (!S_ISREG(info.st_mode)) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(info.st_size) + size <= limit.rlim_cur;
}

// Writes all of `data`; 0, or the error of the write that failed.
int write_whole(int descriptor, const std::string& data, std::size_t& written) {
  written = 0;
  while (written < data.size()) {
    const ssize_t count = write(descriptor, data.data() + written, data.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return EIO;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

}  // namespace

append_file::~append_file() {
  if (descriptor_ >= 0) close(descriptor_);
  if (directory_ >= 0) close(directory_);
}

bool append_file::open_directory() {
  if (directory_ >= 0) close(directory_);
  directory_ = open_trusted_directory(path_, name_, failure_);
  return directory_ >= 0;
}

bool append_file::open_log(bool create) {
  const directory_check check = check_directory(directory_);
  const mode_t mode = mode_ == new_log_mode::private_to_user ? 0600 : 0666;
  int error = 0;
  descriptor_ = open_log_in(directory_, check, name_, create, mode, failure_, error);
  errno = error;
  return descriptor_ >= 0;
}

bool append_file::reserve(const std::string& path) {
  path_ = path;
  if (!open_directory()) return false;
  if (open_log(false)) return true;
  if (errno != ENOENT) return false;
  if (faccessat(directory_, ".", W_OK | X_OK, AT_EACCESS) == 0) return true;
  failure_ = std::strerror(errno);
  return false;
}

bool append_file::open() {
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (path_.empty() || !open_directory()) return false;
  return open_log(true);
}

bool append_file::write_line_and_close(std::string_view line) {
  const bool locked = lock_for_append(descriptor_);
  struct stat info {};
  fstat(descriptor_, &info);
  std::string record;
  record.reserve(line.size() + 2);
  if (ends_torn(descriptor_, info)) record += '\n';
  const off_t size_before = info.st_size;
  record += line;
  record += '\n';
  std::size_t written = 0;
  const int error =
      within_size_limit(info, record.size()) ? write_whole(descriptor_, record, written) : EFBIG;
  if (error != 0) {
    failure_ = std::strerror(error);
    if (written > 0 && S_ISREG(info.st_mode)) {
      if (!locked) {
        failure_ += " (the log could not be locked, so it is left as it is)";
      } else if (ftruncate(descriptor_, size_before) != 0) {
        failure_ += std::string(" (cutting the log back failed: ") + std::strerror(errno) + ")";
      }
    }
  }
  const bool closed = close(descriptor_) == 0;
  if (!closed && error == 0) failure_ = std::strerror(errno);
  descriptor_ = -1;
  return error == 0 && closed;
}

std::string append_file::tail(std::size_t size) const {
  struct stat info {};
  if (descriptor_ < 0 || fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const off_t wanted = static_cast<off_t>(size);
  const off_t start = info.st_size > wanted ? info.st_size - wanted : 0;
  std::string text(static_cast<std::size_t>(info.st_size - start), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = pread(descriptor_, text.data() + done, text.size() - done,
                                start + static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return {};
    done += static_cast<std::size_t>(count);
  }
  return text;
}

namespace {

// A name for a new file beside `name` that no one can guess ahead: a '.', the name and 16
// hexadecimal digits from the system's random source (the clock and the process id where
// there is none; the new file is made with O_EXCL all the same).
std::string unpredictable_name(const std::string& name) {
  std::uint64_t random = 0;
  if (getentropy(&random, sizeof random) != 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    random = static_cast<std::uint64_t>(now.tv_nsec) ^
             (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
             (static_cast<std::uint64_t>(getpid()) << 40);
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random));
  return "." + name + "." + digits;
}

}  // namespace

state_file::~state_file() {
  if (directory_ >= 0) close(directory_);
}

bool state_file::reserve(const std::string& path) {
  directory_ = open_trusted_directory(path, name_, failure_);
  return directory_ >= 0;
}

std::optional<std::string> state_file::read(std::size_t limit) const {
  if (directory_ < 0) return std::nullopt;
  const directory_check check = check_directory(directory_);
  if (check.refusal != nullptr) return std::nullopt;
  std::string reason;
  int error = 0;
  const int descriptor = open_log_in(directory_, check, name_, false, 0, reason, error);
  if (descriptor < 0) return std::nullopt;
  std::string text(limit + 1, '\0');
  std::size_t done = 0;
  bool failed = false;
  while (done < text.size()) {
    const ssize_t count =
        pread(descriptor, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) failed = true;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  close(descriptor);
  if (failed || done > limit) return std::nullopt;
  text.resize(done);
  return text;
}

replace_result state_file::replace(std::string_view content) {
  if (directory_ < 0) return replace_result::not_opened;
  const directory_check check = check_directory(directory_);
  if (check.refusal != nullptr) {
    failure_ = check.refusal;
    return replace_result::not_opened;
  }
  // What another user may have planted under the name is left as it is, as a log would be.
  struct stat old {};
  if (fstatat(directory_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      !trusted_owner(check, old.st_uid)) {
    failure_ = owned_by_another_user;
    return replace_result::not_opened;
  }
  const mode_t mode = mode_ == new_log_mode::private_to_user ? 0600 : 0666;
  constexpr int new_file_flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt) {
    temporary = unpredictable_name(name_);
    descriptor = openat(directory_, temporary.c_str(), new_file_flags, mode);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    failure_ = std::strerror(errno);
    return replace_result::not_opened;
  }
  descriptor = above_standard_streams(descriptor);
  int error = descriptor < 0 ? errno : 0;
  // In another user's directory the file is that user's, as a new log there would be.
  if (error == 0 && check.trust == directory_trust::foreign &&
      fchown(descriptor, check.info.st_uid, check.info.st_gid) != 0) {
    error = errno;
  }
  std::size_t written = 0;
  if (error == 0) error = write_whole(descriptor, std::string(content), written);
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  if (descriptor >= 0 && close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(directory_, temporary.c_str(), directory_, name_.c_str()) == 0) {
    // The rename itself reaches the disk with the directory; where the directory cannot be
    // read, the new name gets there with the file system's next sync.
    const int listing = openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing >= 0) {
      fsync(listing);
      close(listing);
    }
    return replace_result::done;
  }
  if (error == 0) error = errno;
  failure_ = std::strerror(error);
  unlinkat(directory_, temporary.c_str(), 0);
  return replace_result::not_written;
}

}  // namespace host
