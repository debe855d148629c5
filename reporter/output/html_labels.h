#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

/// The labels of a report's rows on the page (a program, or a program and its arguments),
/// numbered in the order of their first use, each with the match key under which the days of
/// a month meet and the series of the chart it counts for. A label is looked up by a hash of
/// its bytes in a flat table, as the page does for every row of every day.
class html_labels {
 public:
  std::uint32_t label_of(const char* program, const char* arguments);

  const char* program(std::uint32_t label) const { return texts_[label].c_str(); }
  /// The arguments, empty for a program's label.
  const char* arguments(std::uint32_t label) const {
    return texts_[label].c_str() + program_lengths_[label] + 1;
  }
  /// The number of the label's match key, below merge_key_count.
  std::uint32_t merge_key(std::uint32_t label) const { return merge_keys_[label]; }
  std::size_t merge_key_count() const { return merge_numbers_.size(); }
  /// The number of the label's chart series, an index of series_names.
  std::uint32_t series(std::uint32_t label) const { return series_[label]; }
  const std::vector<std::string>& series_names() const { return series_names_; }

 private:
  struct slot {
    std::uint64_t hash = 0;
    std::uint32_t label = 0;  // 1 + the label, or 0 for an empty slot
  };
  // A label new to the table.
  std::uint32_t add(const char* program, std::size_t program_length, const char* arguments,
                    std::size_t arguments_length, bool has_arguments);
  void grow();

  std::vector<slot> slots_;        // open addressing, a power of two of them, at most half used
  std::deque<std::string> texts_;  // program, a zero byte, arguments
  std::vector<std::size_t> program_lengths_;
  std::vector<std::uint32_t> merge_keys_;
  std::unordered_map<std::string, std::uint32_t> merge_numbers_;
  std::vector<std::uint32_t> series_;
  std::vector<std::string> series_names_;
  std::unordered_map<std::string, std::uint32_t> series_numbers_;
};
