#pragma once

#include <cstddef>
#include <cstdio>
#include <deque>
#include <type_traits>
#include <vector>

// Records put away while a report runs and read back once at its end, in their order: beyond
// a small buffer they go to an anonymous temporary file, so that their number costs no
// memory. Where no temporary file can be made, they stay in memory.

/// The bytes of a record_spool's file.
class spool_file {
 public:
  spool_file() = default;
  ~spool_file();
  spool_file(const spool_file&) = delete;
  spool_file& operator=(const spool_file&) = delete;

  /// Appends the bytes; false when there is no file to take them.
  bool append(const void* data, std::size_t size);
  /// Reads the bytes back from the start in pieces of at most `size`, into `into`: the
  /// count read, 0 at the end; the first call starts from the start.
  std::size_t read_back(void* into, std::size_t size);
  /// read_back of `size` bytes that the file holds.
  void read_back_whole(void* into, std::size_t size);
  /// Forgets the bytes; the file serves again.
  void clear();
  void swap(spool_file& other) noexcept;

 private:
  std::FILE* file_ = nullptr;
  bool tried_ = false;  // a file was asked for
  bool reading_ = false;
};

/// Trivially copyable records in the order put.
template <typename record>
class record_spool {
  static_assert(std::is_trivially_copyable_v<record>);

 public:
  void put(const record& r) {
    buffer_.push_back(r);
    if (buffer_.size() >= buffered && file_.append(buffer_.data(), bytes(buffer_.size()))) {
      buffer_.clear();
      in_file_ = true;
    }
  }

  /// Calls visit(r) for each record in the order put, and empties the spool.
  template <typename visitor>
  void take_all(visitor visit) {
    if (in_file_) {
      std::vector<record> piece(buffered);
      std::size_t got;
      while ((got = file_.read_back(piece.data(), bytes(piece.size()))) > 0) {
        for (std::size_t i = 0; i < got / sizeof(record); ++i) visit(piece[i]);
      }
      file_.clear();
      in_file_ = false;
    }
    for (const record& r : buffer_) visit(r);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t buffered = (64 * 1024) / sizeof(record);
  static constexpr std::size_t bytes(std::size_t count) { return count * sizeof(record); }

  std::vector<record> buffer_;
  spool_file file_;
  bool in_file_ = false;
};

/// Trivially copyable records in a queue, first in first out, of which a few pieces stay in
/// memory and the rest wait in temporary files: one being written, one being read back.
template <typename record>
class record_queue {
  static_assert(std::is_trivially_copyable_v<record>);

 public:
  bool empty() const { return head_at_ == head_.size() && pieces_.empty() && tail_.empty(); }

  void push(const record& r) {
    tail_.push_back(r);
    if (tail_.size() == piece_size) seal_tail();
  }

  /// The first record, left in the queue; the queue is not empty.
  const record& front() {
    if (head_at_ == head_.size()) refill_head();
    return head_[head_at_];
  }

  /// The first record, taken from the queue; the queue is not empty.
  record pop() {
    if (head_at_ == head_.size()) refill_head();
    return head_[head_at_++];
  }

 private:
  static constexpr std::size_t piece_size = (64 * 1024) / sizeof(record);
  static constexpr std::size_t pieces_in_memory = 16;

  // A full piece: in memory, or in a file.
  struct piece {
    std::vector<record> records;
    bool in_file = false;
  };

  void seal_tail() {
    piece sealed;
    if (in_memory_ < pieces_in_memory) {
      sealed.records.swap(tail_);
      ++in_memory_;
    } else if (writing_.append(tail_.data(), piece_size * sizeof(record))) {
      sealed.in_file = true;
      ++written_;
    } else {
      sealed.records.swap(tail_);
      ++in_memory_;
    }
    tail_.clear();
    pieces_.push_back(std::move(sealed));
  }

  void refill_head() {
    head_at_ = 0;
    if (pieces_.empty()) {
      head_.swap(tail_);
      tail_.clear();
      return;
    }
    piece& first = pieces_.front();
    if (!first.in_file) {
      head_.swap(first.records);
      --in_memory_;
    } else {
      // The pieces of the file being read back come before those of the one being written.
      if (to_read_ == 0) {
        reading_.clear();
        reading_.swap(writing_);
        to_read_ = written_;
        written_ = 0;
      }
      head_.resize(piece_size);
      reading_.read_back_whole(head_.data(), piece_size * sizeof(record));
      --to_read_;
    }
    pieces_.pop_front();
  }

  std::vector<record> head_;  // the first records, read from head_at_ on
  std::size_t head_at_ = 0;
  std::deque<piece> pieces_;
  std::vector<record> tail_;  // the last records, not yet a full piece
  std::size_t in_memory_ = 0;
  spool_file writing_;
  spool_file reading_;
  std::size_t written_ = 0;  // pieces in writing_
  std::size_t to_read_ = 0;  // pieces in reading_ not yet read back
};
