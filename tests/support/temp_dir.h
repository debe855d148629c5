#pragma once

#include <optional>
#include <string>

/// A fresh directory under the system's temporary folder, removed with all it holds.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  /// path() + "/" + name
  std::string file(const std::string& name) const;
  /// Writes a file, bytes as given, replacing what it held; returns its path.
  std::string write(const std::string& name, const std::string& content) const;
  /// Content of a file, or std::nullopt when it does not exist.
  std::optional<std::string> read(const std::string& name) const;

 private:
  std::string path_;
};
