#pragma once

#include <cstddef>
#include <cstdio>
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
  /// Forgets the bytes; the file serves again.
  void clear();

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
