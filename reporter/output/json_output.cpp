/*
 * Writes a report row as one JSON object on a line of its own, straight into the output's buffer.
 * row() measures the row's texts, reserves room for the longest result in one request, then passes
 * a write position from one put_ helper to the next until keep() gets the end. A value the row
 * lacks becomes null, so the eleven keys stand in the same order in all rows.
 */
#include "reporter/output/json_output.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

namespace {

// Room for a row's keys, punctuation and numbers; its texts take longest_json_string each.
constexpr std::size_t longest_row_frame =
    256 + longest_seconds + longest_fixed3 + 2 * longest_hundredths + 3 * 24;

std::size_t text_size(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

// A null text becomes the bare word null; an empty one still goes through put_json_string, so the
// two stay distinct.
char* put_text_field(char* out, const char* text, std::size_t size) {
  return text != nullptr ? put_json_string(out, text, size) : put_literal(out, "null");
}

char* put_known_count(char* out, bool known, std::uint64_t count) {
  return known ? put_unsigned(out, count) : put_literal(out, "null");
}

char* put_known_hundredths(char* out, bool known, std::int64_t hundredths) {
  return known ? put_hundredths(out, hundredths) : put_literal(out, "null");
}

}  // namespace

void json_output::row(const export_row& row) {
  const std::size_t report_size = text_size(row.report);
  const std::size_t date_size = text_size(row.date);
  const std::size_t program_size = text_size(row.program);
  const std::size_t arguments_size = text_size(row.arguments);
  // No put_ call below is given the buffer's end, so this sum must cover the longest row. Keys and
  // punctuation take 133 of the frame's 256 bytes, which leaves room for null in place of the
  // texts; a new key has to fit there too.
  char* out = out_.room(longest_row_frame + longest_json_string(report_size) +
                        longest_json_string(date_size) + longest_json_string(program_size) +
                        longest_json_string(arguments_size));
  out = put_literal(out, "{\"report\":");
  out = put_text_field(out, row.report, report_size);
  out = put_literal(out, ",\"date\":");
  out = put_text_field(out, row.date, date_size);
  out = put_literal(out, ",\"program\":");
  out = put_text_field(out, row.program, program_size);
  out = put_literal(out, ",\"arguments\":");
  out = put_text_field(out, row.arguments, arguments_size);
  out = put_literal(out, ",\"runs\":");
  // The 0 is a filler that put_known_count drops when runs is empty; a known count of 0 is written
  // as 0.
  out = put_known_count(out, row.runs.has_value(), row.runs.value_or(0));
  out = put_literal(out, ",\"seconds\":");
  out = put_seconds(out, row.time);
  out = put_literal(out, ",\"share\":");
  // A share that is no finite number is null, which JSON has in its place.
  if (row.share && std::isfinite(*row.share)) {
    out = put_fixed3(out, *row.share);
  } else {
    out = put_literal(out, "null");
  }
  // The costs, each null where no run gave it.
  const run_costs none;
  const run_costs& costs = row.costs != nullptr ? *row.costs : none;
  out = put_literal(out, ",\"failures\":");
  out = put_known_count(out, costs.failures_known, costs.failures);
  out = put_literal(out, ",\"user_seconds\":");
  out = put_known_hundredths(out, costs.user_known, costs.user_hundredths);
  out = put_literal(out, ",\"system_seconds\":");
  out = put_known_hundredths(out, costs.system_known, costs.system_hundredths);
  out = put_literal(out, ",\"max_rss_kib\":");
  out = put_known_count(out, costs.rss_known, costs.max_rss_kib);
  out = put_literal(out, "}\n");
  out_.keep(out);
}

// The constructor that takes a string is private, out of std::make_unique's reach, hence the plain
// new.
std::unique_ptr<report_output> json_output::output_apart(std::string& into) const {
  return std::unique_ptr<report_output>(new json_output(into));
}
