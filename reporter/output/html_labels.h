#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

/// What a label is looked up by: the lengths of its texts and a hash of their bytes, which
/// the thread that records a row can work out before the page looks the label up.
struct label_key {
  std::uint64_t hash = 0;
  std::uint32_t program_length = 0;
  std::uint32_t arguments_length = 0;  ///< 0 also for a program's label
};

/// The labels of a report's rows on the page (a program, or a program and its arguments),
/// numbered in the order of their first use, each with the match key under which the days of
/// a month meet and the series of the chart it counts for. A label is looked up by a hash of
/// its bytes in a flat table, as the page does for every row of every day.
class html_labels {
 public:
  /// The key of a program (`arguments` null) or of a program and its arguments.
  static label_key key_of(const char* program, const char* arguments);
  std::uint32_t label_of(const char* program, const char* arguments) {
    return label_of(program, arguments, key_of(program, arguments));
  }
  /// label_of with the key that key_of gives for the same texts.
  std::uint32_t label_of(const char* program, const char* arguments, const label_key& key);

  const char* program(std::uint32_t label) const { return texts_.data() + labels_[label].at; }
  /// The arguments, empty for a program's label.
  const char* arguments(std::uint32_t label) const {
    return program(label) + labels_[label].program_length + 1;
  }
  /// The number of the label's match key, below merge_key_count.
  std::uint32_t merge_key(std::uint32_t label) const { return labels_[label].merge_key; }
  std::size_t merge_key_count() const { return merge_numbers_.size(); }
  /// The number of the label's chart series, an index of series_names.
  std::uint32_t series(std::uint32_t label) const { return labels_[label].series; }
  const std::vector<std::string>& series_names() const { return series_names_; }

 private:
  struct slot {
    std::uint64_t hash = 0;
    std::uint32_t label = 0;  // 1 + the label, or 0 for an empty slot
  };
  // A label's texts, where they begin in texts_, and its numbers.
  struct label_facts {
    std::size_t at = 0;
    std::uint32_t program_length = 0;
    std::uint32_t arguments_length = 0;
    std::uint32_t merge_key = 0;
    std::uint32_t series = 0;
  };
  // A label new to the table.
  std::uint32_t add(const char* program, const char* arguments, const label_key& key);
  void grow();

  std::vector<slot> slots_;  // open addressing, a power of two of them, at most half used
  std::vector<label_facts> labels_;
  std::string texts_;  // each label's program, a zero byte, its arguments and a zero byte
  std::unordered_map<std::string, std::uint32_t> merge_numbers_;
  std::vector<std::string> series_names_;
  std::unordered_map<std::string, std::uint32_t> series_numbers_;
};
