#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "reporter/count/hundredths.h"

/// Report text gathered in a buffer and written to a file (standard output) in large
/// pieces, or kept at the end of a string to be written later. Each piece gives exactly what
/// the printf conversion named beside it gives, without the cost of printf on every entry
/// line. Nothing reaches the file before write (or a full buffer), so a report writes what it
/// gathered before it reads on or before it ends.
class report_text {
 public:
  /// Text for `file` (standard output).
  explicit report_text(std::FILE* file) : file_(file) {}
  /// Text appended to `kept`, which must outlive it.
  explicit report_text(std::string& kept) : kept_(&kept) {}
  report_text(const report_text&) = delete;
  report_text& operator=(const report_text&) = delete;
  ~report_text() { write(); }

  /// "%s" of a text known when the program is built.
  template <std::size_t size>
  [[gnu::always_inline]] report_text& text(const char (&literal)[size]) {
    append(literal, size - 1);
    return *this;
  }
  /// "%s" of a text read at run time, its control bytes shown as blanks (inert_text.h).
  report_text& field(const char* value);
  /// "%.Ns": at most `limit` characters of the value, control bytes shown as blanks.
  report_text& field(const char* value, std::size_t limit);
  /// "%-Ns": the value, then blanks up to `width` characters; control bytes as blanks.
  report_text& padded(const char* value, std::size_t width);
  /// "%lu"
  report_text& count(unsigned long value);
  /// A run count and its word, as "%lu time%s" with plural_suffix of the count.
  report_text& times(std::uint32_t run_count);
  /// A duration as format_duration writes it.
  report_text& duration(hundredths time);
  /// "%.3f"
  report_text& share(double value);

  /// Hands everything gathered to the file or the string.
  void write();
  /// Writes what was gathered, then `size` bytes of text made elsewhere.
  void write_through(const char* bytes, std::size_t size);

 private:
  void put(const char* bytes, std::size_t size);
  // Writes out what was gathered when fewer than `size` bytes are left.
  void make_room(std::size_t size);
  [[gnu::always_inline]] void append(const char* value, std::size_t size) {
    if (capacity - length_ < size) return append_large(value, size);
    std::memcpy(buffer_ + length_, value, size);
    length_ += size;
  }
  // append() of a text from a log: its control bytes are made inert where it lands.
  void append_inert_field(const char* value, std::size_t size);
  // append() of a text that does not fit in what is left.
  void append_large(const char* value, std::size_t size);

  static constexpr std::size_t capacity = 1 << 16;
  std::FILE* file_ = nullptr;
  std::string* kept_ = nullptr;
  std::size_t length_ = 0;
  char buffer_[capacity];
};
