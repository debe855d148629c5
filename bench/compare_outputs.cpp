// bench_compare_outputs text|csv|json OLD NEW: reads two outputs of the same report and log
// line by line, OLD from the reporter that summed durations in binary doubles and wrote no
// run facts, NEW from today's, and says whether they differ only by those two changes: a
// duration, seconds figure or share one unit of its last place apart (exact hundredths), and
// in CSV and JSON the run facts' columns. Prints one line of counts and exits 0 when so;
// prints the first other difference with its line number and both lines and exits 1; exits 2
// when it cannot read a file or is called wrongly.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "line_rules.h"
#include "output_lines.h"

namespace {

enum exit_code { only_mended = 0, other_difference = 1, cannot_compare = 2 };

struct counts {
  std::uint64_t lines = 0;
  std::uint64_t hundredths = 0;  ///< lines with a duration, seconds figure or share moved
  std::uint64_t durations = 0;   ///< of them, lines with a duration or seconds figure moved
  std::uint64_t shares = 0;      ///< of them, lines with a share moved
  std::uint64_t run_facts = 0;   ///< lines with the run facts' columns taken out
};

// The line as a terminal shows it harmlessly, cut to a readable length.
std::string shown(std::string_view line) {
  constexpr std::size_t longest = 200;
  std::string text;
  for (std::size_t i = 0; i < line.size() && i < longest; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    text += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
  }
  if (line.size() > longest) text += "...";
  return text;
}

std::unique_ptr<line_rules> rules_for(std::string_view format) {
  if (format == "text") return make_text_rules();
  if (format == "csv") return make_csv_rules();
  if (format == "json") return make_json_rules();
  return nullptr;
}

void print_counts(const counts& found) {
  std::printf(
      "only the mends: %llu lines compared, %llu differ by the hundredths (%llu in a duration, "
      "%llu in a share), %llu by the run facts' columns\n",
      static_cast<unsigned long long>(found.lines),
      static_cast<unsigned long long>(found.hundredths),
      static_cast<unsigned long long>(found.durations),
      static_cast<unsigned long long>(found.shares),
      static_cast<unsigned long long>(found.run_facts));
}

int report_difference(std::uint64_t line, const std::string& reason, std::string_view old_line,
                      std::string_view new_line) {
  std::printf("DIFFERS at line %llu: %s\n  old: %s\n  new: %s\n",
              static_cast<unsigned long long>(line), reason.c_str(), shown(old_line).c_str(),
              shown(new_line).c_str());
  return other_difference;
}

int compare_files(line_rules& rules, std::FILE* old_file, std::FILE* new_file) {
  output_lines old_lines(old_file);
  output_lines new_lines(new_file);
  counts found;
  for (;;) {
    const bool old_has = old_lines.next();
    const bool new_has = new_lines.next();
    if (old_lines.failed() || new_lines.failed()) {
      std::fprintf(stderr, "bench_compare_outputs: a read failed\n");
      return cannot_compare;
    }
    if (!old_has && !new_has) break;
    if (old_has != new_has) {
      const std::uint64_t line = found.lines + 1;
      std::printf(
          "DIFFERS at line %llu: only the %s output has it (the other has %llu lines)\n"
          "  %s: %s\n",
          static_cast<unsigned long long>(line), old_has ? "old" : "new",
          static_cast<unsigned long long>(found.lines), old_has ? "old" : "new",
          shown(old_has ? old_lines.line() : new_lines.line()).c_str());
      return other_difference;
    }
    ++found.lines;
    if (old_lines.ended_by_line_feed() != new_lines.ended_by_line_feed()) {
      return report_difference(found.lines, "only one of the last lines ends in a line feed",
                               old_lines.line(), new_lines.line());
    }
    const line_outcome outcome = rules.compare(old_lines.line(), new_lines.line());
    if (outcome.verdict == line_verdict::differs) {
      return report_difference(found.lines, outcome.reason, old_lines.line(), new_lines.line());
    }
    if (outcome.moved_duration || outcome.moved_share) ++found.hundredths;
    if (outcome.moved_duration) ++found.durations;
    if (outcome.moved_share) ++found.shares;
    if (outcome.columns_taken_out) ++found.run_facts;
  }
  print_counts(found);
  return only_mended;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<line_rules> rules = argc == 4 ? rules_for(argv[1]) : nullptr;
  if (!rules) {
    std::fprintf(stderr, "usage: bench_compare_outputs text|csv|json OLD NEW\n");
    return cannot_compare;
  }
  std::FILE* old_file = std::fopen(argv[2], "rb");
  std::FILE* new_file = std::fopen(argv[3], "rb");
  int result = cannot_compare;
  if (old_file == nullptr || new_file == nullptr) {
    std::fprintf(stderr, "bench_compare_outputs: %s: %s\n", argv[old_file == nullptr ? 2 : 3],
                 std::strerror(errno));
  } else {
    result = compare_files(*rules, old_file, new_file);
  }
  if (old_file != nullptr) std::fclose(old_file);
  if (new_file != nullptr) std::fclose(new_file);
  if (std::fflush(stdout) != 0) return cannot_compare;
  return result;
}
