/*
 * Cuts a file into lines: next() looks for a line feed among the unread bytes and calls fill() for
 * more until it finds one or the input ends. Each line is a view into the buffer, whose bytes
 * fill() shifts and may reallocate.
 */
#include "output_lines.h"

#include <cstring>

namespace {
constexpr std::size_t initial_buffer_bytes = 1 << 20;
}

output_lines::output_lines(std::FILE* file) : file_(file), buffer_(initial_buffer_bytes, '\0') {}

// Moves the unread bytes to the front, grows the buffer when they fill it, and reads more.
bool output_lines::fill() {
  if (at_end_) return false;
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  // start_ is 0 here, so a full buffer holds one unfinished line; a line of 3 MiB takes it from 1
  // to 4 MiB.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    at_end_ = true;
    failed_ = std::ferror(file_) != 0;
    return false;
  }
  return true;
}

bool output_lines::next() {
  std::size_t searched = start_;
  for (;;) {
    const void* feed = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (feed != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data());
      line_ = std::string_view(buffer_.data() + start_, at - start_);
      start_ = at + 1;
      ended_by_line_feed_ = true;
      ++number_;
      return true;
    }
    searched = end_ - start_;  // where the search goes on once fill() moved the bytes
    if (!fill()) break;
  }
  // After a read error the unfinished bytes are dropped, not returned as a line.
  if (failed_ || start_ == end_) return false;
  line_ = std::string_view(buffer_.data() + start_, end_ - start_);
  start_ = end_;
  ended_by_line_feed_ = false;
  ++number_;
  return true;
}
