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

label_key html_labels::key_of(const char* program, const char* arguments) {
  label_key key;
  key.program_length = static_cast<std::uint32_t>(std::strlen(program));
  key.arguments_length =
      arguments != nullptr ? static_cast<std::uint32_t>(std::strlen(arguments)) : 0;
  key.hash = mixed(mixed(0, program, key.program_length), arguments != nullptr ? arguments : "",
                   key.arguments_length);
  return key;
}

std::uint32_t html_labels::label_of(const char* program, const char* arguments,
                                    const label_key& key) {
  if (2 * (labels_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(key.hash) & mask;; i = (i + 1) & mask) {
    const slot& s = slots_[i];
    if (s.label == 0) {
      const std::uint32_t label = add(program, arguments, key);
      slots_[i] = {key.hash, label + 1};
      return label;
    }
    if (s.hash != key.hash) continue;
    const label_facts& facts = labels_[s.label - 1];
    const char* text = texts_.data() + facts.at;
    if (facts.program_length == key.program_length &&
        facts.arguments_length == key.arguments_length &&
        std::memcmp(text, program, key.program_length) == 0 &&
        std::memcmp(text + key.program_length + 1, arguments != nullptr ? arguments : "",
                    key.arguments_length) == 0) {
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

std::uint32_t html_labels::add(const char* program, const char* arguments, const label_key& key) {
  const auto label = static_cast<std::uint32_t>(labels_.size());
  label_facts facts;
  facts.at = texts_.size();
  facts.program_length = key.program_length;
  facts.arguments_length = key.arguments_length;
  texts_.append(program, key.program_length);
  texts_ += '\0';
  if (arguments != nullptr) texts_.append(arguments, key.arguments_length);
  texts_ += '\0';
  // The match key of the task and program tables, under which the days of a month meet.
  std::string match = folded(program, key.program_length);
  std::string series(program, key.program_length);
  if (arguments != nullptr) {
    match += '\0';
    match +=
        folded(arguments, std::min<std::size_t>(key.arguments_length, task_argument_match_length));
    if (key.arguments_length != 0) series += std::string(" ") + arguments;
  }
  const auto merge = merge_numbers_.try_emplace(match, merge_numbers_.size());
  facts.merge_key = merge.first->second;
  const auto [at, added] = series_numbers_.try_emplace(series, series_names_.size());
  if (added) series_names_.push_back(series);
  facts.series = at->second;
  labels_.push_back(facts);
  return label;
}
