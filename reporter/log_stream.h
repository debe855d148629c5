#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

/// Longest piece of a line that one read hands out, its line feed included.
inline constexpr std::size_t longest_line_piece = 383;

/// Bytes after the zero byte that ends a line handed out which its reader may look at.
inline constexpr std::size_t room_after_line = 32;

/// Size of the buffer that a piece of a line is copied to when it cannot stay in place.
inline constexpr std::size_t line_copy_size = longest_line_piece + 1 + room_after_line;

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

  /// The text of the next line or piece without its line end, ending in a zero byte and
  /// followed by room_after_line bytes that may be read; valid until the next call. Most
  /// lines stay where they were read; a piece that cannot is copied to copy, which holds
  /// line_copy_size bytes. Null at the end of the file or on a read error (see failed).
  const char* next_line(char* copy);

  /// True once reading the file has failed; the end of the file is no failure.
  bool failed() const { return failed_; }

  /// Pauses (of 1, 2, 4, ... ms) that a read makes, at the end of a file that ends inside a
  /// line, for the rest of a record that a logger may be appending; 0 looks again only once,
  /// at once.
  static inline int unfinished_line_pauses = 3;

  /// Bytes taken from the file at a time, at most.
  static constexpr std::size_t buffer_size = std::size_t{1} << 17;

 private:
  // Moves the bytes not yet handed out to the front and reads more after them; false when
  // nothing more could be read.
  bool read_more();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool at_end_ = false;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  char buffer_[buffer_size + room_after_line];
};
