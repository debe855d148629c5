#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

/// Reads a file line by line through a fixed buffer, so that an output of any size is never
/// held whole; a line longer than the buffer grows it.
class output_lines {
 public:
  /// Reads `file`, which stays the caller's to close.
  explicit output_lines(std::FILE* file);

  /// Moves to the next line; false at the end of the file or on a read error.
  bool next();
  /// The current line without its line feed; valid until the next call of next().
  std::string_view line() const { return line_; }
  /// Whether the current line ended in a line feed (the last line of a file may not).
  bool ended_by_line_feed() const { return ended_by_line_feed_; }
  /// The number of the current line, from 1.
  std::uint64_t number() const { return number_; }
  /// Whether reading stopped on an error rather than at the end.
  bool failed() const { return failed_; }

 private:
  bool fill();

  std::FILE* file_;
  std::string buffer_;
  std::size_t start_ = 0;  ///< where the unread bytes begin in the buffer
  std::size_t end_ = 0;    ///< where they end
  bool at_end_ = false;
  bool failed_ = false;
  std::string_view line_;
  bool ended_by_line_feed_ = false;
  std::uint64_t number_ = 0;
};
