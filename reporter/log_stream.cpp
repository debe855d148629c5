#include "reporter/log_stream.h"

#include <algorithm>
#include <cstring>

bool log_stream::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // The stream's own buffer would only copy each byte once more: reads go straight into ours.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  failed_ = false;
  next_ = end_ = 0;
  // A file that cannot be read from its start (a directory) counts as not opened.
  if (!refill() && failed_) {
    close();
    return false;
  }
  return true;
}

void log_stream::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  next_ = end_ = 0;
}

bool log_stream::refill() {
  if (file_ == nullptr) return false;
  const std::size_t count = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (count == 0) {
    if (std::ferror(file_)) failed_ = true;
    return false;
  }
  next_ = 0;
  end_ = count;
  return true;
}

std::size_t log_stream::read_piece(char* line) {
  std::size_t length = 0;
  bool line_ended = false;
  while (length < longest_line_piece) {
    if (next_ == end_ && !refill()) break;
    const char* start = buffer_ + next_;
    const std::size_t take = std::min(longest_line_piece - length, end_ - next_);
    const void* feed = std::memchr(start, '\n', take);
    if (feed == nullptr) {
      std::memcpy(line + length, start, take);
      length += take;
      next_ += take;
      continue;
    }
    const std::size_t before = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
    std::memcpy(line + length, start, before);
    length += before;
    next_ += before + 1;
    // The carriage return may have come with the previous buffer; it is still the byte
    // just before this line feed, since a piece never starts with a dropped one.
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length++] = '\n';
    line_ended = true;
    break;
  }
  // A full piece whose last byte is a carriage return takes the line feed after it as well:
  // the two are one line end, which fits in the place of the carriage return.
  if (!line_ended && length == longest_line_piece && line[length - 1] == '\r') {
    if (next_ < end_ || refill()) {
      if (buffer_[next_] == '\n') {
        line[length - 1] = '\n';
        ++next_;
      }
    }
  }
  line[length] = '\0';
  return length;
}
