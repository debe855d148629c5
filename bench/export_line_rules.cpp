/*
 * Decides whether a CSV or JSON line of the new output matches its old counterpart apart from the
 * permitted changes. Both rules split the two lines into named fields, drop the run facts from the
 * new line alone, and hand the rest to one shared comparison that goes by position. CSV takes its
 * names from the first pair of lines, so one object serves one pair of files, read from the top.
 * JSON carries a name in each member and keeps nothing between lines.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "export_fields.h"
#include "line_rules.h"
#include "mended_numbers.h"

namespace {

// The columns (CSV) and keys (JSON) that the run facts added after the share.
constexpr std::array<std::string_view, 4> run_facts_names = {"failures", "user_seconds",
                                                             "system_seconds", "max_rss_kib"};
// The columns whose figures exact hundredths may move: the seconds by a hundredth, the share
// by one unit of its last decimal.
constexpr std::string_view seconds_name = "seconds";
constexpr std::string_view share_name = "share";

bool is_run_fact(std::string_view name) {
  return std::find(run_facts_names.begin(), run_facts_names.end(), name) != run_facts_names.end();
}

// Compares the old fields with the new ones that are left once the run facts are out.
line_outcome compare_fields(const std::vector<named_field>& old_fields,
                            const std::vector<named_field>& new_fields, bool taken_out) {
  if (old_fields.size() != new_fields.size()) {
    return differs(std::to_string(old_fields.size()) + " fields against " +
                   std::to_string(new_fields.size()) + " once the run facts are out");
  }
  line_outcome outcome;
  outcome.columns_taken_out = taken_out;
  for (std::size_t i = 0; i < old_fields.size(); ++i) {
    const named_field& old_field = old_fields[i];
    const named_field& new_field = new_fields[i];
    if (old_field.name != new_field.name) {
      return differs("field " + quoted(old_field.name) + " against " + quoted(new_field.name));
    }
    // Equal text passes before any parsing, so columns that hold no number need only match byte
    // for byte.
    if (old_field.value == new_field.value) continue;
    const bool seconds = old_field.name == seconds_name;
    const bool share = old_field.name == share_name;
    const auto old_number = read_decimal(old_field.value);
    const auto new_number = read_decimal(new_field.value);
    // Only a seconds or share figure may differ, and only where both texts are plain decimals with
    // equally many places. Seconds must also have two places, so that one unit is a hundredth:
    // 90.50 against 90.51 passes, 90.5 against 90.6 does not.
    if (!(seconds || share) || !old_number || !new_number ||
        !within_one_last_unit(*old_number, *new_number) || (seconds && old_number->decimals != 2)) {
      return differs(std::string(old_field.name) + " " + quoted(old_field.value) + " against " +
                     quoted(new_field.value));
    }
    (seconds ? outcome.moved_duration : outcome.moved_share) = true;
  }
  // A line whose remaining fields are all equal still counts as mended when run facts were
  // removed.
  if (outcome.columns_taken_out || outcome.moved_duration || outcome.moved_share) {
    outcome.verdict = line_verdict::mended;
  }
  return outcome;
}

// The fields without the run facts; says whether any was taken out.
bool take_out_run_facts(std::vector<named_field>& fields) {
  // remove_if keeps the order of the fields that stay, which the comparison by position relies on.
  const auto kept = std::remove_if(fields.begin(), fields.end(), [](const named_field& field) {
    return is_run_fact(field.name);
  });
  const bool taken_out = kept != fields.end();
  fields.erase(kept, fields.end());
  return taken_out;
}

class csv_rules : public line_rules {
 public:
  line_outcome compare(std::string_view old_line, std::string_view new_line) override {
    const auto old_values = split_csv_line(old_line);
    const auto new_values = split_csv_line(new_line);
    if (!old_values || !new_values) return differs("a quoted field left open");
    // The header goes on through the comparison as a row of its own, so a renamed or reordered
    // column shows up on the first line.
    if (!header_read_) {
      header_read_ = true;
      old_header_.assign(old_values->begin(), old_values->end());
      new_header_.assign(new_values->begin(), new_values->end());
    }
    // Must come before the loops below, which index the values by the header's length.
    if (old_values->size() != old_header_.size() || new_values->size() != new_header_.size()) {
      return differs("a row whose fields do not match its header");
    }
    std::vector<named_field> old_fields;
    std::vector<named_field> new_fields;
    for (std::size_t i = 0; i < old_header_.size(); ++i) {
      old_fields.push_back({old_header_[i], (*old_values)[i]});
    }
    for (std::size_t i = 0; i < new_header_.size(); ++i) {
      new_fields.push_back({new_header_[i], (*new_values)[i]});
    }
    // The old line is left whole: a run fact in it would count as a difference.
    const bool taken_out = take_out_run_facts(new_fields);
    return compare_fields(old_fields, new_fields, taken_out);
  }

 private:
  bool header_read_ = false;
  // The headers' names, owned here: the lines they came from are gone.
  std::vector<std::string> old_header_;
  std::vector<std::string> new_header_;
};

class json_rules : public line_rules {
 public:
  line_outcome compare(std::string_view old_line, std::string_view new_line) override {
    auto old_fields = split_json_object(old_line);
    auto new_fields = split_json_object(new_line);
    if (!old_fields || !new_fields) {
      // Lines that are not flat objects, such as a lone bracket, must be identical.
      if (old_line == new_line) return {};
      return differs("other text (not a flat object a line)");
    }
    const bool taken_out = take_out_run_facts(*new_fields);
    return compare_fields(*old_fields, *new_fields, taken_out);
  }
};

}  // namespace

std::unique_ptr<line_rules> make_csv_rules() { return std::make_unique<csv_rules>(); }
std::unique_ptr<line_rules> make_json_rules() { return std::make_unique<json_rules>(); }
