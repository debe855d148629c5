#include "reporter/output/html_labels.h"

#include <algorithm>
#include <cstring>

#include "reporter/read/folded_compare.h"
#include "reporter/read/run_keys.h"

namespace {

std::string folded(const char* text, std::size_t length) {
  std::string out(text, length);
  for (char& c : out) c = static_cast<char>(fold_byte(static_cast<unsigned char>(c)));
  return out;
}

// Mixes bytes into a hash eight at a time.
std::uint64_t mixed(std::uint64_t hash, const char* bytes, std::size_t length) {
  constexpr std::uint64_t factor = 0x9e3779b97f4a7c15ull;
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * factor;
    hash ^= hash >> 29;
  }
  std::uint64_t rest = length;
  std::memcpy(&rest, bytes + at, length - at);
  rest ^= std::uint64_t{length} << 56;
  hash = (hash ^ rest) * factor;
  return hash ^ (hash >> 32);
}

}  // namespace

std::uint32_t html_labels::label_of(const char* program, const char* arguments) {
  const std::size_t program_length = std::strlen(program);
  const std::size_t arguments_length = arguments != nullptr ? std::strlen(arguments) : 0;
  const std::uint64_t hash = mixed(mixed(0, program, program_length),
                                   arguments != nullptr ? arguments : "", arguments_length);
  if (2 * (texts_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (s.label == 0) {
      const std::uint32_t label =
          add(program, program_length, arguments, arguments_length, arguments != nullptr);
      slots_[i] = {hash, label + 1};
      return label;
    }
    if (s.hash != hash) continue;
    const std::string& text = texts_[s.label - 1];
    if (program_lengths_[s.label - 1] == program_length &&
        text.size() == program_length + 1 + arguments_length &&
        std::memcmp(text.data(), program, program_length) == 0 &&
        std::memcmp(text.data() + program_length + 1, arguments != nullptr ? arguments : "",
                    arguments_length) == 0) {
      return s.label - 1;
    }
  }
}

void html_labels::grow() {
  std::vector<slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const slot& s : old) {
    if (s.label == 0) continue;
    std::size_t i = static_cast<std::size_t>(s.hash) & mask;
    while (slots_[i].label != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

std::uint32_t html_labels::add(const char* program, std::size_t program_length,
                               const char* arguments, std::size_t arguments_length,
                               bool has_arguments) {
  const auto label = static_cast<std::uint32_t>(texts_.size());
  std::string text(program, program_length);
  text += '\0';
  if (has_arguments) text.append(arguments, arguments_length);
  texts_.push_back(std::move(text));
  program_lengths_.push_back(program_length);
  // The match key of the task and program tables, under which the days of a month meet.
  std::string key = folded(program, program_length);
  std::string series(program, program_length);
  if (has_arguments) {
    key += '\0';
    key += folded(arguments, std::min(arguments_length, task_argument_match_length));
    if (arguments_length != 0) series += std::string(" ") + arguments;
  }
  const auto merge = merge_numbers_.try_emplace(key, merge_numbers_.size());
  merge_keys_.push_back(merge.first->second);
  const auto [at, added] = series_numbers_.try_emplace(series, series_names_.size());
  if (added) series_names_.push_back(series);
  series_.push_back(at->second);
  return label;
}
