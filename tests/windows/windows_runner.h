#pragma once

#include <map>
#include <optional>
#include <string>

/// What a finished program left behind.
struct windows_result {
  std::string out;     ///< standard output, bytes as written (text mode gives CR LF)
  std::string err;     ///< standard error, the same way
  int exit_code = -1;  ///< the program's exit code
};

/// How to start a program for a test.
struct windows_options {
  /// Environment changes on top of the test's own (names compared without regard to case):
  /// a value sets the variable, std::nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;
  std::string working_directory;     ///< empty: the test's own
  std::optional<std::string> input;  ///< standard input text; none: the NUL device
};

/// Starts a program file with exactly the command line given (its first word included)
/// and waits for it.
windows_result run_command_line(const std::string& program, const std::string& command_line,
                                const windows_options& options = {});

/// A path the build gave as text, in Windows form: '/' becomes '\', and a path from the
/// root of the build machine (a POSIX path under wine) is put on drive Z:.
std::string windows_path(const std::string& built_path);

/// A fresh directory under the Windows temporary folder, removed with all it holds.
class windows_temp_dir {
 public:
  windows_temp_dir();
  ~windows_temp_dir();
  windows_temp_dir(const windows_temp_dir&) = delete;
  windows_temp_dir& operator=(const windows_temp_dir&) = delete;

  /// The directory, without a separator at its end.
  const std::string& path() const { return path_; }
  /// path() + "\" + name
  std::string file(const std::string& name) const;
  /// Writes a file, making the directories its name holds.
  void write(const std::string& name, const std::string& content) const;
  /// Makes a directory and the directories above it.
  void make_directory(const std::string& name) const;
  /// Content of a file, bytes as stored, or std::nullopt when it does not exist.
  std::optional<std::string> read(const std::string& name) const;
  /// Copies a file into the directory under a new name, making the directories it holds.
  void copy_in(const std::string& source, const std::string& name) const;

 private:
  std::string path_;
};

/// The text with every CR LF turned into LF.
std::string without_cr(const std::string& text);
