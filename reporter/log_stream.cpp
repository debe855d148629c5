#include "reporter/log_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

bool log_stream::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // The stream's own buffer would only copy each byte once more: reads go straight into ours.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  failed_ = false;
  at_end_ = false;
  // A file that cannot be read from its start (a directory) counts as not opened.
  if (!read_more() && failed_) {
    close();
    return false;
  }
  return true;
}

void log_stream::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  at_end_ = true;
  next_ = end_ = 0;
}

bool log_stream::read_more() {
  if (file_ == nullptr) at_end_ = true;
  if (at_end_) return false;
  const std::size_t kept = end_ - next_;
  std::memmove(buffer_, buffer_ + next_, kept);
  next_ = 0;
  end_ = kept;
  std::size_t count = std::fread(buffer_ + end_, 1, buffer_size - end_, file_);
  // A file that ends inside a line may be taking a record from a logger at this moment: the
  // system lets readers see an append part by part. The rest of the line is looked for again,
  // at once and then after growing pauses, before the line counts as the file's last.
  for (int pause = 0;
       count == 0 && kept > 0 && !std::ferror(file_) && pause <= unfinished_line_pauses; ++pause) {
    if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 << (pause - 1)));
    std::clearerr(file_);
    count = std::fread(buffer_ + end_, 1, buffer_size - end_, file_);
  }
  if (count == 0) {
    at_end_ = true;
    if (std::ferror(file_)) failed_ = true;
    return false;
  }
  end_ += count;
  return true;
}

const char* log_stream::next_line(char* copy) {
  // One byte more than a piece, so that a line feed after a carriage return at the end of a
  // full piece is seen: the two are one line end, which fits in the piece.
  constexpr std::size_t reach = longest_line_piece + 1;
  while (true) {
    char* const start = buffer_ + next_;
    const std::size_t buffered = end_ - next_;
    const std::size_t window = std::min(buffered, reach);
    const void* feed = std::memchr(start, '\n', window);
    if (feed != nullptr) {
      const std::size_t before = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
      const std::size_t text = before > 0 && start[before - 1] == '\r' ? before - 1 : before;
      if (text < longest_line_piece) {
        start[text] = '\0';
        next_ += before + 1;
        return start;
      }
    }
    if (feed == nullptr && window < reach && !at_end_) {
      // Too little is buffered to tell where the line ends.
      read_more();
      continue;
    }
    if (buffered == 0) return nullptr;
    // A piece of a longer line, or the last line of a file that does not end in a line
    // feed: it is copied, so that the zero byte after it overwrites nothing still unread.
    const std::size_t piece = std::min(buffered, longest_line_piece);
    std::memcpy(copy, start, piece);
    copy[piece] = '\0';
    next_ += piece;
    return copy;
  }
}
