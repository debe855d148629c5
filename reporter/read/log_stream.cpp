#include "reporter/read/log_stream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "common/host.h"

void pause_before_look(int look) {
  if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 << (look - 1)));
}

bool log_stream::open(const std::string& path) {
  close();
  host::read_file opened = host::open_for_reading(path);
  file_ = opened.file;
  open_failure_ = std::move(opened.reason);
  if (file_ == nullptr) return false;
  failed_ = false;
  at_end_ = false;
  // A file whose first read fails counts as not opened.
  if (!read_more() && failed_) {
    open_failure_ = std::strerror(read_error_);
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
       count == 0 && kept > 0 && !std::ferror(file_) && pause <= unfinished_line_pauses_; ++pause) {
    pause_before_look(pause);
    look_at_the_file_again(file_);
    count = std::fread(buffer_ + end_, 1, buffer_size - end_, file_);
  }
  if (count == 0) {
    at_end_ = true;
    if (std::ferror(file_)) {
      failed_ = true;
      read_error_ = errno;
    }
    return false;
  }
  end_ += count;
  return true;
}

const char* log_stream::next_line(char* copy) {
  line_cut cut;
  while (!cut_line(buffer_ + next_, end_ - next_, at_end_, cut)) {
    if (at_end_) return nullptr;
    // Too little is buffered to tell where the line ends.
    read_more();
  }
  return take_line(cut, copy);
}

const char* log_stream::next_buffered_line(char* copy) {
  line_cut cut;
  if (!cut_line(buffer_ + next_, end_ - next_, at_end_, cut)) return nullptr;
  return take_line(cut, copy);
}

const char* log_stream::take_line(const line_cut& cut, char* copy) {
  char* const start = buffer_ + next_;
  next_ += cut.consumed;
  last_was_piece_ = cut.consumed == cut.text && cut.text == longest_line_piece;
  if (cut.consumed > cut.text) {
    start[cut.text] = '\0';
    return start;
  }
  // A piece of a longer line, or the last line of a file that does not end in a line feed:
  // it is copied, so that the zero byte after it overwrites nothing still unread.
  std::memcpy(copy, start, cut.text);
  copy[cut.text] = '\0';
  return copy;
}
