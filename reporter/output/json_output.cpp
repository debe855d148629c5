#include "reporter/output/json_output.h"

#include <string>

#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

namespace {

void append_text_field(std::string& out, const char* text) {
  if (text == nullptr) {
    out += "null";
  } else {
    append_json_string(out, text);
  }
}

void append_known_hundredths(std::string& out, bool known, std::int64_t hundredths) {
  if (known) {
    append_hundredths(out, hundredths);
  } else {
    out += "null";
  }
}

}  // namespace

void json_output::row(const export_row& row) {
  std::string& line = line_;
  line.assign("{\"report\":");
  append_text_field(line, row.report);
  line += ",\"date\":";
  append_text_field(line, row.date);
  line += ",\"program\":";
  append_text_field(line, row.program);
  line += ",\"arguments\":";
  append_text_field(line, row.arguments);
  line += ",\"runs\":";
  line += row.runs ? std::to_string(*row.runs) : "null";
  line += ",\"seconds\":";
  line += format_seconds(row.time);
  line += ",\"share\":";
  if (row.share) {
    append_json_number(line, *row.share, 3);
  } else {
    line += "null";
  }
  // The costs, each null where no run gave it.
  const run_costs none;
  const run_costs& costs = row.costs != nullptr ? *row.costs : none;
  line += ",\"failures\":";
  line += costs.failures_known ? std::to_string(costs.failures) : "null";
  line += ",\"user_seconds\":";
  append_known_hundredths(line, costs.user_known, costs.user_hundredths);
  line += ",\"system_seconds\":";
  append_known_hundredths(line, costs.system_known, costs.system_hundredths);
  line += ",\"max_rss_kib\":";
  line += costs.rss_known ? std::to_string(costs.max_rss_kib) : "null";
  line += "}\n";
  out_.write(line);
}

std::unique_ptr<report_output> json_output::output_apart(std::string& into) const {
  return std::unique_ptr<report_output>(new json_output(into));
}
