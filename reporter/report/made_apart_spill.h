#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "reporter/report/report_output.h"

/// Text that an output made apart while it waits for its place: held in memory up to a
/// bound, and beyond it in an anonymous temporary file, in pieces that each end where one of
/// the output's calls ended, so that each piece can be written in its place by itself.
/// Where no temporary file can be made or written, the text stays in memory.
class made_apart_spill {
 public:
  /// The text that the output made apart appends to.
  explicit made_apart_spill(std::string& text) : text_(text) {}
  ~made_apart_spill();
  made_apart_spill(const made_apart_spill&) = delete;
  made_apart_spill& operator=(const made_apart_spill&) = delete;

  /// Between two calls to the output: puts the text away once it has grown past the bound.
  void settle();
  /// Writes the pieces put away, then the text held, each by write_made_apart; throws
  /// fatal_error when a piece cannot be read back.
  void write_to(report_output& out);

  /// The text held in memory before it goes to the file.
  static constexpr std::size_t held_bytes = std::size_t{1} << 16;

 private:
  std::string& text_;
  std::FILE* file_ = nullptr;
  bool file_refused_ = false;        ///< none could be made, or a write failed
  std::vector<std::size_t> pieces_;  ///< the sizes of the pieces in the file, in order
};
