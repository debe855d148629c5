#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The rules by which a line of the reporter's output today may differ from the line of the
// reporter before exact hundredths and the run facts' columns: nothing else may differ.

enum class line_verdict { same, mended, differs };

/// What the comparison of an old line with a new one found.
struct line_outcome {
  line_verdict verdict = line_verdict::same;
  bool moved_duration = false;     ///< a duration or seconds figure moved by one hundredth
  bool moved_share = false;        ///< a share moved by one unit of its last decimal
  bool columns_taken_out = false;  ///< the new line had the run facts' columns taken out
  std::string reason;              ///< for `differs`: what differs
};

/// The outcome of a line that differs otherwise, for the reason given.
inline line_outcome differs(std::string reason) {
  line_outcome outcome;
  outcome.verdict = line_verdict::differs;
  outcome.reason = std::move(reason);
  return outcome;
}

/// The text in double quotes, for a reason.
inline std::string quoted(std::string_view text) {
  std::string result(1, '"');
  result.append(text);
  result += '"';
  return result;
}

/// Compares the lines of one output in turn; a rule may keep what a first line tells it.
class line_rules {
 public:
  virtual ~line_rules() = default;
  virtual line_outcome compare(std::string_view old_line, std::string_view new_line) = 0;
};

/// The text reports: durations as values within a hundredth, shares ("N.NNN%") within one
/// unit of their last decimal, every other byte the same.
std::unique_ptr<line_rules> make_text_rules();
/// CSV: the first line is the header; the run facts' columns are taken out of the new lines
/// by their names, then the fields compared as the export rules say.
std::unique_ptr<line_rules> make_csv_rules();
/// JSON, one object a line: the run facts' keys are taken out of the new objects, then the
/// members compared as the export rules say.
std::unique_ptr<line_rules> make_json_rules();
