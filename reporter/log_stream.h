#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

/// Longest piece of a line that one read hands out, its line feed included.
inline constexpr std::size_t longest_line_piece = 383;

/// A log opened for reading and handed out line by line, the way a text stream with a
/// 384-byte line buffer reads it: a line of up to 383 characters, its line feed included,
/// comes whole, a longer one in pieces of 383. A carriage return just before a line feed
/// is dropped, as text mode does on the systems that write it.
class log_stream {
 public:
  log_stream() = default;
  log_stream(const log_stream&) = delete;
  log_stream& operator=(const log_stream&) = delete;
  ~log_stream() { close(); }

  /// Opens the file from its start; false when it cannot be opened or read (a directory).
  bool open(const std::string& path);
  void close();
  bool is_open() const { return file_ != nullptr; }

  /// Reads the next line or piece into line, which holds longest_line_piece + 1 bytes, and
  /// ends it with a zero byte. Returns its length: 0 at the end of the file or on a read
  /// error (see failed).
  std::size_t read_piece(char* line);

  /// True once reading the file has failed; the end of the file is no failure.
  bool failed() const { return failed_; }

  /// Bytes taken from the file at a time.
  static constexpr std::size_t buffer_size = std::size_t{1} << 17;

 private:
  // Fills the buffer again; false when nothing more can be read.
  bool refill();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  char buffer_[buffer_size];
};
